/*
 * Carries out HTTP exchanges over Qt's network access manager and turns the outcome of each into
 * an answer or a typed error. perform checks the address, sends the request and waits once for the
 * reply, while signal handlers move a shared Exchange through its connecting, sending and
 * receiving phases, each with its own time limit. Time-outs, cancels, refused redirects and the
 * transport's destruction go through abortWith, and the first reason given there is the one
 * outcomeOf reports. The transport lists its live exchanges without owning them, so that its
 * destructor can end them.
 */
#include "core/network/http_transport.h"

#include "core/json/json_text.h"

#include "core/network/url_policy.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace orv {

QUrl resolveRequestUrl(const QUrl& base, const QString& path, const QueryParams& query)
{
    QString pathPart = path;
    QString queryPart;
    if (const auto mark = path.indexOf(QLatin1Char('?')); mark >= 0) {
        pathPart = path.left(mark);
        queryPart = path.mid(mark + 1);
    }

    QUrl url;
    if (pathPart.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || pathPart.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        url = QUrl(pathPart, QUrl::TolerantMode);
    } else {
        // Paths arrive percent-encoded (one segment per id or text): kept as
        // encoded, so "a%2Fb" stays one segment instead of becoming "a%252Fb".
        url = base;
        QString basePath = base.path(QUrl::FullyEncoded);
        while (basePath.endsWith(QLatin1Char('/')))
            basePath.chop(1);
        const QString rel = pathPart.startsWith(QLatin1Char('/')) ? pathPart : QLatin1Char('/') + pathPart;
        url.setPath(basePath + rel, QUrl::TolerantMode);
    }

    for (const auto& [key, value] : query) {
        if (!queryPart.isEmpty())
            queryPart += QLatin1Char('&');
        // Keys and values are encoded here, so a value "a&b" goes out as "a%26b" and cannot split
        // into two parameters. The query text taken from the path is joined as it came.
        queryPart += QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=')
            + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    // With no query from either source, one already on the base is left in place.
    if (!queryPart.isEmpty())
        url.setQuery(queryPart, QUrl::TolerantMode);
    return url;
}

// The data stays null when the type is not JSON, the body is empty, the caller asked for another
// response type or the text does not parse. isJson tells of the declared type alone, so it can be
// true beside null data.
void decodeJsonBody(HttpResponse& response)
{
    response.data = nullptr;
    const QString type = response.headers.value(u"content-type").value_or(QString());
    // Read in place: the type is looked at on every answer.
    QStringView mime(type);
    // "application/problem+json; charset=utf-8" is cut to "application/problem+json", which passes
    // by its ending.
    if (const auto semicolon = mime.indexOf(QLatin1Char(';')); semicolon >= 0)
        mime = mime.left(semicolon);
    mime = mime.trimmed();
    // The usual spelling is matched before the case-folding comparison.
    response.isJson = mime == QLatin1String("application/json")
        || mime.compare(QLatin1String("application/json"), Qt::CaseInsensitive) == 0
        || mime.compare(QLatin1String("text/json"), Qt::CaseInsensitive) == 0
        || mime.endsWith(QLatin1String("+json"), Qt::CaseInsensitive);
    if (!response.isJson || response.raw.isEmpty() || response.request.responseType != ResponseType::Json)
        return;
    Json parsed = parseJsonText(std::string_view(response.raw.constData(), std::size_t(response.raw.size())));
    if (!parsed.is_discarded())
        response.data = std::move(parsed);
}

namespace {

// The handlers move an exchange forward through these or renew the current one, never back.
enum class Phase { Connecting, Sending, Receiving };

bool isTls(const QUrl& url) { return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0; }

} // namespace

// The live state of one exchange, shared with its signal handlers and timer.
// Listed by its transport while it lives, so the transport ends it first.
struct HttpTransport::Exchange : std::enable_shared_from_this<Exchange> {
    // The transport's list holds a plain pointer, so the destructor must take it out again while
    // the transport is still there.
    Exchange(HttpTransport& owner, TimerSource& timers) : transport(&owner), timer(timers)
    {
        owner.live_.insert(this);
    }
    ~Exchange()
    {
        if (transport)
            transport->live_.erase(this);
    }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    // Null once the transport has gone.
    HttpTransport* transport;
    QPointer<QNetworkReply> reply;
    ScopedTimer timer;
    Phase phase = Phase::Connecting;
    bool hasBody = false;
    // Tells a refused certificate from another handshake failure, as Qt reports both with the same
    // error code.
    bool certificateRejected = false;
    bool tlsWatched = false;
    std::chrono::milliseconds connectTimeout{0}, sendTimeout{0}, receiveTimeout{0};
    // Set once, by the first abort; empty when the exchange ran to its own end.
    std::optional<HttpErrorKind> abortKind;
    QString abortMessage;

    std::chrono::milliseconds limitOf(Phase p) const
    {
        return p == Phase::Connecting ? connectTimeout : p == Phase::Sending ? sendTimeout : receiveTimeout;
    }

    // Called again on progress, so a limit bounds the silence and not the whole transfer: with
    // 30000 ms a long download goes on while bytes keep coming within that time. A limit of zero
    // or less turns the timer off.
    void enter(Phase next)
    {
        phase = next;
        const auto limit = limitOf(next);
        if (limit.count() <= 0) {
            timer.stop();
            return;
        }
        // Progress and phase changes only move the deadline: the pending
        // time-out reads the phase it ends when it fires, so it is made once.
        if (timer.restart(limit))
            return;
        // A strong share here would let the exchange's own timer keep it alive. It also means the
        // exchange must already be owned by a shared_ptr when a phase is entered.
        std::weak_ptr<Exchange> weak = weak_from_this();
        timer.start(limit, [weak] {
            if (auto self = weak.lock())
                self->timedOut();
        });
    }

    void timedOut()
    {
        const auto kind = phase == Phase::Connecting ? HttpErrorKind::ConnectionTimeout
            : phase == Phase::Sending                ? HttpErrorKind::SendTimeout
                                                     : HttpErrorKind::ReceiveTimeout;
        abortWith(kind, QStringLiteral("no progress within %1 ms").arg(limitOf(phase).count()));
    }

    // Only a TLS exchange is ever encrypted or meets certificate errors; a
    // plain one starts watching when it is redirected to TLS.
    void watchTls()
    {
        // The flag keeps a redirect from one TLS address to another from connecting the handlers
        // twice.
        if (tlsWatched || !reply)
            return;
        tlsWatched = true;
        std::weak_ptr<Exchange> weak = weak_from_this();
        QObject::connect(reply, &QNetworkReply::encrypted, reply, [weak] {
            if (auto ex = weak.lock())
                ex->connected();
        });
        QObject::connect(reply, &QNetworkReply::sslErrors, reply, [weak](const QList<QSslError>&) {
            if (auto ex = weak.lock())
                ex->certificateRejected = true;
        });
    }

    void connected()
    {
        // Both encrypted and requestSent lead here, so the later one must not restart a phase that
        // has already begun.
        if (phase == Phase::Connecting)
            enter(hasBody ? Phase::Sending : Phase::Receiving);
    }

    void abortWith(HttpErrorKind kind, const QString& message)
    {
        if (abortKind)
            return;
        // The reason is stored before the abort, because abort makes the reply finish and can
        // resume the waiting perform within this very call. Nothing of the exchange is touched
        // afterwards.
        abortKind = kind;
        abortMessage = message;
        timer.stop();
        if (reply)
            reply->abort();
    }
};

namespace {

using Exchange = HttpTransport::Exchange;

// NoError falls to the default as well: it gets here when a reply ends without an HTTP status.
HttpErrorKind kindOfNetworkError(QNetworkReply::NetworkError error, bool certificateRejected)
{
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return certificateRejected ? HttpErrorKind::BadCertificate : HttpErrorKind::ConnectionError;
    case QNetworkReply::OperationCanceledError:
        return HttpErrorKind::Cancel;
    case QNetworkReply::TimeoutError:
        return HttpErrorKind::ConnectionTimeout;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return HttpErrorKind::ConnectionError;
    default:
        return HttpErrorKind::Unknown;
    }
}

// Errors below 200 are the transport's own; above are HTTP statuses.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    // A 404 arrives as ContentNotFoundError, whose value is 203, so it goes on to be judged by its
    // status.
    return error != QNetworkReply::NoError && int(error) < 200;
}

