/*
 * Finds what a back action would pop and pops it, using a router and a window held in two
 * process-wide guarded pointers. A visible dialog comes before the router's page: the dialog is
 * rejected at once, the page has to pass its leave guards first. Until set() has run, or once the
 * router is gone, only dialogs can be popped.
 */
#include "core/widgets/navigator.h"

#include "core/router/app_router.h"
#include "core/widgets/leave_guard.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace orv {

namespace {
QPointer<AppRouter>& routerRef()
{
    static QPointer<AppRouter> r;
    return r;
}
QPointer<QWidget>& windowRef()
{
    static QPointer<QWidget> w;
    return w;
}

QDialog* openDialog(const QWidget* from)
{
    // The first visible dialog among `from` and its parents wins; a null `from` skips straight to
    // the active modal.
    for (const QWidget* w = from; w; w = w->parentWidget()) {
        if (auto* d = qobject_cast<QDialog*>(const_cast<QWidget*>(w)); d && d->isVisible())
            return d;
    }
    // A modal dialog over the caller's window counts as its top route.
    if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()); modal && modal->isVisible())
        return modal;
    return nullptr;
}
} // namespace

void RootNavigator::set(AppRouter* router, QWidget* window)
{
    routerRef() = router;
    windowRef() = window;
}

AppRouter* RootNavigator::router() { return routerRef(); }

QWidget* RootNavigator::window() { return windowRef(); }

QWidget* RootNavigator::windowFor(const QWidget* context)
{
    if (context)
        return const_cast<QWidget*>(context)->window();
    return windowRef();
}

bool RootNavigator::canPop(const QWidget* from)
{
    return openDialog(from) || (routerRef() && routerRef()->canPop());
}

bool RootNavigator::popNearest(QWidget* from)
{
    if (auto* d = openDialog(from)) {
        d->reject();
        return true;
    }
    if (!routerRef() || !routerRef()->canPop())
        return false;
    // The page asks before typed work on it goes; it is popped once it let go.
    QPointer<AppRouter> router = routerRef();
    QPointer<QWidget> page = router->currentPage();
    // The current page may have changed by the time the guards let go, so both are checked again,
    // or a different page would be popped.
    leaveThroughGuardsWithin(page, [router, page] {
        if (router && router->canPop() && router->currentPage() == page)
            router->pop();
    });
    // True says the request was taken up, even if a guard holds the page.
    return true;
}

} // namespace orv
