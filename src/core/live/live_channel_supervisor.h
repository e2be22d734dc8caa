#pragma once
#include "core/auth/live_channel_auth.h"
#include "core/live/live_channel_data_source.h"
#include "core/live/live_channel_environment.h"
#include "core/live/live_connection_holder.h"
#include "core/live/socket_reconnect_controller.h"
#include "core/logging/logger.h"
#include "core/network/http_types.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace orv {

// Keeps one connection of a live channel while started. An attempt takes
// the token of the attempt and opens the feature's address with it; an error
// or the end of a connection schedules the next attempt, and a refused token
// is renewed first. Every attempt goes on after an await only while started
// and still the latest one, and a connection let go reports nothing, so a
// stop or a quick restart never leaves a socket nobody supervises. What the
// channel's events mean, and whether a refusal of the user ends it, is the
// feature's.
template <typename Connection>
class LiveChannelSupervisor final : public QObject {
    using Holder = LiveConnectionHolder<LiveChannelSupervisor, Connection>;

public:
    using Event = typename Holder::Event;

    struct Hooks {
        // The address of the next attempt, read before its token; none waits
        // for the attempt after.
        std::function<std::optional<QUrl>()> address;
        // An event of the connection held, once it counted as healthy.
        std::function<void(const Event&)> onEvent;
        // The channel refused this user (4003): no attempt follows. Unset, a
        // refusal is retried as a channel error is.
        std::function<void()> onForbidden;
        // Whether a refused token is renewed now; unset, always. When not,
        // the next attempt is only scheduled.
        std::function<bool()> mayRenew;
    };

    LiveChannelSupervisor(std::shared_ptr<LiveChannelDataSource<Connection>> socket,
                          std::shared_ptr<LiveChannelAuth> auth, const LiveChannelEnvironment& env,
                          const QString& loggerName, Hooks hooks)
        : socket_(std::move(socket)), auth_(std::move(auth)), log_(loggerName), hooks_(std::move(hooks))
    {
        reconnect_ = std::make_unique<SocketReconnectController>(
            [this] { return connectChannel(); }, [this] { return dropConnection(); },
            SocketReconnectController::Environment{env.timers, env.random, env.connectivity, env.resumed});
    }
    ~LiveChannelSupervisor() override { stop(); }

    void start() { reconnect_->start(); }
    // No further attempt; the connection is let go, and an attempt in flight
    // adopts nothing.
    void stop()
    {
        reconnect_->stop();
        ++generation_;
        connection_.close();
    }
    void requestReconnect() { reconnect_->requestReconnect(); }

    bool hasConnection() const { return connection_.has(); }
    const SocketReconnectController& reconnectController() const { return *reconnect_; }

private:
    bool isCurrent(quint64 generation) const { return reconnect_->started() && generation == generation_; }

    QCoro::Task<> connectChannel()
    {
        const quint64 generation = ++generation_;
        QPointer<LiveChannelSupervisor> self = this;
        const std::optional<QUrl> address = hooks_.address();
        auto auth = auth_;
        const StoredToken token = co_await auth->tokenForAttempt();
        if (!self || !isCurrent(generation))
            co_return;
        if (!address || !token.isPresent()) {
            reconnect_->scheduleReconnect();
            co_return;
        }
        try {
            const HttpHeaders headers{{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token.token()}};
            connection_.close();
            connection_.adopt(socket_->connect(*address, headers));
        } catch (const std::exception& e) {
            log_.warning(QStringLiteral("connect failed: ") + QString::fromUtf8(e.what()));
            reconnect_->scheduleReconnect();
        }
    }

    QCoro::Task<> dropConnection()
    {
        ++generation_;
        co_await connection_.close();
    }

    QCoro::Task<> renewThenReconnect()
    {
        if (hooks_.mayRenew && !hooks_.mayRenew()) {
            reconnect_->scheduleReconnect();
            co_return;
        }
        const quint64 generation = generation_;
        QPointer<LiveChannelSupervisor> self = this;
        auto auth = auth_;
        const bool renewed = co_await auth->renewRefused();
        (void)renewed;
        if (!self || !isCurrent(generation))
            co_return;
        reconnect_->scheduleReconnect();
    }

    void onEvent(const Event& event)
    {
        reconnect_->onHealthyFrame();
        hooks_.onEvent(event);
    }

    void onError(LiveSocketError error)
    {
        // The end that follows an error is not ours to handle any more.
        connection_.close();
        if (error == LiveSocketError::Forbidden && hooks_.onForbidden) {
            reconnect_->markTerminal();
            hooks_.onForbidden();
        } else if (error == LiveSocketError::AuthExpired) {
            renewThenReconnect();
        } else {
            reconnect_->scheduleReconnect();
        }
    }

    void onDone()
    {
        connection_.free();
        reconnect_->scheduleReconnect();
    }

    std::shared_ptr<LiveChannelDataSource<Connection>> socket_;
    std::shared_ptr<LiveChannelAuth> auth_;
    Logger log_;
    Hooks hooks_;
    std::unique_ptr<SocketReconnectController> reconnect_;
    Holder connection_{this, &LiveChannelSupervisor::onEvent, &LiveChannelSupervisor::onError,
                       &LiveChannelSupervisor::onDone};
    quint64 generation_ = 0;
};

} // namespace orv
