#pragma once
#include "core/router/route.h"

#include <QHash>
#include <QString>

#include <functional>

class QWidget;

namespace orv {

// Pages by their own name ("LoginPage", "QueueWindowsPageV2", ...). Each
// feature registers the pages it provides; a page not provided yet shows a
// placeholder, so the route table and the shell stay complete.
class PageRegistry {
public:
    struct Args {
        RouteState route; // empty for shell tabs
        bool dark = false;
        // The page's final parent, if known: built there, it is styled once.
        QWidget* parent = nullptr;
    };
    using Factory = std::function<QWidget*(const Args&)>;

    void provide(const QString& pageName, Factory factory) { factories_.insert(pageName, std::move(factory)); }
    bool provides(const QString& pageName) const { return factories_.contains(pageName); }

    // A new page; the placeholder when nothing provides the name.
    QWidget* build(const QString& pageName, const Args& args) const;

    void setPlaceholder(std::function<QWidget*(const QString& pageName)> placeholder)
    {
        placeholder_ = std::move(placeholder);
    }

private:
    QHash<QString, Factory> factories_;
    std::function<QWidget*(const QString&)> placeholder_;
};

} // namespace orv
