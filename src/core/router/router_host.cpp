#include "core/router/router_host.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLayout>
#include <QPropertyAnimation>
#include <QResizeEvent>

namespace orv {

void layOutHidden(QWidget* widget)
{
    if (auto* layout = widget->layout())
        layout->activate();
    for (auto* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        layOutHidden(child);
}

RouterHost::RouterHost(QWidget* parent) : QWidget(parent)
{
    if (parent)
        setGeometry(parent->rect());
}

RouterHost::~RouterHost()
{
    whenDone_ = {};
    if (animation_)
        animation_->stop();
}

QAbstractAnimation* RouterHost::transition() const { return animation_; }

void RouterHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (const auto& page : pages_)
        if (page)
            page->setGeometry(rect());
}

void RouterHost::adopt(QWidget* page)
{
    if (page->parentWidget() != this)
        page->setParent(this);
    page->setGeometry(rect());
    // Built before it had this size, its scroll areas would settle their bars
    // on the old one as it is first shown, and show one in its first frame.
    layOutHidden(page);
    for (auto* area : page->findChildren<QAbstractScrollArea*>()) {
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(area, &request);
    }
    pages_.removeAll(page);
    pages_.append(page);
}

void RouterHost::discard(QWidget* page)
{
    if (!page)
        return;
    pages_.removeAll(page);
    page->hide();
    // Later, not now: the page may be the sender of the navigation.
    page->deleteLater();
}

void RouterHost::enter(QWidget* page, const QList<QWidget*>& discarded)
{
    finishTransition();
    adopt(page);
    page->show();
    page->raise();
    current_ = page;
    QPointer<QWidget> entering = page;
    QList<QPointer<QWidget>> doomed(discarded.begin(), discarded.end());
    fade(page, 0.0, 1.0, kForwardDuration, [this, entering, doomed] {
        for (const auto& p : doomed)
            discard(p);
        for (const auto& p : pages_)
            if (p && p != entering)
                p->hide();
    });
}

void RouterHost::leave(QWidget* leaving, QWidget* revealed, const QList<QWidget*>& discarded)
{
    finishTransition();
    for (auto* page : discarded)
        discard(page);
    current_ = revealed;
    if (revealed) {
        revealed->show();
        revealed->stackUnder(leaving);
    }
    leaving->setEnabled(false);
    QPointer<QWidget> gone = leaving;
    if (!transitionsEnabled_ || !isVisible()) {
        fade(leaving, 1.0, 0.0, kReverseDuration, [this, gone] { discard(gone); });
        return;
    }
    // The page fades out as a picture of itself: an opacity effect on the
    // page would nest with the effects its own widgets carry, which Qt
    // cannot paint ("A paint device can only be painted by one painter").
    auto* still = new QLabel(this);
    still->setObjectName(QStringLiteral("leavingPage"));
    still->setPixmap(leaving->grab());
    still->setGeometry(leaving->geometry());
    still->show();
    still->raise();
    if (revealed)
        leaving->stackUnder(revealed);
    QPointer<QLabel> picture = still;
    fade(still, 1.0, 0.0, kReverseDuration, [this, gone, picture] {
        if (picture)
            picture->deleteLater();
        discard(gone);
    });
}

void RouterHost::fade(QWidget* page, qreal from, qreal to, std::chrono::milliseconds duration,
                      std::function<void()> done)
{
    whenDone_ = std::move(done);
    if (!transitionsEnabled_ || !isVisible()) {
        finishTransition();
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(page);
    effect->setOpacity(from);
    page->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", this);
    animation->setDuration(int(duration.count()));
    animation->setStartValue(from);
    animation->setEndValue(to);
    QPointer<QWidget> target = page;
    connect(animation, &QAbstractAnimation::finished, this, [this, target] {
        if (target)
            target->setGraphicsEffect(nullptr);
        finishTransition();
    });
    animation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Completes the running fade at once (a new navigation arrived) or after it
// ended by itself.
void RouterHost::finishTransition()
{
    if (animation_) {
        auto* running = animation_.data();
        animation_ = nullptr;
        running->disconnect(this);
        running->stop();
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(running->targetObject()))
            if (auto* page = qobject_cast<QWidget*>(effect->parent()))
                page->setGraphicsEffect(nullptr);
    }
    if (auto done = std::exchange(whenDone_, {}))
        done();
}

} // namespace orv
