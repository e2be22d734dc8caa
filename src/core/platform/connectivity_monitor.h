#pragma once
#include "core/async/stream.h"

#include <QObject>

#include <stdexcept>

namespace orv {

// Whether the machine has a network. `changes()` delivers each new state;
// where the platform offers no way to tell, listening gets an error and the
// monitor keeps reporting online.
class ConnectivityMonitor {
public:
    virtual ~ConnectivityMonitor() = default;
    virtual bool isOnline() const = 0;
    virtual Stream<bool> changes() const = 0;
};

class NetworkInformationMonitor final : public QObject, public ConnectivityMonitor {
public:
    explicit NetworkInformationMonitor(QObject* parent = nullptr);
    bool isOnline() const override;
    Stream<bool> changes() const override;

private:
    bool available_ = false;
    bool online_ = true;
    StreamController<bool> changes_;
};

// Test double driven by the test.
class FakeConnectivityMonitor final : public ConnectivityMonitor {
public:
    bool isOnline() const override { return online_; }
    Stream<bool> changes() const override { return changes_.stream(); }

    void setOnline(bool online)
    {
        online_ = online;
        changes_.add(online);
    }
    void failStream(const std::string& why) { changes_.addError(std::make_exception_ptr(std::runtime_error(why))); }

private:
    bool online_ = true;
    StreamController<bool> changes_;
};

} // namespace orv