QByteArray encodeBody(const RequestBody& body)
{
    // A JSON null still makes a body, the four characters "null"; a request with no body set gives
    // empty bytes.
    if (const auto* json = std::get_if<Json>(&body))
        return QByteArray::fromStdString(json->dump());
    if (const auto* bytes = std::get_if<QByteArray>(&body))
        return *bytes;
    return {};
}

// Field names are ASCII tokens: lowered byte by byte, without the Unicode
// case tables QString::toLower walks for every answer's every field.
QString lowerFieldName(const QByteArray& name)
{
    QString lowered = QString::fromLatin1(name);
    // "Content-Type" becomes "content-type", the form decodeJsonBody looks up. A character outside
    // ASCII gives up the short way and lowers the whole name again.
    for (QChar& c : lowered) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
        else if (c.unicode() >= 0x80)
            return QString::fromLatin1(name).toLower();
    }
    return lowered;
}

HttpError makeError(HttpErrorKind kind, RequestOptions request, QString message,
                    HeapOptional<HttpResponse> response = std::nullopt)
{
    return HttpError{kind, std::move(request), std::move(response), std::move(message)};
}

// Plain functions around the exchange's one wait: what they hold while they
// run stays off its coroutine frame, which is then a small allocation.

// Sends the request; `hasBody` tells whether any body goes out.
QNetworkReply* sendRequest(QNetworkAccessManager& manager, const RequestOptions& options, const QUrl& url,
                           QIODevice* device, qint64 streamSize, bool& hasBody)
{
    QNetworkRequest request(url);
    for (const auto& [name, value] : options.headers.entries())
        request.setRawHeader(name.toLatin1(), value.toUtf8());
    // Manual on both attributes means stored cookies are not sent and the answer's cookies are not
    // saved.
    if (!options.useCookies) {
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    }

    // When a device is given, it is sent in place of this body.
    const QByteArray body = encodeBody(options.body);
    if (device)
        request.setHeader(QNetworkRequest::ContentLengthHeader, streamSize);
    // Decides whether the exchange passes through the sending phase; a stream of size zero counts
    // as no body.
    hasBody = device ? streamSize > 0 : !body.isEmpty();
    // Only the custom requests name their verb.
    const auto verb = [&] { return httpMethodName(options.method).toLatin1(); };
    switch (options.method) {
    case HttpMethod::Get: return manager.get(request);
    case HttpMethod::Post: return device ? manager.post(request, device) : manager.post(request, body);
    case HttpMethod::Put: return device ? manager.put(request, device) : manager.put(request, body);
    case HttpMethod::Delete:
        // deleteResource cannot carry a body, so a DELETE that has one goes out as a custom
        // request.
        if (device)
            return manager.sendCustomRequest(request, verb(), device);
        return options.hasBody() ? manager.sendCustomRequest(request, verb(), body) : manager.deleteResource(request);
    case HttpMethod::Patch:
        return device ? manager.sendCustomRequest(request, verb(), device)
                      : manager.sendCustomRequest(request, verb(), body);
    }
    return nullptr;
}

