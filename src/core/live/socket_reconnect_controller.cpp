/*
 * Runs the owner's connect and disconnect actions one at a time and picks the moment of the next
 * connect. Failures come in through scheduleReconnect() and wait on a timer, while a resume, a
 * network return or requestReconnect() goes through resetAndConnect(), which drops the old
 * connection first. exclusive() holds busy_ while an action runs; run_ and alive_ tell it
 * afterwards whether the controller was stopped or destroyed meanwhile.
 */
#include "core/live/socket_reconnect_controller.h"

#include <cmath>

namespace orv {

SocketReconnectController::SocketReconnectController(Action connect, Action disconnect, Environment env)
    : connect_(std::move(connect)), disconnect_(std::move(disconnect)), env_(std::move(env)), timer_(*env_.timers)
{
}

SocketReconnectController::~SocketReconnectController() { *alive_ = false; }

void SocketReconnectController::start()
{
    if (started_)
        return;
    started_ = true;
    terminal_ = false;
    // Assumed online, so a first report of true starts nothing; only a false followed by a true
    // counts as a return.
    online_ = true;
    backoffMs_ = kBaseDelayMs;
    // A lifecycle mapped to "is resumed" also reports the other states.
    lifecycleSub_ = env_.resumed.listen([this](bool resumed) {
        if (resumed)
            onResumed();
    });
    connectivitySub_ = env_.connectivity.listen(
        [this](bool online) { onConnectivity(online); },
        [this](std::exception_ptr e) {
            QString text = QStringLiteral("unknown error");
            try {
                if (e)
                    std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                text = QString::fromUtf8(ex.what());
            } catch (...) {
            }
            log_.warning(QStringLiteral("connectivity stream failed, network-restored reconnect disabled for this session: ")
                         + text);
        });
    connectStep();
}

void SocketReconnectController::stop()
{
    if (!started_)
        return;
    started_ = false;
    // The slot is released even if a step is still awaiting, so a start() right after can connect
    // at once.
    busy_ = false;
    ++run_;
    lifecycleSub_.cancel();
    connectivitySub_.cancel();
    timer_.stop();
    pending_ = false;
    online_ = true;
    terminal_ = false;
    backoffMs_ = kBaseDelayMs;
}

void SocketReconnectController::scheduleReconnect()
{
    // While a wait is pending, further calls neither restart the timer nor raise the backoff.
    if (!started_ || terminal_ || pending_)
        return;
    pending_ = true;
    const int b = backoffMs_;
    timer_.start(delayWithJitter(b, *env_.random), [this] {
        // Cleared before the connect, so a failure inside that connect can schedule the next wait.
        pending_ = false;
        connectStep();
    });
    backoffMs_ = nextBackoff(b);
}

std::chrono::milliseconds SocketReconnectController::delayWithJitter(int backoffMs, RandomSource& random)
{
    // At 1000 ms the bound is 300, so the wait is 1000 to 1299 ms; at the 30000 ms cap it is 30000
    // to 38999 ms. The lower clamp keeps the bound at 1 or more for tiny backoffs.
    const int bound = std::clamp(static_cast<int>(std::lround(backoffMs * 0.3)), 1, kCapMs);
    const int jitter = std::min(bound - 1, static_cast<int>(random.nextDouble() * bound));
    return std::chrono::milliseconds(backoffMs + jitter);
}

void SocketReconnectController::requestReconnect()
{
    if (!started_)
        return;
    // Lifted even when a step is under way and the reset below does nothing, so later failures can
    // be scheduled again.
    terminal_ = false;
    resetAndConnect();
}

QCoro::Task<> SocketReconnectController::connectStep()
{
    if (!started_ || terminal_ || busy_)
        co_return;
    co_await exclusive(connect_);
}

QCoro::Task<> SocketReconnectController::resetAndConnect()
{
    if (busy_)
        co_return;
    backoffMs_ = kBaseDelayMs;
    pending_ = false;
    timer_.stop();
    const bool mine = co_await exclusive(disconnect_);
    // False after a stop or destruction during the disconnect; no member may be touched then.
    if (mine)
        co_await connectStep();
}

QCoro::Task<bool> SocketReconnectController::exclusive(const Action& action)
{
    busy_ = true;
    const int run = run_;
    // Kept in the coroutine frame, so it can be tested after the controller is gone, and before
    // run_ is read.
    const std::weak_ptr<bool> alive = alive_;
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        // Held back so that busy_ is released first; otherwise a throwing action would block every
        // later step.
        failure = std::current_exception();
    }
    // Gone, or stopped and started again: this step no longer owns the slot.
    const bool current = !alive.expired() && run == run_;
    if (current)
        busy_ = false;
    if (failure)
        std::rethrow_exception(failure);
    co_return current;
}

void SocketReconnectController::onResumed()
{
    if (started_ && !terminal_)
        resetAndConnect();
}

void SocketReconnectController::onConnectivity(bool online)
{
    const bool wasOnline = online_;
    online_ = online;
    if (online && !wasOnline && started_ && !terminal_)
        resetAndConnect();
}

} // namespace orv
