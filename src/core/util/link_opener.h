#pragma once
#include <QCoroTask>
#include <QUrl>

namespace orv {

// Hands an address to the operating system (browser, messaging or
// telephone application); true when something took it.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    virtual QCoro::Task<bool> openExternal(const QUrl& address) = 0;
};

} // namespace orv
