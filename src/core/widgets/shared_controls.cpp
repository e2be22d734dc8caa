/*
 * Draws a set of small controls by hand: a logo, a two-way switch and its language form, a version
 * line, back and diagnostics buttons, and an error page with a retry button. The switch paints and
 * hit-tests itself, while the buttons hand a paint function and a tap function to a Qv2HoverBox
 * child. Palette colours and text used inside paint code are looked up at paint time, so a repaint
 * is enough to renew them. Stored strings, label styles and measured sizes are not, so the
 * changeEvent overrides set them again or ask the layout for a new size.
 */
#include "core/widgets/shared_controls.h"

#include "core/l10n/app_localizations.h"
#include "core/locale/locale_cubit.h"
#include "core/router/app_router.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/util/app_version.h"
#include "core/widgets/navigator.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <array>

namespace orv {

namespace {

// The colour carries its own alpha: 0x47 in the top byte is 71 of 255, about 28 % opaque, and
// fromRgba keeps it where the plain QRgb constructor of QColor would drop it. The widget owns the
// effect and holds one at a time, so a second call replaces the first shadow.
void addShadow(QWidget* w, QRgb color, double dy, double blur)
{
    auto* shadow = new QGraphicsDropShadowEffect(w);
    shadow->setColor(QColor::fromRgba(color));
    shadow->setOffset(0, dy);
    shadow->setBlurRadius(blur);
    w->setGraphicsEffect(shadow);
}

// The events after which looked-up texts, palette colours or a mirrored icon may be out of date.
// Font changes are not among them, so a control that measures text adds FontChange to its own
// test.
bool retranslates(const QEvent* e)
{
    return e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange
        || e->type() == QEvent::LayoutDirectionChange;
}

// The four tiles, less a notch about the centre where the green shows. The
// same in every mark, and subtracting paths is dear: worked out once.
const std::array<QPainterPath, 4>& notchedTiles()
{
    // Coordinates are in a 400 by 400 square. Each tile is 165.75 wide, from 30 to 195.75 or from
    // 204.25 to 370, which leaves a gap of 8.5 between neighbours. A function-local static is
    // built on the first call and shared by later ones.
    static const std::array<QPainterPath, 4> tiles = [] {
        auto tile = [](double x1, double y1, double x2, double y2) {
            QPainterPath path;
            path.addRoundedRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)), 23.8, 23.8);
            return path;
        };
        // The notch has radius 28 and the disc painted later at the same centre has 20.4, so a
        // ring 7.6 wide stays in the background colour between the disc and the tiles.
        QPainterPath notch;
        notch.addEllipse(QPointF(200, 200), 28, 28);
        return std::array<QPainterPath, 4>{
            tile(30, 30, 195.75, 195.75).subtracted(notch), tile(204.25, 30, 370, 195.75).subtracted(notch),
            tile(30, 204.25, 195.75, 370).subtracted(notch), tile(204.25, 204.25, 370, 370).subtracted(notch)};
    }();
    return tiles;
}

} // namespace

// ---- OrvessaLogo

OrvessaLogo::OrvessaLogo(int size, double radius, bool shadow, double innerScale, QWidget* parent)
    : QWidget(parent), size_(size), radius_(radius), innerScale_(innerScale)
{
    setFixedSize(size, size);
    if (shadow)
        addShadow(this, 0x4772C6A2, 4, 12);
}

