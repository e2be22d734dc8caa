#pragma once
#include "core/network/http_types.h"
#include "core/time/timer_source.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <QWebSocket>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>

namespace orv {

// One client WebSocket connection: opened with request headers (such as
// "Authorization"), delivers the peer's text frames, reports how it ended.
// The client never sends frames of its own.
class WebSocketChannel : public QObject {
    Q_OBJECT
public:
    explicit WebSocketChannel(TimerSource& timers, QObject* parent = nullptr);
    ~WebSocketChannel() override;

    // Fails with a message when the address is refused (plain ws to a
    // non-loopback host), the connection or the handshake fails, or the
    // handshake takes longer than `timeout`.
    QCoro::Task<std::expected<void, QString>> open(QUrl url, HttpHeaders headers,
                                                   std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // Opens in the background: frames, errors and the end arrive through the
    // signals; a failed opening is errorOccurred() and then closed() without
    // a close code.
    void start(QUrl url, HttpHeaders headers);

    // Ends the channel with the code; closed() follows, within kCloseGrace:
    // a peer that never answers the close frame gets the channel aborted.
    void close(int code = 1000, const QString& reason = {});
    // Drops the connection without a close frame; closed() follows on the
    // next turn of the event loop, without a close code, even when the link
    // is half-open and the socket would never report its end.
    void abort();

    static constexpr std::chrono::milliseconds kCloseGrace{3000};

    bool isOpen() const;
    QUrl url() const { return url_; }
    // How the peer ended the channel, once closed(): the code of its close
    // frame, or none when the connection dropped without one.
    std::optional<int> closeCode() const { return closeCode_; }
    QString closeReason() const { return closeReason_; }

Q_SIGNALS:
    void textFrameReceived(const QString& frame);
    void errorOccurred(const QString& message);
    // The open channel ended, by either side or a dropped connection.
    void closed();

private:
    void onDisconnected();
    QCoro::Task<> openInBackground(QUrl url, HttpHeaders headers);

    QWebSocket socket_;
    QUrl url_;
    bool wasOpen_ = false;
    bool closedByUs_ = false;
    std::optional<int> closeCode_;
    QString closeReason_;
    std::function<void(std::optional<QString>)> settleOpen_;
    // A member, not a local of open(): open() resumes after the channel is
    // gone, when its timer source may be gone too.
    ScopedTimer openDeadline_;
    ScopedTimer closeDeadline_;
};

} // namespace orv
