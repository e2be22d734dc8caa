/*
 * Asks the user before unsaved input is dropped, for one place, for several nested places or for a
 * closing window. A guard pairs a test for unsaved work with a coroutine that puts the question,
 * and both requestLeave() and mayLeave() end in answerFor(), which allows one open question per
 * guard through asking_. mayLeaveAll() puts the questions of several guards one after the other.
 * Places and guards can be destroyed while a question is open, so the coroutines hold them by
 * QPointer and check them again after waiting.
 */
#include "core/widgets/leave_guard.h"

#include "core/l10n/app_localizations.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/unsaved_work_dialog.h"
#include "core/widgets/visit_draft_registry.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>

namespace orv {

namespace {

LeaveQuestion commonLeaveQuestion(const AppLocalizations& l)
{
    return {l.leaveDiscardTitle(), l.leaveDiscardBody(), l.leaveKeepEditing(), l.leaveDiscard()};
}

// Null or any other kind of widget gives an empty text each time, so such a field never counts as
// changed in forTextFields().
QString fieldText(const QWidget* field)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(field))
        return line->text();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(field))
        return plain->toPlainText();
    return {};
}

// A widget is not inside itself, or each guard would cover itself in holdingWithin().
// isAncestorOf() also stops at window borders.
bool insideOf(const QWidget* widget, const QWidget* ancestor)
{
    return ancestor && widget != ancestor && ancestor->isAncestorOf(widget);
}

// Asks each guard in turn; true once every one that still lives let go.
QCoro::Task<bool> mayLeaveAll(QList<QPointer<LeaveGuard>> held)
{
    // The first refusal ends the round and later guards are not asked. A guard destroyed during an
    // earlier question has nothing left to hold and is skipped.
    for (const QPointer<LeaveGuard>& guard : held) {
        if (!guard)
            continue;
        auto asking = guard->mayLeave();
        const bool leave = co_await std::move(asking);
        if (!leave)
            co_return false;
    }
    co_return true;
}

// Raw pointers from holdingWithin() are good only for the moment; the list is kept across
// questions, so it holds QPointers.
QList<QPointer<LeaveGuard>> heldWithin(const QWidget* place)
{
    QList<QPointer<LeaveGuard>> held;
    for (LeaveGuard* g : LeaveGuard::holdingWithin(place))
        held << g;
    return held;
}

QCoro::Task<> leaveAfterAll(QPointer<const QWidget> place, QList<QPointer<LeaveGuard>> held,
                            std::function<void()> leave)
{
    auto asking = mayLeaveAll(std::move(held));
    const bool ok = co_await std::move(asking);
    if (ok && place && leave)
        leave();
}

// Holds a window's close while its guards are asked, then closes it.
class WindowLeaveFilter final : public QObject {
public:
    explicit WindowLeaveFilter(QWidget* window) : QObject(window), window_(window)
    {
        setObjectName(kName);
        window->installEventFilter(this);
    }
    static constexpr QLatin1StringView kName{"windowLeaveFilter"};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // letGo_ marks the close that askThenClose() sends itself, which has to pass although the
        // work still counts as unsaved.
        if (watched != window_ || event->type() != QEvent::Close || letGo_)
            return QObject::eventFilter(watched, event);
        // A second close while the questions are open is swallowed, so they are not put twice.
        if (asking_) {
            event->ignore();
            return true;
        }
        QList<QPointer<LeaveGuard>> held = heldWithin(window_);
        if (held.isEmpty())
            return QObject::eventFilter(watched, event);
        event->ignore();
        askThenClose(QPointer<WindowLeaveFilter>(this), std::move(held));
        return true;
    }

private:
    static QCoro::Task<> askThenClose(QPointer<WindowLeaveFilter> self, QList<QPointer<LeaveGuard>> held)
    {
        self->asking_ = true;
        auto asking = mayLeaveAll(std::move(held));
        const bool leave = co_await std::move(asking);
        if (!self)
            co_return;
        self->asking_ = false;
        if (!leave)
            co_return;
        // close() delivers its event through this filter before it returns, so letGo_ is set just
        // around it. It is reset because the window may still refuse to close, and the next
        // attempt must ask again. The close can also take the filter with it, hence the check of
        // self.
        self->letGo_ = true;
        QPointer<QWidget> window(self->window_);
        window->close();
        if (self)
            self->letGo_ = false;
    }

    QWidget* window_;
    bool asking_ = false;
    bool letGo_ = false;
};

} // namespace

// The texts are built when the question is asked, not when the guard is made, so they follow the
// localizations handed over at that time.
LeaveGuard::LeaveGuard(QWidget* place, Unsaved unsaved, Texts texts)
    : LeaveGuard(place, std::move(unsaved),
                 Ask([texts = std::move(texts)](QWidget* at) {
                     return askDestructiveConfirm(at, [texts](const AppLocalizations& l) {
                         const LeaveQuestion q = texts ? texts(l) : commonLeaveQuestion(l);
                         return DestructiveConfirm::Texts{q.title, q.body, q.keep, q.discard};
                     });
                 }),
                 0)
{
}

// The unnamed int only tells this constructor from the public one, whose third argument is a
// std::function too.
LeaveGuard::LeaveGuard(QWidget* place, Unsaved unsaved, Ask ask, int)
    : QObject(place), place_(place), unsaved_(std::move(unsaved)), ask_(std::move(ask))
{
    setObjectName(QStringLiteral("leaveGuard"));
}

