#include "core/attachments/attachment_overlay.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace orv {

AttachmentOverlay::AttachmentOverlay(QWidget* window, QWidget* content, int margin, int maxWidth, QColor barrier)
    : QDialog(window, Qt::Widget), content_(content), margin_(margin), maxWidth_(maxWidth), barrier_(barrier)
{
    content_->setParent(this);
    window->installEventFilter(this);
    place();
}

void AttachmentOverlay::present()
{
    place();
    show();
    raise();
    setFocus();
}

void AttachmentOverlay::place()
{
    if (QWidget* window = parentWidget())
        setGeometry(window->rect());
    QRect area = rect().marginsRemoved(QMargins(margin_, margin_, margin_, margin_));
    if (maxWidth_ > 0 && area.width() > maxWidth_)
        area = QRect(area.x() + (area.width() - maxWidth_) / 2, area.y(), maxWidth_, area.height());
    content_->setGeometry(area);
}

void AttachmentOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), barrier_);
}

void AttachmentOverlay::mousePressEvent(QMouseEvent* e)
{
    if (!content_->geometry().contains(e->position().toPoint()))
        reject();
}

bool AttachmentOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QDialog::eventFilter(watched, event);
}

} // namespace orv
