/*
 * Checks how the account bloc turns fetches into states and analytics calls. A FetchAccount event
 * goes through the use case to a scripted repository, whose answers come at once or after a delay
 * in virtual time. The fixture logs the index of each emitted state, so a test can check the
 * sequence as well as the final state.
 */
#include "features/account/presentation/entry/account_bloc.h"

#include "features/account/account_fakes.h"
#include "support/recording_analytics.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;

// Members are built in the order declared: the repository needs time, and the bloc needs the
// repository and the analytics. The connection is made in the constructor body, when states exists
// too.
class AccountBlocTest : public ::testing::Test {
protected:
    AccountBlocTest()
    {
        // The index is the position in the state variant; in the expected lists below 1 is
        // loading, 2 loaded and 3 error.
        QObject::connect(&bloc, &StateHolderBase::stateChanged, [this] { states << bloc.state().index(); });
    }

    test::VirtualTime time;
    std::shared_ptr<test::ScriptedAccountRepository> repo = std::make_shared<test::ScriptedAccountRepository>(time);
    std::shared_ptr<test::RecordingAnalytics> analytics = std::make_shared<test::RecordingAnalytics>();
    AccountBloc bloc{std::make_shared<GetAccountUseCase>(repo), analytics};
    QList<std::size_t> states;
};

TEST_F(AccountBlocTest, ALoadIdentifiesTheUserWithTheClinicCountAlsoWhenZero)
{
    EXPECT_TRUE(std::holds_alternative<AccountInitial>(bloc.state()));
    // Answers without a delay finish inside add, so each fetch is complete before the next begins
    // and no time has to be advanced.
    repo->answers.push_back({test::account({})});
    repo->answers.push_back({test::account({test::clinic(1), test::clinic(2)})});
    bloc.add(FetchAccount{});
    bloc.add(FetchAccount{});
    EXPECT_EQ(analytics->calls, (QStringList{QStringLiteral(R"(identify 101 {"clinic_count":0})"),
                                             QStringLiteral(R"(identify 101 {"clinic_count":2})")}));
    const auto* loaded = std::get_if<AccountLoaded>(&bloc.state());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->account.clinics.size(), 2);
}

TEST_F(AccountBlocTest, AFailedLoadIsAnErrorAndIdentifiesNobody)
{
    repo->answers.push_back({fail(Failure::network())});
    bloc.add(FetchAccount{});
    const auto* error = std::get_if<AccountError>(&bloc.state());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->failure, Failure::network());
    EXPECT_TRUE(analytics->calls.isEmpty());
}

TEST_F(AccountBlocTest, OverlappingFetchesKeepTheAnswerThatArrivesLast)
{
    // The first fetch takes the 300 ms answer and the second the 100 ms one, so they finish in
    // reverse order: the error at 100 ms, then the account at 300 ms, which replaces it.
    repo->answers.push_back({test::account({test::clinic(1)}), 300ms});
    repo->answers.push_back({fail(Failure::network()), 100ms});
    bloc.add(FetchAccount{});
    bloc.add(FetchAccount{});
    // Loading is one value: the second fetch does not emit it again.
    EXPECT_EQ(states, QList<std::size_t>{1});
    time.advance(100ms);
    EXPECT_TRUE(std::holds_alternative<AccountError>(bloc.state()));
    time.advance(200ms);
    EXPECT_TRUE(std::holds_alternative<AccountLoaded>(bloc.state()));
    EXPECT_EQ(states, (QList<std::size_t>{1, 3, 2}));
}

} // namespace
} // namespace orv
