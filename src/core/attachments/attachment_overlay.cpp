/*
 * Covers a window with one child widget that paints the barrier and centres the content in it. The
 * constructor adopts the content and watches the window for resizes, which place() answers by
 * fitting both again. present() notes the focused widget before taking the focus, and dismiss()
 * hands it back before closing, so the noted widget lives from one call to the other.
 */
#include "core/attachments/attachment_overlay.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace orv {

AttachmentOverlay::AttachmentOverlay(QWidget* window, QWidget* content, int margin, int maxWidth, QColor barrier)
    : QWidget(window), content_(content), margin_(margin), maxWidth_(maxWidth), barrier_(barrier)
{
    setObjectName(QStringLiteral("AttachmentOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    // Presses, releases and the wheel stop here: nothing under the barrier reacts.
    setAttribute(Qt::WA_NoMousePropagation);
    content_->setParent(this);
    if (window)
        window->installEventFilter(this);
    place();
}

AttachmentOverlay::~AttachmentOverlay() { restoreFocus(); }

void AttachmentOverlay::present()
{
    QWidget* focused = QApplication::focusWidget();
    // A focus already inside the overlay is not noted, so a second present() keeps the first
    // return target.
    if (focused && focused != this && !isAncestorOf(focused))
        returnFocus_ = focused;
    place();
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void AttachmentOverlay::dismiss()
{
    // Before close(), since hiding the overlay makes Qt move the focus by itself.
    restoreFocus();
    close();
}

void AttachmentOverlay::restoreFocus()
{
    // Only while the focus is still ours: a window that moved it on keeps it.
    QWidget* focused = QApplication::focusWidget();
    const bool ours = !focused || focused == this || isAncestorOf(focused);
    if (returnFocus_ && ours && returnFocus_->isVisible())
        returnFocus_->setFocus(Qt::OtherFocusReason);
    // Cleared so that the destructor's call after a dismiss() does nothing.
    returnFocus_.clear();
}

void AttachmentOverlay::place()
{
    if (QWidget* window = parentWidget())
        setGeometry(window->rect());
    QRect area = rect().marginsRemoved(QMargins(margin_, margin_, margin_, margin_));
    // With margin 16 and maxWidth 900, a window 1200 wide leaves 1168, so the content starts at 16
    // + 268 / 2 = 150. A maxWidth of 0 or less sets no limit.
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
    e->accept();
    // Presses the content's own widgets ignore also arrive here, hence the test.
    if (!content_->geometry().contains(e->position().toPoint()))
        dismiss();
}

void AttachmentOverlay::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        dismiss();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Tab and Backtab go round the viewer's own focusable controls, never to the
// page under the barrier.
bool AttachmentOverlay::focusNextPrevChild(bool next)
{
    // Being hidden: the focus leaves as it would from any widget.
    if (!isVisible())
        return QWidget::focusNextPrevChild(next);
    QWidget* from = QApplication::focusWidget();
    if (!from || (from != this && !isAncestorOf(from)))
        from = this;
    QWidget* w = from;
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w != this && !isAncestorOf(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (w != from);
    // Reported as handled even when no other control takes the focus, or Qt would look further in
    // the window.
    return true;
}

bool AttachmentOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

} // namespace orv
