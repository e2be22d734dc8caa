/*
 * Draws the rows of a settings card and the card around them. A row keeps its content in fields_;
 * the setters change that copy and refresh() carries it to the labels, so the labels are never the
 * source of a value. Hover changes drive hover_, whose steps repaint the row's background. The
 * card lays its rows out with gaps of one, watches them through an event filter and paints the
 * dividers into the gaps between the visible ones.
 */
#include "features/settings/presentation/widgets/settings_row.h"

#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/theme/rtl.h"
#include "core/widgets/qv2_widgets/elided_label.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace orv {

namespace {

constexpr int kTile = 44;
constexpr int kIcon = 20;

// A painted piece that passes the pointer on to the row.
QWidget* paintedPiece(QWidget* parent, int w, int h, Qv2HoverBox::Painter painter)
{
    auto* box = new Qv2HoverBox(std::move(painter), parent);
    box->setFixedSize(w, h);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    return box;
}

} // namespace

SettingsRow::SettingsRow(Fields fields, QWidget* parent) : Qv2Hover(parent), fields_(std::move(fields))
{
    // Each step of the animation repaints the row, and paintEvent() reads the current value as the
    // strength of the fill.
    hover_ = new AnimatedValue(this, 0, 200, QEasingCurve::OutCubic, [this](double) { update(); });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(0);

    tile_ = paintedPiece(this, kTile, kTile, [this](QPainter& p, const QRect& r, bool, bool) {
        const Qv2Palette pal = Qv2Palette::of(this);
        const Qv2Pill tint = fields_.destructive ? pal.pillRed() : pal.pillNeutral();
        paintBox(p, QRectF(r), 12, tint.bg);
        const QRectF icon(r.center().x() + 0.5 - kIcon / 2.0, r.center().y() + 0.5 - kIcon / 2.0, kIcon, kIcon);
        p.save();
        // Arrows point toward the end of the line.
        if (fields_.destructive)
            rtl::mirrorPainter(p, layoutDirection(), r.width());
        paintIcon(p, fields_.icon, icon, fields_.destructive ? pal.danger() : pal.btnText());
        p.restore();
    });
    row->addWidget(tile_, 0, Qt::AlignVCenter);
    row->addSpacing(18);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // A Latin clinic name keeps to the start edge in Arabic too; a title of
    // one line is cut at its end when the row is narrow.
    const bool multi = fields_.titleMaxLines > 1;
    // Wrapping and eliding exclude each other: a title of several lines wraps, a title of one line
    // is cut. The text stays empty until refresh() runs.
    title_ = styledLabel(QString(), {}, this, {.wrap = multi, .startEdge = true, .elide = !multi, .passClicks = true});
    title_->setObjectName(QStringLiteral("settingsRowTitle"));
    subtitle_ = styledLabel(QString(), {}, this, {.startEdge = true, .passClicks = true});
    subtitle_->setObjectName(QStringLiteral("settingsRowSubtitle"));
    for (QLabel* l : {title_, subtitle_}) {
        // With the Ignored policy a long text does not widen the row; the labels take whatever
        // width the stretching text column gets.
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(l);
    }
    row->addLayout(texts, 1);
    row->addSpacing(12);

    if (fields_.trailing) {
        // The row becomes the control's parent and so deletes it with itself.
        fields_.trailing->setParent(this);
        row->addWidget(fields_.trailing, 0, Qt::AlignVCenter);
        // Overrides what the caller asked for: with a trailing control the row has no hover fill,
        // and tap() does not call onTap.
        fields_.tappable = false;
    } else {
        // The action label and the chevron exist only in this branch, so action_ stays null beside
        // a trailing control and refresh() has to test it.
        action_ = new QLabel(this);
        action_->setTextFormat(Qt::PlainText);
        action_->setObjectName(QStringLiteral("settingsRowAction"));
        // Without this the label could take the click that is meant for the row.
        action_->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(action_, 0, Qt::AlignVCenter);
        row->addSpacing(6);
        chevron_ = paintedPiece(this, 18, 18, [this](QPainter& p, const QRect& r, bool, bool) {
            const Qv2Palette pal = Qv2Palette::of(this);
            paintIcon(p, rtl::isRtl(this) ? icons::chevronLeft() : icons::chevronRight(), QRectF(r),
                      fields_.destructive ? pal.danger() : pal.mutedLight());
        });
        row->addWidget(chevron_, 0, Qt::AlignVCenter);
    }
    if (fields_.tappable)
        setOnTap([this] { tap(); });
    refresh();
}

// This is public and can be called without a pointer event, so it checks tappable again as well as
// an empty onTap.
void SettingsRow::tap()
{
    if (fields_.tappable && fields_.onTap)
        fields_.onTap();
}

void SettingsRow::setTitle(const QString& title)
{
    fields_.title = title;
    refresh();
}

void SettingsRow::setSubtitle(const std::optional<QString>& subtitle)
{
    fields_.subtitle = subtitle;
    refresh();
}

void SettingsRow::setActionLabel(const std::optional<QString>& label)
{
    fields_.actionLabel = label;
    refresh();
}