// What a finished exchange comes to: its abort, its transport error, or its answer.
HttpResult outcomeOf(QNetworkReply& reply, const Exchange& exchange, RequestOptions options)
{
    // This comes first because an aborted reply itself reports a cancelled operation, which would
    // turn a time-out into Cancel.
    if (exchange.abortKind)
        return std::unexpected(makeError(*exchange.abortKind, std::move(options), exchange.abortMessage));

    const auto networkError = reply.error();
    const QVariant statusAttribute = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply without a status is an error too, even if Qt reports none, since there is no answer
    // to judge.
    if (isTransportFailure(networkError) || !statusAttribute.isValid()) {
        const auto kind = kindOfNetworkError(networkError, exchange.certificateRejected);
        return std::unexpected(makeError(kind, std::move(options), reply.errorString()));
    }

    HttpResponse response;
    response.status = statusAttribute.toInt();
    const auto& fields = reply.rawHeaderPairs();
    response.headers.reserve(fields.size());
    for (const auto& [name, value] : fields)
        response.headers.add(lowerFieldName(name), QString::fromUtf8(value));
    response.raw = reply.readAll();
    // Must be set before the decoding, which reads the wanted response type from it.
    response.request = std::move(options);
    decodeJsonBody(response);

    // A status the request does not accept becomes an error that still carries the full response,
    // so the caller can read the server's decoded body.
    if (response.request.accepts(response.status))
        return response;
    const QString message = QStringLiteral("status %1").arg(response.status);
    // Copied out first, because the response holding this request is moved in the same call below.
    RequestOptions failed = response.request;
    return std::unexpected(makeError(HttpErrorKind::BadResponse, std::move(failed), message, std::move(response)));
}

} // namespace