// Works on whatever painter it is given, from that painter's origin, and the save and restore pair
// hands it back with its clip, transform, pen and brush as they were.
void OrvessaLogo::paint(QPainter& p, double size, double radius, double innerScale)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, size, size), radius, radius);
    // The clip is set before the scaling below, so its rounded corners are measured in target
    // pixels. Later transforms do not move it, and an innerScale above 1 is cut off at the mark's
    // edge.
    p.setClipPath(clip);
    p.fillRect(QRectF(0, 0, size, size), QColor::fromRgba(brand::primary));
    // The calls act on a point in reverse order: shift the centre to the origin, apply innerScale,
    // shift back, then fit 400 units to size. With size 40 and innerScale 0.5, x = 30 goes to
    // -170, -85, 115 and finally 11.5, while the centre 200 stays at the middle, 20.
    p.scale(size / 400.0, size / 400.0);
    p.translate(200, 200);
    p.scale(innerScale, innerScale);
    p.translate(-200, -200);

    // The order is that of notchedTiles(): top left, top right, bottom left, bottom right. Only
    // the first takes the yellow brush.
    const auto& tiles = notchedTiles();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0xFFFDB813));
    p.drawPath(tiles[0]);
    p.setBrush(Qt::white);
    p.drawPath(tiles[1]);
    p.drawPath(tiles[2]);
    p.drawPath(tiles[3]);
    p.setBrush(QColor::fromRgba(0xFFFABC2A));
    p.drawEllipse(QPointF(200, 200), 20.4, 20.4);
    p.restore();
}

void OrvessaLogo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, size_, radius_, innerScale_);
}

// ---- SegmentedPill

SegmentedPill::SegmentedPill(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)),
      thumb_(new AnimatedValue(this, options_.leftSelected ? 0.0 : 1.0, 260,
                               QEasingCurve(QEasingCurve::BezierSpline), [this](double) { update(); }))
{
    // Left stays left in every language.
    setLayoutDirection(Qt::LeftToRight);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // No label is painted in this form, so the tooltip and the accessible name are where both
    // choices can still be read.
    if (options_.iconOnly) {
        setToolTip(options_.leftLabel + QStringLiteral(" / ") + options_.rightLabel);
        setAccessibleName(toolTip());
    }
    // The segments are painted areas, not child widgets. The list is built anew on each call of
    // the function, so it gives the present rectangles and selection rather than those at
    // construction.
    exposePaintedOptions(this, [this] {
        return std::vector<PaintedOption>{
            {options_.leftLabel, leftRect(), options_.leftSelected, options_.onLeft},
            {options_.rightLabel, rightRect(), !options_.leftSelected, options_.onRight}};
    });
}

double SegmentedPill::thumb() const { return thumb_->value(); }

// Moves the thumb without running onLeft or onRight, so it can answer a state change without
// setting off another one. Asking for the side already selected returns early and leaves a running
// slide alone.
void SegmentedPill::setLeftSelected(bool left)
{
    if (left == options_.leftSelected)
        return;
    options_.leftSelected = left;
    thumb_->animateTo(left ? 0.0 : 1.0);
}

// Must add up the same pieces that paintEvent lays out, or labels would no longer fit. With an
// icon and a label 40 wide it gives 32 + 15 + 7 + 40 = 94; with an icon alone, 24 + 15 = 39.
double SegmentedPill::segmentWidth(const QString& label, const QString& icon) const
{
    const double pad = options_.iconOnly ? 12 : 16;
    double w = 2 * pad;
    if (!icon.isEmpty())
        w += 15;
    if (!options_.iconOnly) {
        if (!icon.isEmpty())
            w += 7;
        w += measureRow(this, {RowPiece::text(label, qv2Text(this, {.size = 13, .weight = weight::semibold}))}).width();
    }
    return w;
}

QSize SegmentedPill::sizeHint() const
{
    // Both halves take the wider segment's width, so the thumb keeps its size as it slides. Halves
    // of 94 give 188 + 6 = 194, the 6 being the 3 pixel margin on either side.
    const double half = qMax(segmentWidth(options_.leftLabel, options_.leftIcon),
                             segmentWidth(options_.rightLabel, options_.rightIcon));
    return {int(std::ceil(2 * half)) + 6, 38};
}

QRect SegmentedPill::leftRect() const { return QRect(3, 3, (width() - 6) / 2, height() - 6); }

QRect SegmentedPill::rightRect() const
{
    // QRect::right() is the last pixel inside, hence the + 1. The right segment takes the pixel
    // left over from the halving: at width 201 the left one covers 3 to 99 (97 wide) and the right
    // one 100 to 197 (98 wide).
    const QRect l = leftRect();
    return QRect(l.right() + 1, 3, width() - 6 - l.width(), height() - 6);
}

