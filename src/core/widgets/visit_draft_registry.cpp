/*
 * Collects which editors hold unsaved work and tells listeners when that set changes. A
 * VisitDraftReporter finds its registry through the nearest VisitDraftScope and passes its slot to
 * setDirty(); notify() then emits changed() or, inside a FrameScope, queues the signal. The depth
 * counter and the queue are shared by all registries, so the outermost scope to close delivers for
 * each of them.
 */
#include "core/widgets/visit_draft_registry.h"

#include <QEvent>
#include <QMetaObject>

namespace orv {

namespace {

int& frameDepth()
{
    static int depth = 0;
    return depth;
}

// Callbacks waiting for the end of the current build.
std::vector<std::function<void()>>& afterFrame()
{
    static std::vector<std::function<void()>> pending;
    return pending;
}

const char* const kWatcherName = "VisitDraftWatcher";

} // namespace

FrameScope::FrameScope() { ++frameDepth(); }

FrameScope::~FrameScope()
{
    if (--frameDepth() > 0)
        return;
    // Emptying the shared queue first lets a callback open a new FrameScope, or queue more,
    // without changing the list being walked.
    auto pending = std::exchange(afterFrame(), {});
    for (auto& fn : pending)
        fn();
}

bool FrameScope::active() { return frameDepth() > 0; }

VisitDraftRegistry::VisitDraftRegistry(QObject* parent) : QObject(parent) {}

void VisitDraftRegistry::setDirty(VisitDraftSlot slot, bool dirty)
{
    // insert().second and erase() tell whether the set really changed, so marking a slot dirty
    // twice notifies once.
    const bool changedSet = dirty ? dirty_.insert(slot).second : dirty_.erase(slot) > 0;
    if (changedSet)
        notify();
}

void VisitDraftRegistry::notify()
{
    if (disposed_)
        return;
    if (FrameScope::active()) {
        // The registry may be deleted or disposed before the build ends, so both are checked on
        // delivery. Signals are not merged: two changes in one build emit changed() twice.
        QPointer<VisitDraftRegistry> self(this);
        afterFrame().push_back([self] {
            if (self && !self->disposed_)
                Q_EMIT self->changed();
        });
        return;
    }
    Q_EMIT changed();
}

void VisitDraftRegistry::dispose()
{
    disposed_ = true;
    disconnect(this, &VisitDraftRegistry::changed, nullptr, nullptr);
}

VisitDraftScope::VisitDraftScope(VisitDraftRegistry* registry, QWidget* root) : QObject(root), registry_(registry)
{
    setObjectName(QStringLiteral("VisitDraftScope"));
}

VisitDraftRegistry* VisitDraftScope::read(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // The nearest scope ends the search even when its registry is already gone; the result is
        // then null, not an outer scope's registry.
        if (auto* scope = w->findChild<VisitDraftScope*>(QString(), Qt::FindDirectChildrenOnly))
            return scope->registry();
    }
    return nullptr;
}

VisitDraftRegistry* VisitDraftScope::watch(QWidget* widget, std::function<void()> onChange)
{
    // One watcher per widget: the connection's context, replaced on a re-watch.
    delete widget->findChild<QObject*>(QLatin1String(kWatcherName), Qt::FindDirectChildrenOnly);
    VisitDraftRegistry* registry = read(widget);
    if (registry) {
        auto* watcher = new QObject(widget);
        watcher->setObjectName(QLatin1String(kWatcherName));
        QObject::connect(registry, &VisitDraftRegistry::changed, watcher, std::move(onChange));
    }
    return registry;
}

VisitDraftReporter::VisitDraftReporter(QWidget* editor, VisitDraftSlot slot)
    : QObject(editor), editor_(editor), slot_(slot)
{
    editor_->installEventFilter(this);
    lookUp();
}

VisitDraftReporter::~VisitDraftReporter()
{
    // An editor that goes away never leaves its slot dirty.
    if (registry_)
        registry_->setDirty(slot_, false);
}

void VisitDraftReporter::reportDraft(bool dirty)
{
    if (registry_)
        registry_->setDirty(slot_, dirty);
}

void VisitDraftReporter::lookUp() { registry_ = VisitDraftScope::read(editor_); }

bool VisitDraftReporter::eventFilter(QObject* watched, QEvent* event)
{
    // Show is handled as well, because moving an ancestor sends the editor itself no ParentChange.
    if (watched == editor_ && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
        lookUp();
    return QObject::eventFilter(watched, event);
}

} // namespace orv
