#pragma once
#include "core/async/stream.h"
#include "core/logging/logger.h"
#include "core/time/random_source.h"
#include "core/time/timer_source.h"

#include <algorithm>
#include <chrono>

#include <QCoroTask>

#include <functional>
#include <memory>

namespace orv {

// Decides when a live channel is connected again: exponential backoff with
// jitter after failures, at once when the network returns or the application
// resumes, never once marked terminal. One connect (or reset and connect) runs
// at a time: a timer, a network return or a resume meeting one under way
// starts nothing, since that connect is the fresh one. Owners ignore the end
// event of a connection they closed themselves, or the old channel's end
// would schedule a second connect beside the new one.
class SocketReconnectController {
public:
    using Action = std::function<QCoro::Task<>()>;

    struct Environment {
        TimerSource* timers = nullptr;
        RandomSource* random = nullptr;
        // true while any connectivity result other than none is reported
        Stream<bool> connectivity;
        // one value each time the application becomes resumed
        Stream<bool> resumed;
    };

    static constexpr int kBaseDelayMs = 1000;
    static constexpr int kCapMs = 30000;

    // The wait after a failure at `backoffMs`: the backoff and up to 30 % of
    // it more; and the backoff after that one. Other retries of a live
    // channel's reads wait the same way.
    static std::chrono::milliseconds delayWithJitter(int backoffMs, RandomSource& random);
    static int nextBackoff(int backoffMs) { return std::min(2 * backoffMs, kCapMs); }

    SocketReconnectController(Action connect, Action disconnect, Environment env);
    ~SocketReconnectController();
    SocketReconnectController(const SocketReconnectController&) = delete;
    SocketReconnectController& operator=(const SocketReconnectController&) = delete;

    void start();
    void stop();
    void scheduleReconnect();
    void onHealthyFrame() { backoffMs_ = kBaseDelayMs; }
    void markTerminal() { terminal_ = true; }
    void requestReconnect();

    bool started() const { return started_; }
    bool pending() const { return pending_; }
    bool terminal() const { return terminal_; }
    // A connect or a reset and connect is under way.
    bool connecting() const { return busy_; }
    int backoffMs() const { return backoffMs_; }

private:
    QCoro::Task<> connectStep();
    QCoro::Task<> resetAndConnect();
    // Runs one of the owner's actions as the one step under way.
    QCoro::Task<bool> exclusive(const Action& action);
    void onConnectivity(bool online);
    void onResumed();

    Action connect_;
    Action disconnect_;
    Environment env_;
    Logger log_{QStringLiteral("SocketReconnect")};
    ScopedTimer timer_;
    Subscription connectivitySub_;
    Subscription lifecycleSub_;
    int backoffMs_ = kBaseDelayMs;
    bool started_ = false;
    bool pending_ = false;
    bool terminal_ = false;
    bool busy_ = false;
    // Moves at every stop, so a connect of an earlier run does not free the
    // current one.
    int run_ = 0;
    bool online_ = true;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orv
