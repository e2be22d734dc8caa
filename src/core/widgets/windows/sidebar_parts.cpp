/*
 * Draws and lays out the pieces of the sidebar: navigation tiles, the logo head with its collapse
 * button, and the clinic row. The hover fills share one pattern: a hover or palette change gives a
 * ColorTween a new target, the tween repaints its owner as it runs, and the paint code reads the
 * blended colour. Full layouts are worked out from left to right and mirrored by the rtl helpers.
 * The clinic row also loads data: it reads the clinic asynchronously, and its height then follows
 * the text.
 */
#include "core/widgets/windows/sidebar_parts.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/clinic_role_labels.h"
#include "core/theme/app_text.h"
#include "core/theme/rtl.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QCoroTask>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cmath>

namespace orv::sidebar_detail {

namespace {

constexpr int hoverMs = 120;
constexpr double tileRadius = 11;
constexpr double tileVPad = 11;
constexpr double tileHPad = 14;
constexpr double tileIconGap = 13;

// Equal to the default side in BrandLogoSettings, with which the sidebar asks for the logo.
constexpr int logoSide = 40;
constexpr int collapseSide = 26;

constexpr int avatarSide = 38;
constexpr int profileNameMaxLines = 5;

// The first user-perceived character.
QString firstGrapheme(const QString& text)
{
    // Cutting at a grapheme boundary keeps a letter and its combining marks together, where
    // left(1) could split them. Empty text has no next boundary and comes back unchanged.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? text.left(end) : text;
}

} // namespace

// ---- ColorTween -------------------------------------------------------------

ColorTween::ColorTween(QWidget* owner, int durationMs)
    : from_(Qt::transparent), to_(Qt::transparent),
      t_(new AnimatedValue(owner, 1.0, durationMs, QEasingCurve::Linear, [owner](double) { owner->update(); }))
{
}

void ColorTween::setTarget(const QColor& target)
{
    // Asking for the current target again leaves a running fade alone instead of starting it anew.
    if (target == to_)
        return;
    // The new blend starts from the colour on show, so a change in mid-fade does not jump. value()
    // depends on to_ and t_, so it must be read before both are changed.
    from_ = value();
    to_ = target;
    t_->jumpTo(0.0);
    t_->animateTo(1.0);
}

QColor ColorTween::value() const { return blendColors(from_, to_, t_->value()); }

// ---- SidebarNavTile ---------------------------------------------------------

SidebarNavTile::SidebarNavTile(NavItemData entry, double iconSize, double labelSize, std::function<void()> onTap,
                               QWidget* parent)
    : Qv2Hover(parent), entry_(std::move(entry)), iconSize_(iconSize), labelSize_(labelSize),
      fill_(this, hoverMs),
      padding_(new AnimatedValue(this, tileHPad, hoverMs, QEasingCurve::Linear, [this](double) { update(); }))
{
    // The width follows the layout, while the height is fixed to that of sizeHint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The rail's rows choose the page shown: tabs, as a screen reader tells them.
    setAccessibleRole(QAccessible::PageTab);
    setOnTap(std::move(onTap));
    setAccessibleName(entry_.label);
    restyle();
}

void SidebarNavTile::setEntry(NavItemData entry)
{
    entry_ = std::move(entry);
    setAccessibleName(entry_.label);
    restyle();
}

void SidebarNavTile::setActive(bool active)
{
    // The sidebar's setState calls this for all tab tiles on every state change, so an unchanged
    // value stops here.
    if (active == active_)
        return;
    active_ = active;
    restyle();
}

void SidebarNavTile::setCompact(bool compact)
{
    if (compact == compact_)
        return;
    compact_ = compact;
    // The padding glides to its new value, but the label comes or goes at once, since sizeHint and
    // paintEvent look at compact_ itself.
    padding_->animateTo(compact ? 0.0 : tileHPad);
    updateGeometry();
    restyle();
}

void SidebarNavTile::setQv2Palette(Qv2Palette palette)
{
    palette_ = palette;
    restyle();
}

QColor SidebarNavTile::fillColor() const
{
    // Active wins over hover, so the selected tile keeps its colour under the pointer. The
    // transparent case lets the sidebar's own background show.
    if (active_)
        return palette_.navActiveBg();
    if (hovered())
        return palette_.navHover();
    return Qt::transparent;
}

QColor SidebarNavTile::contentColor() const { return active_ ? palette_.navActiveText() : palette_.navText(); }

void SidebarNavTile::hoverStateChange() { restyle(); }

void SidebarNavTile::restyle()
{
    fill_.setTarget(fillColor());
    // The tooltip stands in for the label, which compact tiles do not draw.
    setToolTip(compact_ ? entry_.label : QString());
    update();
}

QSize SidebarNavTile::sizeHint() const
{
    // Measured in bold although an inactive label is drawn semibold, so becoming active does not
    // change the size. With a 19 px icon the tile is 22 + max(19, line height) high and, when
    // full, 28 + 19 + 13 = 60 px plus the label wide.
    const TextStyle style = qv2Text(this, {.size = labelSize_, .weight = weight::bold});
    const double line = QFontMetricsF(style.font(font())).height();
    const int h = int(std::ceil(2 * tileVPad + std::max(iconSize_, line)));
    if (compact_)
        return {int(std::ceil(iconSize_)), h};
    const double labelWidth = QFontMetricsF(style.font(font())).horizontalAdvance(entry_.label);
    return {int(std::ceil(2 * tileHPad + iconSize_ + tileIconGap + labelWidth)), h};
}

// Only the icon counts towards the minimum width, so a long label does not keep the tile from
// shrinking with the sidebar.
QSize SidebarNavTile::minimumSizeHint() const { return {int(std::ceil(iconSize_)), sizeHint().height()}; }

void SidebarNavTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const QColor fill = fill_.value();
    if (fill.alpha() > 0)
        orv::paintBox(p, r, tileRadius, fill);
    // While the animation runs this lies between 0 and 14; the vertical inset stays fixed, so the
    // icon moves sideways only.
    const double pad = padding_->value();
    const QRectF content = r.adjusted(pad, tileVPad, -pad, -tileVPad);
    const QColor c = contentColor();
    RowPieces pieces{RowPiece::icon(entry_.icon, iconSize_, c)};
    if (!compact_) {
        pieces.push_back(RowPiece::gap(tileIconGap));
        pieces.push_back(RowPiece::text(
            entry_.label,
            qv2Text(this, {.size = labelSize_, .weight = active_ ? weight::bold : weight::semibold, .color = c})));
    }
    paintRow(p, this, content, pieces, compact_);
}