// A registry that is destroyed or disposed counts as holding no drafts, and the place may then go
// without a question.
LeaveGuard* LeaveGuard::forVisitDrafts(QWidget* place, const VisitDraftRegistry* registry)
{
    const QPointer<const VisitDraftRegistry> held(registry);
    return new LeaveGuard(
        place, [held] { return held && !held->isDisposed() && held->hasDrafts(); },
        Ask([held](QWidget* at) { return confirmDiscardDrafts(at, held.data()); }), 0);
}

LeaveGuard* LeaveGuard::of(const QWidget* place)
{
    if (!place)
        return nullptr;
    if (auto* own = place->findChild<LeaveGuard*>(QString(), Qt::FindDirectChildrenOnly))
        return own;
    if (auto* inside = place->findChild<LeaveGuard*>())
        return inside;
    // A dialog's frame inside its content (a kit shell): the content's guard, up to the modal.
    if (!ResponsiveModal::of(place))
        return nullptr;
    // The walk upwards ends at the modal itself, so a guard of the page beneath the modal is never
    // taken for the dialog's.
    for (const QWidget* w = place->parentWidget(); w && !qobject_cast<const ResponsiveModal*>(w); w = w->parentWidget()) {
        if (auto* own = w->findChild<LeaveGuard*>(QString(), Qt::FindDirectChildrenOnly))
            return own;
    }
    return nullptr;
}

QList<LeaveGuard*> LeaveGuard::holdingWithin(const QWidget* window)
{
    QList<LeaveGuard*> holding;
    if (!window)
        return holding;
    for (LeaveGuard* g : window->findChildren<LeaveGuard*>()) {
        if (g->holdsUnsaved())
            holding << g;
    }
    // The outermost guard answers for the places inside it (a visit page for its composers).
    QList<LeaveGuard*> outermost;
    // Only guards that hold unsaved work can cover others. With a page and its composer both
    // unsaved, the page alone is returned; with a clean page, the composer is.
    for (LeaveGuard* g : holding) {
        const bool covered = std::any_of(holding.begin(), holding.end(),
                                         [g](const LeaveGuard* other) { return insideOf(g->place(), other->place()); });
        if (!covered)
            outermost << g;
    }
    return outermost;
}

LeaveGuard* LeaveGuard::forTextFields(QWidget* place, const QList<QWidget*>& fields, Unsaved onItsWay, Texts texts)
{
    QList<std::pair<QPointer<QWidget>, QString>> held;
    for (QWidget* field : fields)
        held.append({QPointer<QWidget>(field), fieldText(field)});
    return new LeaveGuard(
        place,
        [held, onItsWay = std::move(onItsWay)] {
            if (onItsWay && onItsWay())
                return false;
            // Compared with the texts taken above: "abc" turned into "abc " is no change, "abcd"
            // is. A field destroyed since then is left out.
            return std::any_of(held.begin(), held.end(), [](const auto& f) {
                return f.first && fieldText(f.first).trimmed() != f.second.trimmed();
            });
        },
        std::move(texts));
}

bool LeaveGuard::holdsUnsaved() const { return place_ && unsaved_ && unsaved_(); }

void LeaveGuard::requestLeave(std::function<void()> leave)
{
    if (asking_)
        return;
    if (!holdsUnsaved()) {
        if (leave)
            leave();
        return;
    }
    leaveAfterAnswer(QPointer<LeaveGuard>(this), std::move(leave));
}

QCoro::Task<bool> LeaveGuard::mayLeave() { return answerFor(QPointer<LeaveGuard>(this)); }

QCoro::Task<bool> LeaveGuard::answerFor(QPointer<LeaveGuard> self)
{
    // False here means "not now": with a question already open, a second caller is refused rather
    // than given the first one's answer.
    if (!self || !self->place_ || self->asking_)
        co_return false;
    if (!self->holdsUnsaved())
        co_return true;
    self->asking_ = true;
    auto asking = self->ask_(self->place_.data());
    const bool discard = co_await std::move(asking);
    // A place or guard that went away during the question counts as a refusal, so no leave action
    // runs for it.
    if (!self || !self->place_)
        co_return false;
    self->asking_ = false;
    co_return discard;
}

QCoro::Task<> LeaveGuard::leaveAfterAnswer(QPointer<LeaveGuard> self, std::function<void()> leave)
{
    auto answer = answerFor(self);
    const bool discard = co_await std::move(answer);
    if (discard && self && leave)
        leave();
}

void leaveThroughGuard(const QWidget* content, std::function<void()> leave)
{
    if (LeaveGuard* guard = LeaveGuard::of(content))
        guard->requestLeave(std::move(leave));
    else if (leave)
        leave();
}

void leaveThroughGuardsWithin(const QWidget* place, std::function<void()> leave)
{
    QList<QPointer<LeaveGuard>> held = heldWithin(place);
    if (held.isEmpty()) {
        if (leave)
            leave();
        return;
    }
    // mayLeaveAll() would be refused by the asking guard anyway, but only after questions from the
    // guards before it in the list.
    if (std::any_of(held.begin(), held.end(), [](const QPointer<LeaveGuard>& g) { return g->isAsking(); }))
        return;
    leaveAfterAll(QPointer<const QWidget>(place), std::move(held), std::move(leave));
}

// The filter is found again by its object name, so calling this twice for a window installs one
// filter.
void guardWindowClose(QWidget* window)
{
    if (window && !window->findChild<QObject*>(WindowLeaveFilter::kName, Qt::FindDirectChildrenOnly))
        new WindowLeaveFilter(window);
}

} // namespace orv