void SegmentedPill::paintEvent(QPaintEvent*)
{
    const Qv2Palette pal = Qv2Palette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBox(p, rect(), 11, pal.segTrack());
    // The animated value is a share of one segment's width: 0 lies on the left segment, 1 starts
    // exactly where the right one does. The thumb's shadow is the same box one pixel lower, so it
    // has to be painted first.
    const QRectF thumb = QRectF(leftRect()).translated(thumb_->value() * leftRect().width(), 0);
    paintBox(p, thumb.translated(0, 1), 9, pal.segThumbShadow());
    paintBox(p, thumb, 9, pal.segThumb());
    // Text colours follow the selection flag, not the thumb's position, so they switch at once
    // while the thumb is still sliding.
    auto segment = [&](const QRect& r, const QString& label, const QString& icon, bool selected) {
        const QColor c = selected ? pal.text() : pal.muted();
        RowPieces pieces;
        if (!icon.isEmpty())
            pieces.push_back(RowPiece::icon(icon, 15, c));
        if (!options_.iconOnly) {
            if (!icon.isEmpty())
                pieces.push_back(RowPiece::gap(7));
            pieces.push_back(RowPiece::text(label, qv2Text(this, {.size = 13, .weight = weight::semibold, .color = c})));
        }
        paintRow(p, this, r, pieces);
    };
    segment(leftRect(), options_.leftLabel, options_.leftIcon, options_.leftSelected);
    segment(rightRect(), options_.rightLabel, options_.rightIcon, !options_.leftSelected);
}

// Acts on release inside the pill, so a press dragged off it does nothing. The selection is not
// changed here: the callback's owner has to call setLeftSelected. A tap on the side already
// selected runs its callback too.
void SegmentedPill::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()))
        return;
    // The margins belong to the nearer segment, as the only dividing line is the left edge of the
    // right one.
    const bool left = e->position().x() < rightRect().left();
    if (auto& fn = left ? options_.onLeft : options_.onRight)
        fn();
}

void SegmentedPill::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (retranslates(e) || e->type() == QEvent::FontChange) {
        // The size policy is fixed, so a label that grew or shrank gets its new width only once
        // the layout is told to read sizeHint again.
        updateGeometry();
        update();
    }
}

// ---- LanguagePill

LanguagePill::LanguagePill(LocaleCubit& locale, QWidget* parent)
    : SegmentedPill(Options{AppLocalizations::of(QLocale(QLocale::English)).languageEnglish(),
                            AppLocalizations::of(QLocale(QLocale::English)).languageArabic(),
                            locale.locale().language() == QLocale::English,
                            [&locale] { locale.setLocale(QLocale(QLocale::English)); },
                            [&locale] { locale.setLocale(QLocale(QLocale::Arabic)); }},
                    parent)
{
    // Closes the loop: a tap sets the locale, the cubit reports the change, and the thumb moves.
    // Any language but English selects the right side. The connection ends with the pill, but the
    // two callbacks hold the cubit by reference, so it must outlive the pill.
    connect(&locale, &StateHolderBase::stateChanged, this,
            [this, &locale] { setLeftSelected(locale.locale().language() == QLocale::English); });
}

// ---- AppVersionLabel

AppVersionLabel::AppVersionLabel(QWidget* parent, std::function<QString()> version)
    : QWidget(parent), version_(version ? std::move(version) : [] { return AppVersion::load(); }),
      label_(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    label_->setAlignment(Qt::AlignCenter);
    layout->addWidget(label_);
    refresh();
}

QString AppVersionLabel::text() const { return label_->text(); }

void AppVersionLabel::refresh()
{
    // The version is asked for again on every refresh. An empty one is shown as a dash, without
    // direction marks.
    const QString version = version_();
    // The marks keep the version's own order inside Arabic text.
    const QString shown = version.isEmpty() ? QStringLiteral("—") : QChar(0x200E) + version + QChar(0x200E);
    label_->setText(AppLocalizations::of(locale()).appVersionLabel(shown));
    applyTextStyle(label_, qv2Text(this, {.size = 12, .weight = weight::medium,
                                          .color = Qv2Palette::of(this).mutedLight()}));
}

void AppVersionLabel::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (retranslates(e))
        refresh();
}

// ---- AppBackButton

