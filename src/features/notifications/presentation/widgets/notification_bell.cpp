/*
 * Paints a sidebar entry with a bell, an optional label and an unread badge. A state change runs
 * follow, which turns the unread count into cached badge text and asks for a repaint; paintEvent
 * and badgeRect work from that text. A hover change goes through hoverStateChange, which restarts
 * one fade between two stored colours that paintEvent blends. sizeHint and paintEvent use the same
 * padding constants, so a change of layout has to be made in both.
 */
#include "features/notifications/presentation/widgets/notification_bell.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/theme/rtl.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace orv {

namespace {
constexpr int kFadeMs = 120;
constexpr double kRadius = 11;
constexpr double kVPad = 11;
constexpr double kHPad = 14;
constexpr double kIconSize = 20;
constexpr double kIconGap = 13;
constexpr double kLabelSize = 14;
constexpr double kBadgeMin = 16;

} // namespace

NotificationBell::NotificationBell(NotificationBellSettings settings, NotificationsBloc& bloc, QWidget* parent)
    : Qv2Hover(parent), settings_(std::move(settings)), bloc_(&bloc),
      fade_(new AnimatedValue(this, 1.0, kFadeMs, QEasingCurve::Linear, [this](double) { update(); }))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setOnTap(settings_.onTap);
    setTapCursor(Qt::PointingHandCursor);
    from_ = to_ = fillTarget();
    connect(&bloc, &StateHolderBase::stateChanged, this, &NotificationBell::follow);
    // The signal reports only later changes, so the count already held is read here. unread_
    // starts at -1, so even a count of 0 gets past the early return.
    follow();
    setToolTip(settings_.compact ? label() : QString());
    setAccessibleName(label());
}

QString NotificationBell::label() const
{
    return AppLocalizations::of(locale()).notificationsTitle();
}

void NotificationBell::follow()
{
    if (!bloc_)
        return;
    const int unread = bloc_->state().unreadCount();
    // The badge is made anew only when the count changes.
    if (unread == unread_)
        return;
    unread_ = unread;
    ++badgeBuilds_;
    // 99 is still written as a number in the locale's digits, 100 becomes the overflow text, and 0
    // leaves the text empty, which hides the badge.
    if (unread <= 0)
        badge_.clear();
    else if (unread > 99)
        badge_ = AppLocalizations::of(locale()).notificationsBadgeOverflow();
    else
        badge_ = NumLocalization::toLocalized(unread, locale());
    update();
}

// Active wins over hover, so moving the mouse over an active entry gives the same colour and
// starts no fade.
QColor NotificationBell::fillTarget() const
{
    const Qv2Palette palette(settings_.dark);
    if (settings_.active)
        return palette.navActiveBg();
    if (hovered())
        return palette.navHover();
    return Qt::transparent;
}

QColor NotificationBell::contentColor() const
{
    const Qv2Palette palette(settings_.dark);
    return settings_.active ? palette.navActiveText() : palette.navText();
}

void NotificationBell::hoverStateChange()
{
    const QColor target = fillTarget();
    if (target != to_) {
        // The colour on screen becomes the new start, so this must run before to_ changes. Leaving
        // halfway through the fade starts from the half blended colour instead of jumping.
        from_ = blendColors(from_, to_, fade_->value());
        to_ = target;
        fade_->jumpTo(0.0);
        fade_->animateTo(1.0);
    }
    update();
}

void NotificationBell::changeEvent(QEvent* e)
{
    Qv2Hover::changeEvent(e);
    if (e->type() == QEvent::LocaleChange) {
        setToolTip(settings_.compact ? label() : QString());
        // The count is the same but its text may differ in the new locale; -1 makes follow build
        // it again.
        unread_ = -1;
        follow();
        updateGeometry();
    }
}

QSize NotificationBell::sizeHint() const
{
    // Measured in bold although an inactive label is painted semibold, so the hint does not depend
    // on the active flag. With a line height below 20 the height is 2 * 11 + 20 = 42, and the
    // compact width is 20 + 2 * 14 = 48.
    const TextStyle style = qv2Text(this, {.size = kLabelSize, .weight = weight::bold});
    const double line = QFontMetricsF(style.font(font())).height();
    const int h = int(std::ceil(2 * kVPad + std::max(kIconSize, line)));
    if (settings_.compact)
        return {int(std::ceil(kIconSize + 2 * kHPad)), h};
    const double labelWidth = QFontMetricsF(style.font(font())).horizontalAdvance(label());
    return {int(std::ceil(2 * kHPad + kIconSize + kIconGap + labelWidth)), h};
}

QSize NotificationBell::minimumSizeHint() const
{
    return {int(std::ceil(kIconSize)), sizeHint().height()};
}

QRectF NotificationBell::badgeRect() const
{
    if (badge_.isEmpty())
        return {};
    const bool rtl = rtl::isRtl(this);
    const double iconLeft = settings_.compact ? (width() - kIconSize) / 2
                                              : (rtl ? width() - kHPad - kIconSize : kHPad);
    const double iconTop = (height() - kIconSize) / 2;
    const QFont f = qv2Text(this, {.size = 10, .weight = weight::bold}).font(font());
    const double textWidth = QFontMetricsF(f).horizontalAdvance(badge_);
    // The right edge is fixed, so longer text grows to the left: text 5 wide gives the minimum 16,
    // text 20 wide gives 28. In a 48 wide compact bell the icon ends at 34 and the badge at 42.
    const double w = std::max(kBadgeMin, textWidth + 8);
    // 6 above the icon and 8 beyond its right edge.
    const double right = iconLeft + kIconSize + 8;
    return QRectF(right - w, iconTop - 6, w, kBadgeMin);
}

void NotificationBell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = blendColors(from_, to_, fade_->value());
    if (fill.alpha() > 0)
        paintBox(p, rect(), kRadius, fill);
    const QColor ink = contentColor();
    const bool rtl = rtl::isRtl(this);
    const double iconTop = (height() - kIconSize) / 2;
    double iconLeft = settings_.compact ? (width() - kIconSize) / 2 : (rtl ? width() - kHPad - kIconSize : kHPad);
    paintIcon(p, QStringLiteral("bell"), QRectF(iconLeft, iconTop, kIconSize, kIconSize), ink);
    if (!settings_.compact) {
        const TextStyle style = qv2Text(this, {.size = kLabelSize,
                                               .weight = settings_.active ? weight::bold : weight::semibold,
                                               .color = ink});
        const QFont f = style.font(font());
        p.setFont(f);
        p.setPen(ink);
        const double x0 = kHPad + kIconSize + kIconGap;
        // At a width of 200 the label spans 47 to 186 left to right, and 14 to 153 right to left,
        // where the icon starts at 166.
        const QRectF box = rtl ? QRectF(kHPad, 0, width() - x0 - kHPad, height())
                               : QRectF(x0, 0, width() - x0 - kHPad, height());
        const QString text = QFontMetricsF(f).elidedText(label(), Qt::ElideRight, box.width());
        p.drawText(box, int(Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)), text);
    }
    if (!badge_.isEmpty()) {
        const QRectF b = badgeRect();
        p.setPen(Qt::NoPen);
        p.setBrush(Qv2Palette(settings_.dark).pillRed().fg);
        p.drawRoundedRect(b, b.height() / 2, b.height() / 2);
        const QFont f = qv2Text(this, {.size = 10, .weight = weight::bold}).font(font());
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(b, Qt::AlignCenter, badge_);
    }
}

} // namespace orv
