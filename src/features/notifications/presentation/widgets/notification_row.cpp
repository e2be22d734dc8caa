/*
 * Builds one list row from a notification copied in at construction. Child widgets in nested
 * layouts show the tile, title, dot, body and time, while paintEvent draws only the card behind
 * them. The unread flag picks the weight, the dot and the tap handler once in the constructor, and
 * no method replaces the stored copy, so a changed status needs a new row.
 */
#include "features/notifications/presentation/widgets/notification_row.h"

#include "features/notifications/presentation/widgets/notification_visuals.h"

#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace orv {

namespace {
constexpr double kRowRadius = 12;
constexpr double kRowBorder = 1.5;

class Dot : public QWidget {
public:
    explicit Dot(QWidget* parent) : QWidget(parent) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(brand::primary));
        p.drawEllipse(rect());
    }
};
} // namespace

NotificationTypeTile::NotificationTypeTile(QString type, int side, double iconSize, bool dark, QWidget* parent)
    : QWidget(parent), type_(std::move(type)), iconSize_(iconSize), dark_(dark)
{
    setFixedSize(side, side);
}

void NotificationTypeTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintNotificationTypeTile(p, rect(), iconSize_, type_, Qv2Palette(dark_));
}

NotificationRow::NotificationRow(AppNotification notification, bool dark, QString timeText,
                                 std::function<void()> onTap, QWidget* parent)
    : Qv2Hover(parent), notification_(std::move(notification)), dark_(dark)
{
    setAccessibleRole(QAccessible::ListItem);
    const Qv2Palette palette(dark_);
    const bool unread = notification_.isUnread();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    // Aligned to the top so the tile stays beside the title when a long body makes the row taller.
    row->addWidget(new NotificationTypeTile(notification_.type, 36, 18, dark_, this), 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    title_ = new ClampedText(notification_.title,
                             {.size = 14, .weight = unread ? weight::bold : weight::semibold, .color = &Qv2Palette::heading},
                             2, this);
    titleRow->addWidget(title_, 1);
    dot_ = new Dot(this);
    // A hidden widget takes no room in a box layout, so the title of a read row gets the dot's
    // width as well.
    dot_->setVisible(unread);
    titleRow->addWidget(dot_, 0, Qt::AlignVCenter);
    column->addLayout(titleRow);
    body_ = new ClampedText(notification_.body, {.size = 13, .color = &Qv2Palette::muted, .height = 1.3}, 0, this);
    body_->setVisible(!notification_.body.isEmpty());
    column->addWidget(body_);
    time_ = new ClampedText(std::move(timeText), {.size = 12, .color = &Qv2Palette::mutedLight}, 1, this);
    column->addWidget(time_);
    row->addLayout(column, 1);

    // A read row is never given the handler, so onTap is simply dropped for it.
    if (unread)
        setOnTap(std::move(onTap));
}

QColor NotificationRow::borderColor() const
{
    return notification_.isUnread() ? QColor::fromRgba(brand::primary) : Qv2Palette(dark_).cardBorder();
}

int NotificationRow::titleWeight() const
{
    return notification_.isUnread() ? weight::bold : weight::semibold;
}

bool NotificationRow::showsDot() const
{
    // isVisibleTo leaves out whether the row itself is on screen, so the answer is right even
    // before the window is shown, when isVisible would be false.
    return dot_->isVisibleTo(this);
}

void NotificationRow::paintEvent(QPaintEvent*)
{
    const Qv2Palette palette(dark_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen stroke is centred on its path. Moving the path in by 0.75 keeps the whole 1.5 border
    // inside the widget: in a 300 wide row it runs from 0.75 to 299.25.
    const QRectF box = QRectF(rect()).adjusted(kRowBorder / 2, kRowBorder / 2, -kRowBorder / 2, -kRowBorder / 2);
    QPainterPath path;
    path.addRoundedRect(box, kRowRadius, kRowRadius);
    p.fillPath(path, palette.card());
    p.setPen(QPen(borderColor(), kRowBorder));
    p.drawPath(path);
}

} // namespace orv