// ---- CollapseBtn ------------------------------------------------------------

namespace {

// What a tap on the logo or the chevron does, as a screen reader says it.
QString collapseLabel(const QWidget* w, bool compact)
{
    const auto& l = AppLocalizations::of(w->locale());
    // Names the action and not the state: a compact sidebar offers to expand.
    return compact ? l.shellExpandSidebar() : l.shellCollapseSidebar();
}

} // namespace

CollapseBtn::CollapseBtn(std::function<void()> onTap, QWidget* parent) : Qv2Hover(parent), fill_(this, hoverMs)
{
    setFixedSize(collapseSide, collapseSide);
    setOnTap(std::move(onTap));
    // Given as a callback, so the label can be worked out from the locale and compact_ at the time
    // it is asked for.
    labelIcon(this, [this] { return collapseLabel(this, compact_); });
}

void CollapseBtn::setCompact(bool compact)
{
    compact_ = compact;
    setToolTip(collapseLabel(this, compact_));
    update();
}

void CollapseBtn::setQv2Palette(Qv2Palette palette)
{
    palette_ = palette;
    // Sets the fill target again, because a button under the pointer must move to the new
    // palette's hover colour.
    hoverStateChange();
}

// The chevron points the way the sidebar's inner edge will move. Left to right, an expanded
// sidebar shows a left chevron and a compact one a right chevron; right to left swaps them.
bool CollapseBtn::pointsRight() const { return rtl::isRtl(this) ? !compact_ : compact_; }

void CollapseBtn::hoverStateChange()
{
    fill_.setTarget(hovered() ? palette_.hover() : QColor(Qt::transparent));
    update();
}

void CollapseBtn::changeEvent(QEvent* e)
{
    Qv2Hover::changeEvent(e);
    if (e->type() == QEvent::LayoutDirectionChange)
        update();
}

void CollapseBtn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = fill_.value();
    if (fill.alpha() > 0)
        orv::paintBox(p, rect(), 8, fill);
    const double side = 14;
    // A 14 px icon in the 26 px button leaves 6 px on each side.
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    paintIcon(p, pointsRight() ? icons::chevronRight() : icons::chevronLeft(), box, palette_.mutedLight());
}

// ---- SidebarLogo ------------------------------------------------------------

namespace {
// Full layout: padding 8 left, 6 top, 8 right, 22 bottom; the name 11 px
// after the logo. Compact: logo above button, 10 apart, 6 top, 16 bottom.
constexpr int fullPadSide = 8;
constexpr int fullPadTop = 6;
constexpr int fullPadBottom = 22;
constexpr int nameGap = 11;
constexpr int compactPadTop = 6;
constexpr int compactGap = 10;
constexpr int compactPadBottom = 16;
} // namespace