QString SettingsRow::title() const { return fields_.title; }
std::optional<QString> SettingsRow::subtitle() const { return fields_.subtitle; }

// Sets every label again from fields_ and the current palette. It serves the constructor, the
// setters and changeEvent() alike, so it must stay safe to repeat.
void SettingsRow::refresh()
{
    const Qv2Palette pal = Qv2Palette::of(this);
    const bool multi = fields_.titleMaxLines > 1;
    const TextStyle titleStyle = qv2Text(this, {.size = 14.5, .weight = weight::bold,
                                                .color = fields_.destructive ? pal.danger() : pal.heading(),
                                                .height = multi ? 1.3 : 1.15});
    applyTextStyle(title_, titleStyle);
    // This must follow applyTextStyle(), because the cap is measured with the font just set. A
    // line spacing of 18.2 and two lines give 36.4, rounded up to 37 so that the last line is not
    // clipped.
    if (multi)
        title_->setMaximumHeight(int(std::ceil(QFontMetricsF(title_->font()).lineSpacing() * fields_.titleMaxLines)));
    applyTitle();
    applyTextStyle(subtitle_, qv2Text(this, {.size = 12.5, .weight = weight::medium, .color = &Qv2Palette::muted}));
    subtitle_->setText(fields_.subtitle.value_or(QString()));
    // An empty subtitle is hidden just like a missing one, while the action label below is shown
    // whenever it is set.
    subtitle_->setVisible(fields_.subtitle && !fields_.subtitle->isEmpty());
    if (action_) {
        applyTextStyle(action_, qv2Text(this, {.size = 13, .weight = weight::bold, .color = QColor::fromRgba(brand::primaryDark)}));
        action_->setText(fields_.actionLabel.value_or(QString()));
        action_->setVisible(fields_.actionLabel.has_value());
    }
    update();
}

void SettingsRow::applyTitle()
{
    // The eliding label is handed the whole title; title() reads fields_ and so never returns a
    // cut text.
    if (auto* elided = dynamic_cast<ElidedLabel*>(title_))
        elided->setFullText(fields_.title);
    else
        title_->setText(fields_.title);
}

void SettingsRow::hoverStateChange()
{
    // A row that is not tappable keeps 0 as its target even under the pointer.
    hover_->animateTo(fields_.tappable && hovered() ? 1.0 : 0.0);
}

void SettingsRow::paintEvent(QPaintEvent*)
{
    const double h = hover_->value();
    if (h <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Qv2Palette::of(this).hover();
    // The palette's own alpha is scaled, not replaced: an alpha of 0.5 at a hover value of 0.4
    // paints with 0.2.
    fill.setAlphaF(fill.alphaF() * h);
    // Inset, so the card's rounded corners stay clean.
    paintBox(p, QRectF(rect()).adjusted(4, 4, -4, -4), 12, fill);
}

void SettingsRow::changeEvent(QEvent* e)
{
    Qv2Hover::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange
        || e->type() == QEvent::LayoutDirectionChange || e->type() == QEvent::FontChange)
        refresh();
}

// ---- SettingsCard

SettingsCard::SettingsCard(QList<SettingsRow*> rows, QWidget* parent) : QWidget(parent), rows_(std::move(rows))
{
    setObjectName(QStringLiteral("settingsCard"));
    auto* col = new QVBoxLayout(this);
    // The margin of one keeps the rows off the card's border.
    col->setContentsMargins(1, 1, 1, 1);
    // This gap is where paintEvent() draws the divider, so the two must change together.
    col->setSpacing(1);
    for (SettingsRow* row : rows_) {
        row->setParent(this);
        // The dividers are painted by the card from the rows' positions, so the card has to hear
        // when a row moves, resizes, hides or shows.
        row->installEventFilter(this);
        col->addWidget(row);
    }
}

QList<SettingsRow*> SettingsCard::visibleRows() const
{
    QList<SettingsRow*> out;
    for (SettingsRow* row : rows_) {
        // isHidden() reports the row's own state; isVisible() would also be false for every row
        // while the card itself is not on screen.
        if (!row->isHidden())
            out.push_back(row);
    }
    return out;
}

bool SettingsCard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::Move
        || event->type() == QEvent::Resize)
        update();
    // The event is only observed; the base returns false, so the row still handles it.
    return QWidget::eventFilter(watched, event);
}

void SettingsCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, pal.card(), pal.cardBorder());
    const QList<SettingsRow*> shown = visibleRows();
    // Starting at 1 gives each visible row but the first a divider above it, and none to a card
    // with a single visible row.
    for (int i = 1; i < shown.size(); ++i) {
        // The line falls in the gap above the row: a first row at 1 with height 72 puts the next
        // at 74 and the divider at 73.
        const int y = shown[i]->geometry().top() - 1;
        // Written for left to right and then mirrored: in a card 400 wide the line covers 80 to
        // 399, or 0 to 319 in a right-to-left layout.
        const QRect logical(kDividerIndent, y, width() - kDividerIndent, 1);
        p.fillRect(rtl::visual(layoutDirection(), rect(), logical), pal.divider());
    }
}

} // namespace orv