AppBackButton::AppBackButton(std::function<void()> onPressed, bool bordered, int iconSize, int size, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    button_ = new Qv2HoverBox([this, bordered, iconSize](QPainter& p, const QRect& r, bool hovered, bool pressed) {
        const Qv2Palette pal = Qv2Palette::of(this);
        const bool active = hovered || pressed;
        if (bordered)
            paintBox(p, r, 9, hovered ? pal.hover() : QColor(Qt::transparent),
                     active ? pal.btnGhostBorder() : pal.cardBorder());
        // The press tint is mostly see-through and goes over the box but under the icon. The form
        // without a border gets a round tint, since it has no box to follow.
        if (pressed) {
            const QColor splash = withOpacity(QColor::fromRgba(pal.isDark() ? 0xFF333B44 : 0xFFD7DAD4), 0.35);
            if (bordered)
                paintBox(p, r, 9, splash);
            else {
                p.setPen(Qt::NoPen);
                p.setBrush(splash);
                p.drawEllipse(r);
            }
        }
        // Back points against the reading direction, so the chevron is mirrored for right-to-left
        // layouts. It is chosen at paint time, and the update() in changeEvent is enough to turn
        // it.
        const QString icon = layoutDirection() == Qt::RightToLeft ? icons::chevronRight() : icons::chevronLeft();
        const QRectF box(r.center().x() - iconSize / 2.0, r.center().y() - iconSize / 2.0, iconSize, iconSize);
        paintIcon(p, icon, box, active ? pal.heading() : pal.btnSubtleText());
    }, this);
    button_->setFixedSize(size, size);
    // An empty onPressed makes the button leave the nearest navigator's page; a given one replaces
    // that step entirely, so it has to do any leaving itself.
    button_->setOnTap([this, onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
        else
            RootNavigator::popNearest(this);
    });
    button_->setToolTip(AppLocalizations::of(locale()).backButtonTooltip());
    button_->setAccessibleName(AppLocalizations::of(locale()).backButtonTooltip());
    layout->addWidget(button_);
}

void AppBackButton::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (retranslates(e)) {
        button_->setToolTip(AppLocalizations::of(locale()).backButtonTooltip());
    button_->setAccessibleName(AppLocalizations::of(locale()).backButtonTooltip());
        button_->setAccessibleName(AppLocalizations::of(locale()).backButtonTooltip());
        button_->update();
    }
}

// ---- DiagnosticsCornerButton

DiagnosticsCornerButton::DiagnosticsCornerButton(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    button_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool hovered, bool) {
        const Qv2Palette pal = Qv2Palette::of(this);
        const QColor fg = hovered ? pal.heading() : pal.btnSubtleText();
        paintBox(p, r, r.height() / 2.0, hovered ? pal.btnHover() : pal.btnGhostBg(), pal.btnGhostBorder());
        paintRow(p, this, r, {RowPiece::icon(icons::bug(), 16, fg), RowPiece::gap(6),
                              RowPiece::text(AppLocalizations::of(locale()).diagnosticsButton(),
                                             qv2Text(this, {.size = 12, .weight = weight::semibold, .color = fg,
                                                            .letterSpacing = 0.2}))});
    }, this);
    button_->setOnTap([] {
        // The tap does nothing while there is no router.
        if (auto* router = RootNavigator::router())
            router->push(QStringLiteral("/diagnostics"));
    });
    button_->setToolTip(AppLocalizations::of(locale()).diagnosticsButton());
    button_->setAccessibleName(AppLocalizations::of(locale()).diagnosticsButton());
    layout->addWidget(button_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize DiagnosticsCornerButton::sizeHint() const
{
    // The gap of 22 stands for the painted icon (16) and the gap after it (6), so these numbers
    // must change together with the paint code. A text 70 wide and 15 high gives 92 + 24 = 116 by
    // 16 + 16 = 32.
    const QSizeF row = measureRow(this, {RowPiece::gap(22), RowPiece::text(
        AppLocalizations::of(locale()).diagnosticsButton(),
        qv2Text(this, {.size = 12, .weight = weight::semibold, .letterSpacing = 0.2}))});
    return QSizeF(row.width() + 24, qMax(row.height(), 16.0) + 16).toSize();
}

void DiagnosticsCornerButton::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (retranslates(e)) {
        button_->setToolTip(AppLocalizations::of(locale()).diagnosticsButton());
    button_->setAccessibleName(AppLocalizations::of(locale()).diagnosticsButton());
        button_->setAccessibleName(AppLocalizations::of(locale()).diagnosticsButton());
        updateGeometry();
        button_->update();
    }
}

