#include "core/auth/auth_interceptors.h"

#include "core/auth/auth_local_data_source.h"
#include "core/auth/session_exit.h"
#include "core/services/auth_status_notifier.h"

#include <QCoroFuture>

namespace orv {

namespace {

const QString kAuthorization = QStringLiteral("Authorization");
// The extras' keys as map keys, made once rather than on every request.
const QString kSessionExtra = QString::fromLatin1(AuthInterceptor::kSession);
const QString kRetriedExtra = QString::fromLatin1(RefreshInterceptor::kRetried);
const QString kSendsRefreshTokenExtra = QString::fromLatin1(AuthInterceptor::kSendsRefreshToken);

QString bearer(const QString& token) { return QStringLiteral("Bearer ") + token; }

std::optional<QString> textField(const Json& object, const char* name)
{
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
        return std::nullopt;
    return toQString(it->get_ref<const std::string&>());
}

Json refreshBody(const QString& refreshToken)
{
    return Json{{"refresh_token", toStd(refreshToken)}};
}

// A refresh that never reached a working service: the waiting requests report
// that, not an expired session.
bool isUnreachable(const HttpError& e)
{
    if (e.response)
        return e.response->status >= 500;
    return e.kind != HttpErrorKind::Cancel && e.kind != HttpErrorKind::Unknown;
}

HttpError unreadableStore(RequestOptions request)
{
    return HttpError{.kind = HttpErrorKind::Unknown,
                     .request = std::move(request),
                     .response = std::nullopt,
                     .message = QStringLiteral("token store unreadable")};
}

} // namespace

std::optional<RenewedTokens> readRefreshAnswer(const Json& body)
{
    auto access = textField(body, "access_token");
    auto refresh = textField(body, "refresh_token");
    if (!access || !refresh)
        return std::nullopt;
    return RenewedTokens{std::move(*access), std::move(*refresh)};
}

RefreshInterceptor::RefreshInterceptor(SessionExit& exit, HttpClient& main, HttpClient& bare)
    : exit_(&exit), tokens_(&exit.tokens()), status_(&exit.status()), main_(&main), bare_(&bare)
{
}

QCoro::Task<std::expected<RequestOptions, HttpError>> AuthInterceptor::onRequest(RequestOptions options)
{
    options.extras.insert(kSessionExtra, status_->generation());
    const StoredToken token = co_await tokens_->readToken();
    if (token.isFailed())
        co_return std::unexpected(unreadableStore(std::move(options)));
    if (token.isPresent())
        options.headers.set(kAuthorization, bearer(token.token()));
    if (options.extras.value(kSendsRefreshTokenExtra).toBool()) {
        const StoredToken refresh = co_await tokens_->readRefreshToken();
        if (refresh.isFailed())
            co_return std::unexpected(unreadableStore(std::move(options)));
        if (auto* body = std::get_if<Json>(&options.body); body && body->is_object() && refresh.isPresent())
            (*body)["refresh_token"] = toStd(refresh.token());
    }
    co_return options;
}

QCoro::Task<HttpResult> RefreshInterceptor::onError(HttpError error)
{
    if (!error.response || error.response->status != 401)
        co_return std::unexpected(std::move(error));
    // A 401 from the one-time code routes is a wrong or expired code, not an
    // expired session: no refresh, no sign-out.
    if (error.request.path.startsWith(QLatin1String("/auth/otp/")))
        co_return std::unexpected(std::move(error));

    // Sent before the last sign-in or sign-out: its session is gone, and the
    // stored token, if any, belongs to the next one.
    if (sessionEnded(error))
        co_return std::unexpected(std::move(error));

    if (error.request.extras.value(kRetriedExtra).toBool()) {
        co_await forceSignOut(QStringLiteral("401 after retry with a fresh token"));
        co_return std::unexpected(std::move(error));
    }

    // Another request may have renewed the pair while this one was under way.
    const StoredToken stored = co_await tokens_->readToken();
    if (sessionEnded(error) || stored.isFailed())
        co_return std::unexpected(std::move(error));
    if (stored.isPresent() && error.request.headers.value(kAuthorization) != bearer(stored.token()))
        co_return co_await retry(std::move(error), stored.token());

    // Named, not a temporary inside co_await (GCC 12).
    const std::function<QCoro::Task<Renewal>()> start = [this] { return refresh(); };
    Renewal renewal = co_await inFlight_.run(start);
    if (renewal.unreachable) {
        HttpError reason = std::move(*renewal.unreachable);
        reason.request = std::move(error.request);
        co_return std::unexpected(std::move(reason));
    }
    if (!renewal.token || sessionEnded(error))
        co_return std::unexpected(std::move(error));
    co_return co_await retry(std::move(error), *renewal.token);
}

QCoro::Task<bool> RefreshInterceptor::renew(QString rejected)
{
    const quint64 session = status_->generation();
    const StoredToken stored = co_await tokens_->readToken();
    if (status_->generation() != session || !stored.isPresent())
        co_return false;
    if (stored.token() != rejected)
        co_return true;
    // Named, not a temporary inside co_await (GCC 12).
    const std::function<QCoro::Task<Renewal>()> start = [this] { return refresh(); };
    const Renewal renewal = co_await inFlight_.run(start);
    co_return renewal.token && *renewal.token != rejected && status_->generation() == session;
}

bool RefreshInterceptor::sessionEnded(const HttpError& error) const
{
    const QVariant sent = error.request.extras.value(kSessionExtra);
    return sent.isValid() && sent.toULongLong() != status_->generation();
}

QCoro::Task<HttpResult> RefreshInterceptor::retry(HttpError first, QString token)
{
    RequestOptions options = first.request;
    options.headers.set(kAuthorization, bearer(token));
    options.extras.insert(kRetriedExtra, true);
    std::optional<HttpResult> result;
    try {
        result = co_await main_->send(std::move(options));
    } catch (...) {
        // Only a transport error of the retry replaces the first one.
    }
    if (!result)
        co_return std::unexpected(std::move(first));
    co_return std::move(*result);
}

QCoro::Task<RefreshInterceptor::Renewal> RefreshInterceptor::refresh()
{
    const quint64 session = status_->generation();
    try {
        const StoredToken refreshToken = co_await tokens_->readRefreshToken();
        if (refreshToken.isFailed()) {
            log_.warning(QStringLiteral("refresh: token store unreadable; session kept"));
            co_return Renewal{};
        }
        if (refreshToken.isAbsent()) {
            co_await forceSignOut(QStringLiteral("no refresh token"));
            co_return Renewal{};
        }

        const auto answer = co_await bare_->post(QStringLiteral("/auth/refresh/"), refreshBody(refreshToken.token()));
        // The user signed out (and perhaps someone else in) meanwhile: the old
        // pair must neither overwrite the new one nor sign the new user out.
        if (status_->generation() != session)
            co_return Renewal{};
        if (!answer) {
            const HttpError& e = answer.error();
            const int status = e.response ? e.response->status : 0;
            if (status == 401 || status == 403) {
                co_await forceSignOut(QStringLiteral("refresh rejected (") + QString::number(status) + u')');
                co_return Renewal{};
            }
            log_.warning(QStringLiteral("refresh transient failure (") + httpErrorKindName(e.kind)
                         + QStringLiteral("); session kept"));
            if (isUnreachable(e))
                co_return Renewal{.unreachable = e};
            co_return Renewal{};
        }

        if (const auto renewed = readRefreshAnswer(answer->data)) {
            // Awaited outside the condition: a task of ours awaited inside one
            // resumed a freed frame (GCC 12).
            const auto saved = co_await tokens_->saveTokens(renewed->access, renewed->refresh);
            if (saved)
                co_return Renewal{.token = renewed->access};
        }
    } catch (...) {
    }
    log_.warning(QStringLiteral("refresh unexpected failure; session kept"));
    co_return Renewal{};
}

QCoro::Task<> RefreshInterceptor::forceSignOut(QString reason)
{
    return exit_->force(std::move(reason));
}

} // namespace orv
