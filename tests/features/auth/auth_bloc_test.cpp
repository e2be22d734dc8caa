/*
 * Events are given to an AuthBloc built on a scripted repository, recording analytics and virtual
 * time, and the states it reports are compared in order. The fixture's listener notes the kind of
 * each state and keeps the last one whole, so a test checks the sequence first and then the
 * payload. Results are queued on the repository before the event that uses them. A state sequence
 * is complete when add() returns, but the end of a session waits for time.flush().
 */
#include "features/auth/presentation/entry/auth_bloc.h"

#include "core/services/auth_status_notifier.h"

#include "support/recording_analytics.h"
#include "features/auth/auth_fakes.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;

QString kindOf(const AuthState& s)
{
    // index() picks the name, so this list must follow the order of the alternatives in AuthState.
    // Adding or moving one there means changing it here; an index past the eighth name would read
    // outside the array.
    static const char* names[] = {"AuthInitial", "OtpSending",  "OtpSent",     "OtpSendFailure",
                                  "AuthLoading", "AuthSuccess", "AuthFailure", "LogoutWarning"};
    return QString::fromLatin1(names[s.value.index()]);
}

class AuthBlocTest : public ::testing::Test {
protected:
    AuthBlocTest()
    {
        // Connected after the bloc is built, so its starting state is not in the list; the first
        // entry comes from the first event.
        QObject::connect(&bloc, &StateHolderBase::stateChanged, [this] {
            states << kindOf(bloc.state());
            last = bloc.state();
        });
    }

    test::VirtualTime time;
    std::shared_ptr<test::ScriptedAuthRepository> repo = std::make_shared<test::ScriptedAuthRepository>(time);
    std::shared_ptr<AuthStatusNotifier> status = std::make_shared<AuthStatusNotifier>();
    std::shared_ptr<test::RecordingAnalytics> analytics = std::make_shared<test::RecordingAnalytics>();
    AuthBloc bloc{std::make_shared<RequestLoginOtpUseCase>(repo), std::make_shared<VerifyLoginOtpUseCase>(repo),
                  std::make_shared<LogoutUseCase>(repo), status, analytics, time};
    QStringList states;
    AuthState last;
};

TEST_F(AuthBlocTest, CodeRequestFailuresStartTheCooldownOnlyWhenTheServiceRefused)
{
    struct Case {
        Failure failure;
        bool cooldown;
    };
    // After a network or unexpected failure the user may try again at once. An answer from the
    // service starts the cooldown, even one that cannot be read.
    const Case cases[] = {
        {Failure::network(), false},
        {Failure::unexpected(), false},
        {Failure{FailureKind::Server, QStringLiteral("RATE_LIMITED")}, true},
        {Failure::invalidResponse(), true},
    };
    for (const Case& c : cases) {
        repo->requestResults = {fail(c.failure)};
        states.clear();
        bloc.add(LoginOtpRequested{QStringLiteral("+9647701234567")});
        EXPECT_EQ(states, (QStringList{QStringLiteral("OtpSending"), QStringLiteral("OtpSendFailure")}));
        const auto* f = last.as<OtpSendFailure>();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->failure, c.failure);
        EXPECT_EQ(f->startsCooldown, c.cooldown) << f->failure.code.toStdString();
    }
}

TEST_F(AuthBlocTest, EveryStateReachesListenersEvenWhenOfTheSameKind)
{
    bloc.add(LoginOtpRequested{QStringLiteral(" +9647701234567 ")});
    bloc.add(LoginOtpRequested{QStringLiteral("+9647701234567")});
    EXPECT_EQ(states, (QStringList{QStringLiteral("OtpSending"), QStringLiteral("OtpSent"),
                                   QStringLiteral("OtpSending"), QStringLiteral("OtpSent")}));
    // The first event had blanks around the number; they are gone before the repository is called.
    EXPECT_EQ(repo->calls.first(), QStringLiteral("request +9647701234567"));
}

TEST_F(AuthBlocTest, VerificationRecordsTheSignInOnlyOnSuccess)
{
    repo->verifyResults = {fail(Failure{FailureKind::Validation, QStringLiteral("INVALID_OTP")}), Result<void>{}};
    bloc.add(LoginOtpVerified{QStringLiteral("+9647701234567"), QStringLiteral("١٢٣٤٥٦ ")});
    ASSERT_NE(last.as<AuthFailure>(), nullptr);
    EXPECT_EQ(last.as<AuthFailure>()->failure.code, QStringLiteral("INVALID_OTP"));
    EXPECT_TRUE(analytics->calls.isEmpty());

    bloc.add(LoginOtpVerified{QStringLiteral("+9647701234567"), QStringLiteral("123456")});
    EXPECT_EQ(states, (QStringList{QStringLiteral("AuthLoading"), QStringLiteral("AuthFailure"),
                                   QStringLiteral("AuthLoading"), QStringLiteral("AuthSuccess")}));
    // The first code was typed in Arabic-Indic digits with a trailing blank, yet reaches the
    // repository as 123456.
    EXPECT_EQ(repo->calls.first(), QStringLiteral("verify 123456 +9647701234567"));
    EXPECT_EQ(analytics->calls, QStringList{QStringLiteral("capture login_succeeded {}")});
}

TEST_F(AuthBlocTest, SignOutWarnsAfterAPartialCleanUpAndEndsTheSessionOnTheNextTurn)
{
    status->setAuthenticated();
    repo->logoutResults = {fail(Failure::logoutPartial()), Result<void>{}};
    bloc.add(LogoutRequested{});
    EXPECT_EQ(states, (QStringList{QStringLiteral("AuthInitial"), QStringLiteral("LogoutWarning")}));
    EXPECT_TRUE(status->isAuthenticated());
    // Until this turn the session still counts as signed in, so the warning reaches listeners
    // before the session ends.
    time.flush();
    EXPECT_FALSE(status->isAuthenticated());

    states.clear();
    bloc.add(LogoutRequested{});
    time.flush();
    EXPECT_EQ(states, QStringList{QStringLiteral("AuthInitial")});
}

TEST_F(AuthBlocTest, ASignOutStillEndsTheSessionWhenTheScreenClosedMeanwhile)
{
    status->setAuthenticated();
    bloc.add(LogoutRequested{});
    // Closing falls between the event and the queued end of the session, so that step must not
    // depend on the bloc being open.
    bloc.close();
    time.flush();
    EXPECT_FALSE(status->isAuthenticated());
}

} // namespace
} // namespace orv
