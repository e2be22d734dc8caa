#pragma once
#include "core/live/live_socket_connection.h"

#include <QObject>

#include <memory>

namespace orv {

// The one connection a repository supervises. An adopted connection reports
// its events, errors and end to the owner until it is closed or freed; after
// that it reports nothing, so the end of a connection the owner let go never
// schedules a second connect beside the new one.
template <typename Owner, typename Connection>
class LiveConnectionHolder {
    template <typename Signal>
    struct SignalArgument;
    template <typename Sender, typename Argument>
    struct SignalArgument<void (Sender::*)(const Argument&)> {
        using type = Argument;
    };

public:
    using Event = typename SignalArgument<decltype(&Connection::eventReceived)>::type;

    LiveConnectionHolder(Owner* owner, void (Owner::*onEvent)(const Event&), void (Owner::*onError)(LiveSocketError),
                         void (Owner::*onEnd)())
        : owner_(owner), onEvent_(onEvent), onError_(onError), onEnd_(onEnd)
    {
    }
    LiveConnectionHolder(const LiveConnectionHolder&) = delete;
    LiveConnectionHolder& operator=(const LiveConnectionHolder&) = delete;

    bool has() const { return connection_ != nullptr; }

    void adopt(std::unique_ptr<Connection> connection)
    {
        connection_ = std::move(connection);
        QObject::connect(connection_.get(), &Connection::eventReceived, owner_, onEvent_);
        QObject::connect(connection_.get(), &LiveSocketConnection::errorOccurred, owner_, onError_);
        QObject::connect(connection_.get(), &LiveSocketConnection::ended, owner_, onEnd_);
    }

    // Lets the held connection go: closed, then freed once it has ended.
    // Awaiting is optional; it completes when the channel has ended.
    QCoro::Task<> close() { return closeAndDelete(take().release()); }

    // Lets go of a held connection that has ended; freed on a later turn,
    // as its own signal may be running.
    void free()
    {
        if (auto connection = take())
            connection.release()->deleteLater();
    }

private:
    std::unique_ptr<Connection> take()
    {
        if (connection_)
            QObject::disconnect(connection_.get(), nullptr, owner_, nullptr);
        return std::move(connection_);
    }

    Owner* owner_;
    void (Owner::*onEvent_)(const Event&);
    void (Owner::*onError_)(LiveSocketError);
    void (Owner::*onEnd_)();
    std::unique_ptr<Connection> connection_;
};

} // namespace orv
