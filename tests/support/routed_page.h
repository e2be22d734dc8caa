#pragma once
#include "core/router/app_router.h"
#include "core/widgets/leave_guard.h"
#include "core/widgets/navigator.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace orv::test {

// A main window whose router shows a root page and, pushed over it, the
// page a test builds: its back goes through the root navigator, as every
// page's back button and the back key do, and the window's close asks its
// guards, as the client's main window does.
class RoutedPageWindow {
public:
    using Build = std::function<QWidget*(QWidget* parent)>;

    explicit RoutedPageWindow(Build build, QSize size = QSize(1200, 800)) : build_(std::move(build))
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(size);
        guardWindowClose(window_.get());
        RouterConfig config;
        config.transitions = false;
        config.hostParent = window_.get();
        config.routes.push_back({QStringLiteral("/"), QStringLiteral("home"),
                                 [](const RouteState&, QWidget* parent) { return new QWidget(parent); }});
        config.routes.push_back({QStringLiteral("/page"), QStringLiteral("page"),
                                 [this](const RouteState&, QWidget* parent) { return build_(parent); }});
        router_ = std::make_unique<AppRouter>(std::move(config));
        router_->host()->setGeometry(window_->rect());
        RootNavigator::set(router_.get(), window_.get());
        window_->show();
    }
    ~RoutedPageWindow()
    {
        RootNavigator::set(nullptr, nullptr);
        router_.reset();
        window_.reset();
    }

    QWidget* window() const { return window_.get(); }
    AppRouter& router() const { return *router_; }
    // The pushed page while it is on the stack.
    QWidget* page() const { return router_->canPop() ? router_->currentPage() : nullptr; }
    // Open: the page is pushed and the window shown.
    bool isOpen() const { return page() && window_->isVisible(); }

    void push()
    {
        window_->show();
        router_->push(QStringLiteral("/page"));
    }
    void back() { RootNavigator::popNearest(page()); }
    void closeWindow() { window_->close(); }
    // Takes the page away without asking, and shows the window again.
    void reset()
    {
        if (router_->canPop())
            router_->pop();
        window_->show();
    }

private:
    Build build_;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<AppRouter> router_;
};

} // namespace orv::test
