/*
 * Checks the way from a failed HTTP request to the text a user reads: mapTransportError turns an
 * HttpError into a Failure with a kind and a code and logs one warning, and
 * FailureResolver::toMessage turns that Failure into a sentence in the chosen language. The errors
 * are built by hand by two helpers, one with an answer and one without, so no network is involved.
 * Tables pair each input with its expected kind, code, message or log line.
 */
#include "core/error/failure_resolver.h"
#include "core/error/transport_failure.h"
#include "core/l10n/app_localizations.h"
#include "core/auth/log_capture.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

const AppLocalizations& en() { return AppLocalizations::of(u"en"); }
const AppLocalizations& ar() { return AppLocalizations::of(u"ar"); }

// Builds the error for a request the service did answer. The method and the default path matter to
// the log test, which expects "GET /account/" in its lines.
HttpError badResponse(int status, Json body, QString path = QStringLiteral("/account/"))
{
    HttpError error;
    error.kind = HttpErrorKind::BadResponse;
    error.request.method = HttpMethod::Get;
    error.request.path = std::move(path);
    HttpResponse answer;
    answer.status = status;
    answer.data = std::move(body);
    error.response = answer;
    return error;
}

// Leaves the response unset, as when a request fails before any answer arrives. The fixed method
// and path reappear in the expected log lines.
HttpError withoutAnswer(HttpErrorKind kind)
{
    HttpError error;
    error.kind = kind;
    error.request.method = HttpMethod::Post;
    error.request.path = QStringLiteral("/auth/otp/request/");
    return error;
}

} // namespace

TEST(MapTransportError, BadResponsesByStatusAndCode)
{
    // The status decides the kind, and the body supplies the code if it has a usable one;
    // otherwise the status supplies that too. So 400 with the number 7 as code becomes
    // VALIDATION_ERROR, and 403 with an unfamiliar code keeps that code but shows the general
    // message for its kind.
    struct Case {
        int status;
        Json body;
        FailureKind kind;
        QString code;
        QString english;
    } cases[] = {
        // A missing patient or file must not read as a missing account.
        {404, Json::object(), FailureKind::Server, u"NOT_FOUND"_qs,
         u"What you asked for was not found. It may have been removed."_qs},
        {404, Json{{"code", "USER_NOT_FOUND"}}, FailureKind::Server, u"USER_NOT_FOUND"_qs, u"Account not found."_qs},
        {404, Json{{"code", "PATIENT_NOT_FOUND"}}, FailureKind::Server, u"PATIENT_NOT_FOUND"_qs, u"Patient not found."_qs},
        {401, Json{{"code", "INVALID_OTP"}}, FailureKind::Unauthorized, u"INVALID_OTP"_qs, u"Invalid verification code."_qs},
        {401, Json(), FailureKind::Unauthorized, u"INVALID_TOKEN"_qs,
         u"Your session has expired. Please sign in again."_qs},
        {422, Json{{"code", ""}}, FailureKind::Validation, u"VALIDATION_ERROR"_qs,
         u"Please check your input and try again."_qs},
        {400, Json{{"code", 7}}, FailureKind::Validation, u"VALIDATION_ERROR"_qs,
         u"Please check your input and try again."_qs},
        {500, Json("<html>oops</html>"), FailureKind::Server, u"unexpected"_qs, u"An unexpected error occurred."_qs},
        {403, Json{{"code", "SOMETHING_NEW"}}, FailureKind::Forbidden, u"SOMETHING_NEW"_qs,
         u"You don't have permission to do this."_qs},
        {403, Json::array({Json{{"code", "INVALID_OTP"}}}), FailureKind::Forbidden, u"FORBIDDEN"_qs,
         u"You don't have permission to do this."_qs},
        {429, Json::object(), FailureKind::Server, u"RATE_LIMITED"_qs, u"Too many attempts. Please wait and try again."_qs},
        // The code decides the message before the kind, whatever the status.
        {500, Json{{"code", "PATIENT_ALREADY_IN_QUEUE"}}, FailureKind::Server, u"PATIENT_ALREADY_IN_QUEUE"_qs,
         u"This patient is already in the queue."_qs},
        // Codes match case-sensitively.
        {404, Json{{"code", "patient_not_found"}}, FailureKind::Server, u"patient_not_found"_qs,
         u"An unexpected error occurred."_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Several rows share a status, so the body is traced as well to tell which row failed.
        SCOPED_TRACE(c.body.dump());
        const Failure f = mapTransportError(badResponse(c.status, c.body));
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.code, c.code);
        EXPECT_EQ(FailureResolver::toMessage(f, en()), c.english);
    }
}

TEST(MapTransportError, ErrorsWithoutAnswerAreNetworkOrUnexpected)
{
    // Time-outs and a failed connection count as network trouble. A bad certificate, a cancelled
    // request and an unknown error do not, so the user is not told to check the connection.
    struct Case {
        HttpErrorKind kind;
        Failure expected;
        const char* line;
    } cases[] = {
        {HttpErrorKind::ConnectionTimeout, Failure::network(), "NetworkFailure POST /auth/otp/request/ (connectionTimeout)"},
        {HttpErrorKind::SendTimeout, Failure::network(), "NetworkFailure POST /auth/otp/request/ (sendTimeout)"},
        {HttpErrorKind::ReceiveTimeout, Failure::network(), "NetworkFailure POST /auth/otp/request/ (receiveTimeout)"},
        {HttpErrorKind::ConnectionError, Failure::network(), "NetworkFailure POST /auth/otp/request/ (connectionError)"},
        {HttpErrorKind::BadCertificate, Failure::unexpected(), "UnexpectedFailure POST /auth/otp/request/ (badCertificate)"},
        {HttpErrorKind::Cancel, Failure::unexpected(), "UnexpectedFailure POST /auth/otp/request/ (cancel)"},
        {HttpErrorKind::Unknown, Failure::unexpected(), "UnexpectedFailure POST /auth/otp/request/ (unknown)"},
    };
    for (const auto& c : cases) {
        // A new capture for each row, so the comparison below also proves that one call writes
        // exactly one warning.
        test::LogCapture log(QStringLiteral("Failure"));
        EXPECT_EQ(mapTransportError(withoutAnswer(c.kind)), c.expected);
        EXPECT_EQ(log.messages(LogLevel::Warning), QStringList{QString::fromUtf8(c.line)});
    }
    EXPECT_EQ(FailureResolver::toMessage(Failure::network(), en()), u"No internet connection."_qs);
}

