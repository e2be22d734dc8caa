/*
 * Decides how a notification looks and provides a text widget that clamps to a number of lines. A
 * type string is matched against fixed text rules to pick an icon and, separately, whether red
 * marks it; the tile painter combines both answers. The widget breaks its text in one helper that
 * both the height calculation and the painting go through, so the height a layout grants fits the
 * lines that are drawn. Nothing measured is cached: font and lines are worked out anew on each
 * request.
 */
#include "features/notifications/presentation/widgets/notification_visuals.h"

#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include <cmath>

namespace orv {

NotificationTypeIcon notificationTypeIcon(const QString& type)
{
    // The order of the tests decides: "appointment_checked_in" gets the calendar, because its
    // start is tested before the "checked_in" search below. Matching is case-sensitive.
    if (type.startsWith(QLatin1String("appointment")))
        return NotificationTypeIcon::calendar;
    if (type.startsWith(QLatin1String("referral")))
        return NotificationTypeIcon::paperPlane;
    if (type.contains(QLatin1String("checked_in")))
        return NotificationTypeIcon::group;
    return NotificationTypeIcon::bell;
}

QString notificationTypeIconName(NotificationTypeIcon icon)
{
    switch (icon) {
    case NotificationTypeIcon::calendar:
        return QStringLiteral("calendar");
    case NotificationTypeIcon::paperPlane:
        return QStringLiteral("send");
    case NotificationTypeIcon::group:
        return QStringLiteral("users");
    // The bell leaves the switch to the return below it, so a value outside the enumerators also
    // gets a drawable name. With no default case, compilers can warn when a new enumerator is not
    // handled.
    case NotificationTypeIcon::bell:
        break;
    }
    return QStringLiteral("bell");
}

bool notificationTypeIsCancel(const QString& type)
{
    return type.contains(QLatin1String("cancel"));
}

void paintNotificationTypeTile(QPainter& p, const QRectF& box, double iconSize, const QString& type,
                               const Qv2Palette& palette)
{
    const bool cancel = notificationTypeIsCancel(type);
    const Qv2Pill red = palette.pillRed();
    const QColor fill = cancel ? red.bg : palette.card();
    const QColor border = cancel ? red.bg : palette.cardBorder();
    const QColor ink = cancel ? red.fg : palette.heading();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Half of the 1.5 pen lies outside the path, so the path is pulled in by 0.75 on each side and
    // the border stays within the box: a 40 wide box gets a 38.5 wide path.
    const QRectF inner = box.adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath path;
    path.addRoundedRect(inner, 10, 10);
    p.fillPath(path, fill);
    p.setPen(QPen(border, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    const QRectF icon(box.center().x() - iconSize / 2, box.center().y() - iconSize / 2, iconSize, iconSize);
    paintIcon(p, notificationTypeIconName(notificationTypeIcon(type)), icon, ink);
    p.restore();
}

Observable<int>& notificationOpenSignal()
{
    // Built at zero on the first call and shared by all callers afterwards, so whoever raises it
    // and whoever observes it meet on the same object.
    static Observable<int> signal(0);
    return signal;
}

// ---- ClampedText ------------------------------------------------------------

ClampedText::ClampedText(QString text, TextSpec spec, int maxLines, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), spec_(spec), maxLines_(maxLines)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts then ask for a height that fits the width they give, so a narrower column gets a
    // taller widget.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ClampedText::setText(QString text)
{
    if (text == text_)
        return;
    // A new text can wrap to another number of lines, so layouts are told to ask for the size
    // again as well as the widget being repainted.
    text_ = std::move(text);
    updateGeometry();
    update();
}

void ClampedText::setSpec(TextSpec spec)
{
    spec_ = spec;
    updateGeometry();
    update();
}

QFont ClampedText::styledFont() const
{
    return qv2Text(this, spec_).font(font());
}

QStringList ClampedText::linesFor(int width) const
{
    return wrapTextLines(text_, styledFont(), width, maxLines_);
}

int ClampedText::heightForWidth(int width) const
{
    const double line = QFontMetricsF(styledFont()).height() * spec_.height.value_or(1.0);
    // Empty text still takes one line, so a row does not collapse. With a font height of 17.2, a
    // factor of 1.4 and two lines, the result is 48.16, rounded up to 49 so that the last line is
    // not cut.
    const qsizetype count = std::max<qsizetype>(1, linesFor(width).size());
    return int(std::ceil(line * double(count)));
}

QSize ClampedText::sizeHint() const
{
    const double advance = QFontMetricsF(styledFont()).horizontalAdvance(text_);
    // Short text asks for its own width, rounded up so that it does not wrap: 120.3 becomes 121.
    // Text 500 wide asks for 320 and the height of its wrapped lines.
    const int w = int(std::ceil(std::min(advance, 320.0)));
    return {w, heightForWidth(std::max(w, 1))};
}

QSize ClampedText::minimumSizeHint() const
{
    // The width may shrink to nothing, while the height follows the width the widget has at the
    // moment.
    return {0, heightForWidth(std::max(width(), 1))};
}

void ClampedText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const TextStyle style = qv2Text(this, spec_);
    const QFont f = style.font(font());
    p.setFont(f);
    p.setPen(style.colorOr(palette().color(QPalette::WindowText)));
    const QFontMetricsF metrics(f);
    const double line = metrics.height() * spec_.height.value_or(1.0);
    double y = 0;
    // The text keeps its own direction, at the interface's start edge.
    QTextOption option(Qt::AlignVCenter | Qt::AlignAbsolute
                       | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    // The lines are already broken to the width; a second wrap by the painter could push words out
    // of a line's rectangle.
    option.setWrapMode(QTextOption::NoWrap);
    // The direction is taken from the whole text, so each wrapped line is laid out the same way
    // even when it holds only words of the other direction.
    option.setTextDirection(text_.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    for (const QString& text : linesFor(width())) {
        p.drawText(QRectF(0, y, width(), line), text, option);
        y += line;
    }
}

void ClampedText::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::FontChange
        || e->type() == QEvent::LayoutDirectionChange)
        updateGeometry();
}

} // namespace orv