// The logo and the chevron both toggle the sidebar. The button takes a copy of onToggle in the
// initializer list, and only after that may the body move it into logoHost_.
SidebarLogo::SidebarLogo(QWidget* logo, std::function<void()> onToggle, QWidget* parent)
    : QWidget(parent), logoHost_(new Qv2Hover(this)), collapse_(new CollapseBtn(onToggle, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    logoHost_->setFixedSize(logoSide, logoSide);
    logoHost_->setOnTap(std::move(onToggle));
    labelIcon(logoHost_, [this] { return collapseLabel(this, compact_); });
    if (logo) {
        logo->setParent(logoHost_);
        // Clicks and hover pass through the logo to logoHost_, which holds the tap handler.
        logo->setAttribute(Qt::WA_TransparentForMouseEvents);
        logo->setGeometry(0, 0, logoSide, logoSide);
    }
    place();
}

QString SidebarLogo::productName() const { return AppLocalizations::of(locale()).shellProductName(); }

void SidebarLogo::setCompact(bool compact)
{
    if (compact == compact_)
        return;
    compact_ = compact;
    collapse_->setCompact(compact);
    logoHost_->setToolTip(collapseLabel(this, compact_));
    // The two modes differ in height, so the parent layout has to ask for sizeHint again.
    updateGeometry();
    place();
    update();
}

void SidebarLogo::setQv2Palette(Qv2Palette palette)
{
    palette_ = palette;
    collapse_->setQv2Palette(palette);
    update();
}

QSize SidebarLogo::sizeHint() const
{
    // Compact is 6 + 40 + 10 + 26 + 16 = 98 px high, as the button moves below the logo; full is 6
    // + 40 + 22 = 68 px.
    if (compact_)
        return {logoSide, compactPadTop + logoSide + compactGap + collapseSide + compactPadBottom};
    return {2 * fullPadSide + logoSide + nameGap + collapseSide, fullPadTop + logoSide + fullPadBottom};
}

QSize SidebarLogo::minimumSizeHint() const { return {logoSide, sizeHint().height()}; }

void SidebarLogo::resizeEvent(QResizeEvent*) { place(); }

void SidebarLogo::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LayoutDirectionChange)
        place();
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::FontChange)
        update();
}

void SidebarLogo::place()
{
    // No layout manages the two children, so this must run after each change of size, direction or
    // compact mode. Full positions are given left to right and then mirrored: at width 220 the
    // logo is at x = 8, or at x = 172 when right to left.
    const QRect box = rect();
    const Qt::LayoutDirection dir = layoutDirection();
    if (compact_) {
        // Centred positions are the same in both directions and need no mirroring. At width 46 the
        // logo is at x = 3 and the button at x = 10, y = 56.
        const int x = (width() - logoSide) / 2;
        logoHost_->setGeometry(x, compactPadTop, logoSide, logoSide);
        collapse_->setGeometry((width() - collapseSide) / 2, compactPadTop + logoSide + compactGap, collapseSide,
                               collapseSide);
        return;
    }
    logoHost_->setGeometry(rtl::visual(dir, box, QRect(fullPadSide, fullPadTop, logoSide, logoSide)));
    // Centres the button on the logo's height: 6 + (40 - 26) / 2 = 13.
    const int by = fullPadTop + (logoSide - collapseSide) / 2;
    collapse_->setGeometry(
        rtl::visual(dir, box, QRect(width() - fullPadSide - collapseSide, by, collapseSide, collapseSide)));
}

QRectF SidebarLogo::nameRect() const
{
    const double x = fullPadSide + logoSide + nameGap;
    // At width 220 the name starts at 59 and gets 220 - 8 - 26 - 59 = 127 px. Below a width of 93
    // this turns negative, which the clamp in the next line sets to 0.
    const double w = width() - fullPadSide - collapseSide - x;
    return rtl::visual(layoutDirection(), QRectF(rect()), QRectF(x, fullPadTop, std::max(0.0, w), logoSide));
}