TEST(MapTransportError, LogsStatusCodeAndMaskedQuery)
{
    test::LogCapture log(QStringLiteral("Failure"));
    auto error = badResponse(422, Json{{"code", "INVALID_REQUEST"}}, u"/patients/?search=Ali&page=2"_qs);
    // The request has query values both in its path and here. The log line joins them with "&" and
    // masks the search text and the phone number but leaves the page readable.
    error.request.query = {{u"phone"_qs, u"+9647701234567"_qs}};
    // The returned Failure is not needed; this call is made for its log line.
    mapTransportError(error);

    HttpError noStatus = badResponse(0, Json{{"code", "QUEUE_ENTRY_NOT_FOUND"}});
    // The kind is still BadResponse, but the body is gone with the response, so its code cannot be
    // read and "unexpected" is used.
    noStatus.response.reset();
    EXPECT_EQ(mapTransportError(noStatus), (Failure{FailureKind::Server, u"unexpected"_qs}));
    // Here the response exists and has status 0, so its code is used. Both errors log status 0,
    // and just the code tells them apart.
    HttpError zero = badResponse(0, Json{{"code", "QUEUE_ENTRY_NOT_FOUND"}});
    EXPECT_EQ(mapTransportError(zero), (Failure{FailureKind::Server, u"QUEUE_ENTRY_NOT_FOUND"_qs}));

    EXPECT_EQ(log.messages(LogLevel::Warning),
              (QStringList{u"ValidationFailure GET /patients/?search=***&page=2&phone=*** \u2192 422 code=INVALID_REQUEST"_qs,
                           u"ServerFailure GET /account/ \u2192 0 code=unexpected"_qs,
                           u"ServerFailure GET /account/ \u2192 0 code=QUEUE_ENTRY_NOT_FOUND"_qs}));
}

TEST(ExtractApiCode, OnlyANonEmptyTextCodeOfAnObject)
{
    EXPECT_EQ(extractApiCode(std::nullopt), std::nullopt);
    // Wraps a body in an answer of the optional type extractApiCode takes, so the cases below
    // differ in their body alone.
    const auto answer = [](Json body) {
        HttpResponse r;
        r.status = 400;
        r.data = std::move(body);
        return HeapOptional<HttpResponse>(r);
    };
    EXPECT_EQ(extractApiCode(answer(Json{{"code", "X"}, {"detail", "d"}})), u"X"_qs);
    // Covers bodies that are no object, objects without the key, and codes that are null, empty or
    // not text. Each must give no code, which lets mapTransportError choose one by status.
    for (const Json& body : {Json(), Json("plain"), Json::array({"code"}), Json::object(), Json{{"code", nullptr}},
                             Json{{"code", ""}}, Json{{"code", Json::object()}}, Json{{"detail", "x"}}})
        EXPECT_EQ(extractApiCode(answer(body)), std::nullopt) << body.dump();
}

TEST(FailureResolver, LanguageAndKindMessages)
{
    EXPECT_EQ(FailureResolver::toMessage(Failure::noToken(), ar()), u"لم تقم بتسجيل الدخول. يرجى تسجيل الدخول مجدداً."_qs);
    EXPECT_EQ(FailureResolver::toMessage(Failure::noClinicSelected(), ar()), u"لم يتم اختيار عيادة. يرجى اختيار عيادة."_qs);
    // Same kind, different code: the message for a missing account must stay apart from the
    // general one for something not found, in Arabic too.
    EXPECT_EQ(FailureResolver::toMessage({FailureKind::Server, u"USER_NOT_FOUND"_qs}, ar()), u"الحساب غير موجود."_qs);
    EXPECT_EQ(FailureResolver::toMessage({FailureKind::Server, u"NOT_FOUND"_qs}, ar()), u"لم يُعثر على ما طلبته. ربما حُذف."_qs);

    // A code with a message of its own wins over the kind, as with PATIENT_ALREADY_IN_QUEUE under
    // Validation. A code without one, such as "whatever" under Cache, falls back to the message of
    // the kind.
    struct Case {
        Failure failure;
        QString english;
    } cases[] = {
        {Failure::invalidResponse(), u"Unexpected server response. Please try again."_qs},
        {{FailureKind::Cache, u"whatever"_qs}, u"Failed to load local data."_qs},
        {Failure::wsForbidden(), u"You don't have permission to do this."_qs},
        {Failure::logoutPartial(), u"An unexpected error occurred."_qs},
        {{FailureKind::Validation, u"PATIENT_ALREADY_IN_QUEUE"_qs}, u"This patient is already in the queue."_qs},
        {{FailureKind::Unexpected, u"MEMBER_ALREADY_EXISTS"_qs}, en().failureMemberAlreadyExists()},
        {{FailureKind::Unexpected, u"PACS_AUTH_INVALID"_qs}, u"Invalid imaging box credentials."_qs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FailureResolver::toMessage(c.failure, en()), c.english) << c.failure.code.toStdString();
}