HttpTransport::HttpTransport(TimerSource& timers)
    : timers_(&timers), manager_(std::make_unique<QNetworkAccessManager>())
{
    // Under this policy Qt waits for redirectAllowed before it follows a redirect, which lets
    // perform check each target.
    manager_->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

HttpTransport::~HttpTransport()
{
    // The timer source and whoever awaits an answer may go right after the
    // transport: every exchange under way ends now, its caller hearing a
    // cancel, rather than a reply reaching them later.
    while (!live_.empty()) {
        // The abort can resume the caller and destroy the exchange, so it is unlisted and cut off
        // from the transport beforehand. The loop takes the first entry anew on each turn, as the
        // list may have changed meanwhile.
        Exchange* exchange = *live_.begin();
        live_.erase(live_.begin());
        exchange->transport = nullptr;
        exchange->abortWith(HttpErrorKind::Cancel, QStringLiteral("transport closed"));
    }
}

// The task's frame holds the stream until the exchange is over, so the device outlives the upload
// that reads from it.
QCoro::Task<HttpResult> HttpTransport::perform(RequestOptions options, QUrl url, std::shared_ptr<QIODevice> stream,
                                               qint64 streamSize)
{
    // The refusals up to the cancel check come before anything is sent, and the first that applies
    // names the error.
    if (auto problem = insecureAddressProblem(url))
        co_return std::unexpected(makeError(HttpErrorKind::Unknown, std::move(options), *problem));
    if (auto problem = dotSegmentProblem(url))
        co_return std::unexpected(makeError(HttpErrorKind::Unknown, std::move(options), *problem));
    if (options.cancelToken && options.cancelToken->isCancelled())
        co_return std::unexpected(makeError(HttpErrorKind::Cancel, std::move(options), QStringLiteral("cancelled")));

    bool hasBody = false;
    QNetworkReply* reply = sendRequest(*manager_, options, url, stream.get(), streamSize, hasBody);
    auto exchange = std::make_shared<Exchange>(*this, *timers_);
    exchange->reply = reply;
    exchange->hasBody = hasBody;
    // A limit left unset becomes zero, which enter takes as no limit.
    exchange->connectTimeout = options.connectTimeout.value_or(std::chrono::milliseconds(0));
    exchange->sendTimeout = options.sendTimeout.value_or(std::chrono::milliseconds(0));
    exchange->receiveTimeout = options.receiveTimeout.value_or(std::chrono::milliseconds(0));
    // The handlers hold the exchange weakly, so the strong share in this frame decides its life
    // and a late signal finds nothing to act on.
    std::weak_ptr<Exchange> weak = exchange;

    if (isTls(url))
        exchange->watchTls();
    // requestSent comes once the head is out, so with a body the send phase
    // lasts until the upload reports its last byte.
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [weak] {
        auto ex = weak.lock();
        if (!ex)
            return;
        if (!ex->hasBody)
            ex->enter(Phase::Receiving);
        else
            ex->connected();
    });
    if (exchange->hasBody) {
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [weak](qint64 sent, qint64 total) {
            auto ex = weak.lock();
            // An upload report that comes after the answer has begun must not bring the send limit
            // back.
            if (!ex || sent <= 0 || ex->phase == Phase::Receiving)
                return;
            // Of 1000 bytes, a report of 400 renews the send limit and one of 1000 starts the
            // receive limit. With an unknown total the phase stays at sending until the answer
            // shows itself.
            ex->enter(total > 0 && sent >= total ? Phase::Receiving : Phase::Sending);
        });
    }
    // A server may answer before the upload is complete, so the answer's head ends the sending
    // phase in any case.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [weak] {
        if (auto ex = weak.lock())
            ex->enter(Phase::Receiving);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [weak](qint64 received, qint64) {
        auto ex = weak.lock();
        if (ex && received > 0)
            ex->enter(Phase::Receiving);
    });
    QObject::connect(reply, &QNetworkReply::redirected, reply, [weak, follow = options.followRedirects](const QUrl& target) {
        auto ex = weak.lock();
        if (!ex)
            return;
        if (!follow)
            ex->abortWith(HttpErrorKind::Unknown, QStringLiteral("redirect refused"));
        else if (auto problem = insecureAddressProblem(target))
            ex->abortWith(HttpErrorKind::Unknown, QStringLiteral("redirect refused: ") + *problem);
        else if (ex->reply) {
            // Watching has to start before the redirect is allowed, or the new connection's TLS
            // signals could be missed.
            if (isTls(target))
                ex->watchTls();
            Q_EMIT ex->reply->redirectAllowed();
        }
    });
    if (options.cancelToken) {
        // The token may be cancelled long after the exchange has ended; the weak share then makes
        // the call do nothing.
        options.cancelToken->onCancel([weak] {
            if (auto ex = weak.lock())
                ex->abortWith(HttpErrorKind::Cancel, QStringLiteral("cancelled"));
        });
    }

    // The first limit starts once the handlers are connected, just before the wait.
    exchange->enter(Phase::Connecting);
    co_await reply;
    // The transport may be gone from here on: only the exchange and its reply are touched.
    exchange->timer.stop();
    // Deletion is deferred because this code can be running inside the reply's own finished
    // signal, and outcomeOf still reads the reply below.
    reply->deleteLater();

    co_return outcomeOf(*reply, *exchange, std::move(options));
}

namespace {
// A coroutine of its own, so that a caller whose transport has gone awaits an ordinary task and
// gets Cancel as its result.
QCoro::Task<HttpResult> closedTransport(RequestOptions options)
{
    co_return std::unexpected(makeError(HttpErrorKind::Cancel, std::move(options), QStringLiteral("transport closed")));
}
} // namespace

// perform runs as far as its wait within this call, so the locked share is needed just for the
// start and is dropped on return. The owner can then destroy the transport while the task is still
// waiting.
QCoro::Task<HttpResult> performOn(const std::weak_ptr<HttpTransport>& transport, RequestOptions options, QUrl url,
                                  std::shared_ptr<QIODevice> stream, qint64 streamSize)
{
    // The exchange starts at once and holds no share of the transport.
    if (auto live = transport.lock())
        return live->perform(std::move(options), std::move(url), std::move(stream), streamSize);
    return closedTransport(std::move(options));
}

} // namespace orv
