/*
 * Leaves a visit page's state holder as a dynamic property on the page widget and finds it again
 * by climbing the parent chain from a widget inside it.
 */
#include "features/active_visit/presentation/entry/visit_page_lookup.h"

#include <QObject>
#include <QVariant>

namespace orv {

namespace {

constexpr char kVisitPageState[] = "orvVisitPageState";

} // namespace

void markVisitPage(QObject* page, Cubit<ActiveVisitState>* state)
{
    page->setProperty(kVisitPageState, QVariant::fromValue<QObject*>(state));
}

Cubit<ActiveVisitState>* visitPageStateAbove(const QObject* shown)
{
    // Starts at the parent, so a mark on `shown` itself does not count; the nearest marked
    // ancestor wins.
    for (QObject* o = shown->parent(); o; o = o->parent()) {
        const QVariant marked = o->property(kVisitPageState);
        if (auto* state = marked.value<QObject*>())
            return static_cast<Cubit<ActiveVisitState>*>(static_cast<StateHolderBase*>(state));
    }
    return nullptr;
}

} // namespace orv