// ---- Qv2ErrorState

Qv2ErrorState::Qv2ErrorState(std::optional<bool> dark, QString title, QString message, std::function<void()> onRetry,
                             QWidget* parent)
    : QWidget(parent), dark_(dark)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(0);
    column->addStretch(1);
    // Evaluated at each paint of the badge: a set dark_ pins its brightness, otherwise it follows
    // the theme in force.
    auto pal = [this] { return dark_ ? Qv2Palette(*dark_) : Qv2Palette::of(this); };
    auto* badge = new Qv2HoverBox([pal](QPainter& p, const QRect& r, bool, bool) {
        paintBox(p, r, 30, pal().pillRed().bg);
        paintIcon(p, icons::warning(), QRectF(r.center().x() - 27, r.center().y() - 27, 54, 54), pal().pillRed().fg);
    }, this);
    badge->setFixedSize(116, 116);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(28);
    title_ = new QLabel(std::move(title), this);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    column->addWidget(title_);
    column->addSpacing(12);
    message_ = new QLabel(std::move(message), this);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setMaximumWidth(420);
    column->addWidget(message_, 0, Qt::AlignHCenter);
    column->addSpacing(28);
    retry_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool hovered, bool) {
        paintBox(p, r, 12, QColor::fromRgba(hovered ? brand::primaryDark : brand::primary));
        paintRow(p, this, r, {RowPiece::icon(icons::refresh(), 17, Qt::white), RowPiece::gap(9),
                              RowPiece::text(AppLocalizations::of(locale()).errorStateTryAgain(),
                                             qv2Text(this, {.size = 14.5, .weight = weight::bold,
                                                            .color = QColor(Qt::white)}))});
    }, this);
    retry_->setOnTap(std::move(onRetry));
    addShadow(retry_, 0x4D72C6A2, 4, 14);
    column->addWidget(retry_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    refresh();
}

// Runs at the end of the constructor, once the labels and the button exist, and again on changes.
// The message's style has to be applied before it is measured, since the metrics come from its
// font.
void Qv2ErrorState::refresh()
{
    applyTextStyle(title_, qv2Text(this, {.size = 24, .weight = weight::extraBold, .color = &Qv2Palette::heading,
                                          .letterSpacing = -0.4}));
    applyTextStyle(message_, qv2Text(this, {.size = 15, .weight = weight::medium, .color = &Qv2Palette::muted, .height = 1.5}));
    // Centred in the column, a wrapping label is laid out at a narrow width
    // of its own and clipped: it keeps one line while that fits, and the
    // height of its lines at that width.
    const int oneLine = QFontMetrics(message_->font()).horizontalAdvance(message_->text()) + 1;
    // A message measuring 300 gets a width of 301 and one line; one measuring 900 stops at the
    // maximum of 420 and wraps, and the minimum height below then makes room for its lines.
    const int width = std::min(message_->maximumWidth(), oneLine);
    message_->setMinimumWidth(width);
    message_->setMinimumHeight(message_->heightForWidth(width));
    const QSizeF row = measureRow(this, {RowPiece::gap(26), RowPiece::text(
        AppLocalizations::of(locale()).errorStateTryAgain(), qv2Text(this, {.size = 14.5, .weight = weight::bold}))});
    // The 26 measured above is the icon (17) and its gap (9) in the retry button's paint code. A
    // text 80 wide gives 106 + 44 = 150, which leaves 22 on either side.
    retry_->setFixedSize(int(std::ceil(row.width())) + 44, 46);
    retry_->update();
}

void Qv2ErrorState::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (retranslates(e) || e->type() == QEvent::FontChange)
        refresh();
}

} // namespace orv
