#include "features/active_visit/presentation/entry/visit_page_lookup.h"

#include "features/active_visit/presentation/bloc/active_visit_bloc.h"
#include "features/active_visit/presentation/windows/active_visit_windows_page.h"

#include <QWidget>

namespace orv {

Cubit<ActiveVisitState>* visitPageStateAbove(const QWidget* shown)
{
    for (QWidget* w = shown->parentWidget(); w; w = w->parentWidget()) {
        if (auto* page = qobject_cast<ActiveVisitWindowsPage*>(w))
            return &page->bloc();
    }
    return nullptr;
}

} // namespace orv