void SidebarLogo::paintEvent(QPaintEvent*)
{
    // The name has no place in the compact layout, and the children paint themselves.
    if (compact_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TextStyle style =
        qv2Text(this, {.size = 18, .weight = weight::extraBold, .color = &Qv2Palette::heading, .letterSpacing = -0.3});
    const QFont f = style.font(font());
    const QRectF r = nameRect();
    p.setFont(f);
    p.setPen(palette_.heading());
    // The name is looked up and shortened at each paint, so a locale or font change needs no more
    // than update().
    p.drawText(r, int(rtl::visualAlignment(layoutDirection(), Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine),
               QFontMetricsF(f).elidedText(productName(), Qt::ElideRight, r.width()));
}

// ---- ProfileRow -------------------------------------------------------------

namespace {
// A 1 px line with 4 px above it and 4 px between it and the box.
constexpr int lineTop = 4;
// The box starts 4 + 1 + 4 = 9 px below the top of the row.
constexpr int boxTop = lineTop + 1 + 4;
constexpr int boxRadius = 11;
constexpr int textGap = 11;
constexpr int roleGap = 2;
} // namespace

// fill_ is given box_ as its owner, so its fade repaints the box and not the line above it; box_
// must therefore be declared ahead of fill_ in the class.
ProfileRow::ProfileRow(ShellClinicSource source, std::function<void()> onSwitchClinic, QWidget* parent)
    : QWidget(parent), source_(std::move(source)),
      box_(new Qv2HoverBox([this](QPainter& p, const QRect& r, bool hovered, bool) { paintClinicBox(p, r, hovered); },
                           this)),
      fill_(box_, hoverMs)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box_->setOnTap(std::move(onSwitchClinic));
    connect(box_, &Qv2Hover::hoverStateChanged, this,
            [this](bool hovered, bool) { fill_.setTarget(hovered ? palette_.hover() : QColor(Qt::transparent)); });
    if (source_.revision)
        connect(source_.revision, &ObservableBase::changed, this, &ProfileRow::readClinic);
    readClinic();
    // Gives the row a height from what is known now; readClinic lays it out again when an answer
    // arrives.
    relayout();
}

void ProfileRow::readClinic()
{
    if (!source_.getClinicDisplay)
        return;
    // Each read takes the next number. If reads 1 and 2 overlap and 2 answers first, the late
    // answer of 1 no longer matches generation_ and is dropped.
    const quint64 generation = ++generation_;
    // The source is a parameter and not a capture: parameters are copied into the coroutine frame,
    // while captures live in the temporary lambda, which is gone after this statement although the
    // task may still be waiting.
    auto task = [](ShellClinicSource source) -> QCoro::Task<std::optional<ShellClinicDisplay>> {
        try {
            auto result = co_await source.getClinicDisplay();
            if (result)
                co_return *result;
        } catch (...) {
        }
        // A failed result and an exception both end here, and the row then shows no clinic, even
        // if an earlier read had found one.
        co_return std::nullopt;
    }(source_);
    // With this row as the context, the callback does not run once the row is destroyed.
    QCoro::connect(std::move(task), this, [this, generation](std::optional<ShellClinicDisplay> display) {
        // A later read has started: this answer is stale.
        if (generation != generation_)
            return;
        clinic_ = std::move(display);
        // The new name may wrap to another number of lines, so the height is worked out again
        // before the repaint.
        relayout();
        box_->update();
    });
}

void ProfileRow::setCompact(bool compact)
{
    if (compact == compact_)
        return;
    compact_ = compact;
    box_->setToolTip(compact ? AppLocalizations::of(locale()).shellSwitchClinic() : QString());
    relayout();
}

void ProfileRow::setQv2Palette(Qv2Palette palette)
{
    palette_ = palette;
    // The hover handler runs only when the hover state changes, so a theme change under the
    // pointer must set the new colour here.
    fill_.setTarget(box_->hovered() ? palette_.hover() : QColor(Qt::transparent));
    update();
    box_->update();
}

QString ProfileRow::avatarText() const
{
    // A clinic not read yet, a clinic without a name and an empty name all lead to the question
    // mark.
    const QString name = nameText().value_or(QString());
    return name.isEmpty() ? QStringLiteral("?") : firstGrapheme(name);
}

std::optional<QString> ProfileRow::nameText() const
{
    if (!clinic_)
        return std::nullopt;
    return clinic_->name;
}

QString ProfileRow::roleText() const
{
    if (!clinic_)
        return {};
    return clinicRoleDisplayName(locale(), clinic_->roleNameAr, clinic_->roleNameEn.value_or(QString()));
}

// At width 220 the text gets 220 - 20 - 38 - 11 = 151 px.
double ProfileRow::textWidthFor(int boxWidth) const { return boxWidth - 2 * 10 - avatarSide - textGap; }

int ProfileRow::boxHeightFor(int width) const
{
    // Compact is 12 + 38 = 50 px high. Full is 20 + max(38, text height), so at least 58 px.
    if (compact_)
        return 2 * 6 + avatarSide;
    double text = 0;
    const double w = textWidthFor(width);
    // Fonts, text width and line limit must stay the same as in paintClinicBox, or the text no
    // longer fits the height set here.
    const QFont nameFont = qv2Text(this, {.size = 13, .weight = weight::bold}).font(font());
    const auto lines = wrapTextLines(nameText().value_or(QString()), nameFont, w, profileNameMaxLines);
    text += lines.size() * QFontMetricsF(nameFont).height();
    if (!roleText().isEmpty()) {
        const QFont roleFont = qv2Text(this, {.size = 12, .weight = weight::medium}).font(font());
        text += roleGap + QFontMetricsF(roleFont).height();
    }
    return int(std::ceil(2 * 10 + std::max<double>(avatarSide, text)));
}

void ProfileRow::relayout()
{
    const int h = boxHeightFor(width());
    box_->setGeometry(0, boxTop, width(), h);
    // This can bring another resizeEvent, but the height is derived from the width and not from
    // the old height, so the second pass sets the same value and the chain ends.
    setFixedHeight(boxTop + h);
}

void ProfileRow::resizeEvent(QResizeEvent*) { relayout(); }

void ProfileRow::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange) {
        box_->setToolTip(compact_ ? AppLocalizations::of(locale()).shellSwitchClinic() : QString());
        // The role text depends on the locale and adds a line only when it is not empty, so the
        // height may change.
        relayout();
    }
    if (e->type() == QEvent::LayoutDirectionChange || e->type() == QEvent::FontChange)
        relayout();
}

void ProfileRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(QRect(0, lineTop, width(), 1), palette_.border());
}

// The hover flag is ignored, because the colour comes from fill_, which the hoverStateChanged
// handler steers.
void ProfileRow::paintClinicBox(QPainter& p, const QRect& rect, bool)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = fill_.value();
    if (fill.alpha() > 0)
        orv::paintBox(p, rect, boxRadius, fill);

    const Qt::LayoutDirection dir = layoutDirection();
    const QRectF box(rect);
    const double padX = compact_ ? 0 : 10;
    // In a compact box 46 px wide the avatar is at x = (46 - 38) / 2 = 4; in a full one it keeps
    // the 10 px padding.
    const double avatarX = compact_ ? (box.width() - avatarSide) / 2 : padX;
    const QRectF avatar =
        rtl::visual(dir, box, QRectF(avatarX, (box.height() - avatarSide) / 2, avatarSide, avatarSide));
    p.setPen(Qt::NoPen);
    p.setBrush(palette_.navActiveBg());
    p.drawEllipse(avatar);
    const QFont letterFont =
        qv2Text(this, {.size = 16, .weight = weight::extraBold}).font(font());
    p.setFont(letterFont);
    p.setPen(palette_.navActiveText());
    p.drawText(avatar, Qt::AlignCenter, avatarText());
    if (compact_)
        return;

    const double textX = padX + avatarSide + textGap;
    const double textW = textWidthFor(rect.width());
    const QFont nameFont = qv2Text(this, {.size = 13, .weight = weight::bold}).font(font());
    const QFont roleFont = qv2Text(this, {.size = 12, .weight = weight::medium}).font(font());
    const QStringList lines = wrapTextLines(nameText().value_or(QString()), nameFont, textW, profileNameMaxLines);
    const QString role = roleText();
    const double nameLine = QFontMetricsF(nameFont).height();
    const double roleLine = QFontMetricsF(roleFont).height();
    const double textH = lines.size() * nameLine + (role.isEmpty() ? 0 : roleGap + roleLine);
    // The name lines and the role are centred as one block beside the avatar; y then moves down
    // line by line.
    double y = (box.height() - textH) / 2;
    const Qt::Alignment align = rtl::visualAlignment(dir, Qt::AlignLeft) | Qt::AlignVCenter;
    p.setLayoutDirection(dir);
    p.setFont(nameFont);
    p.setPen(palette_.text());
    for (const QString& line : lines) {
        p.drawText(rtl::visual(dir, box, QRectF(textX, y, textW, nameLine)), align, line);
        y += nameLine;
    }
    if (!role.isEmpty()) {
        y += roleGap;
        p.setFont(roleFont);
        p.setPen(palette_.muted());
        // The name may wrap, but the role is cut to one line, because boxHeightFor counts a single
        // line for it.
        const QString shown = QFontMetricsF(roleFont).elidedText(role, Qt::ElideRight, textW);
        p.drawText(rtl::visual(dir, box, QRectF(textX, y, textW, roleLine)), align, shown);
    }
}

} // namespace orv::sidebar_detail
