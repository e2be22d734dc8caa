/*
 * Reduces Qt's network reachability to online or offline. The constructor loads a backend and
 * takes its current state; later signals update that state and feed the stream.
 */
#include "core/platform/connectivity_monitor.h"

#include <QNetworkInformation>

namespace orv {

namespace {
bool reachable(QNetworkInformation::Reachability r)
{
    // Unknown counts as online: better a failed attempt than none at all.
    return r != QNetworkInformation::Reachability::Disconnected;
}
} // namespace

NetworkInformationMonitor::NetworkInformationMonitor(QObject* parent) : QObject(parent)
{
    available_ = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    if (!available_)
        return;
    auto* info = QNetworkInformation::instance();
    // Taken before the first signal, so that signal is compared with the real state and not with
    // the default true.
    online_ = reachable(info->reachability());
    connect(info, &QNetworkInformation::reachabilityChanged, this, [this](QNetworkInformation::Reachability r) {
        const bool now = reachable(r);
        // Several reachability values count as online, so a move from Local to Online adds nothing
        // to the stream.
        if (now == online_)
            return;
        online_ = now;
        changes_.add(now);
    });
}

bool NetworkInformationMonitor::isOnline() const { return online_; }

Stream<bool> NetworkInformationMonitor::changes() const
{
    if (available_)
        return changes_.stream();
    return Stream<bool>([](Listener<bool> l) {
        if (l.onError)
            l.onError(std::make_exception_ptr(std::runtime_error("no network information backend")));
        return Subscription{};
    });
}

} // namespace orv
