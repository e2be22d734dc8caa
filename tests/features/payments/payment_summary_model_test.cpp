/*
 * Feeds altered copies of one complete answer to `fromJson` and expects either an exact model or a
 * JsonFormatError. The four collected and refunded amounts may be missing or null and then count
 * as 0, while the date, the net and both counts are required. A value of the wrong type is refused
 * for either group.
 */
#include "features/payments/data/models/payment_summary_model.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

// The amounts agree with each other: 125000 + 50000 - 5000 - 0 = 170000. The cases below change
// single keys without keeping that sum, so the model must take `net` as sent.
Json full()
{
    return Json{{"date", "2026-03-10"},  {"cash_collected", 125000}, {"card_collected", 50000},
                {"cash_refunded", 5000}, {"card_refunded", 0},        {"net", 170000},
                {"entry_count", 14},     {"free_visits", 2},          {"currency", "IQD"}};
}

TEST(PaymentSummaryModelTest, ReadsTheAnswerStrictly)
{
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        // Nothing: the answer is refused.
        std::optional<PaymentSummaryModel> expected;
    };
    const PaymentSummaryModel whole{QStringLiteral("2026-03-10"), 125000, 50000, 5000, 0, 170000, 14, 2};
    // Copies `whole` before editing, so a case names only the fields that differ and cannot affect
    // another case.
    auto with = [&](auto edit) {
        PaymentSummaryModel m = whole;
        edit(m);
        return m;
    };
    const Case cases[] = {
        {"every key, an unknown one ignored", [](Json&) {}, whole},
        {"amounts missing are 0",
         [](Json& j) {
             // One refund and one collection are removed, so the default of 0 is seen on both
             // kinds of amount.
             j.erase("cash_refunded");
             j.erase("card_collected");
         },
         with([](PaymentSummaryModel& m) { m.cashRefunded = 0, m.cardCollected = 0; })},
        {"amounts null are 0",
         [](Json& j) {
             j["cash_collected"] = nullptr;
             j["card_refunded"] = nullptr;
         },
         with([](PaymentSummaryModel& m) { m.cashCollected = 0; })},
        {"negative and large values are kept",
         [](Json& j) {
             j["net"] = -5000;
             // This is 2^53 + 1, the first whole number a double cannot hold. Read through a
             // double it would come out as 9007199254740992 and the comparison would fail.
             j["cash_collected"] = 9007199254740993LL;
         },
         with([](PaymentSummaryModel& m) { m.net = -5000, m.cashCollected = 9007199254740993LL; })},
        {"no net", [](Json& j) { j.erase("net"); }, std::nullopt},
        {"net null", [](Json& j) { j["net"] = nullptr; }, std::nullopt},
        {"no date", [](Json& j) { j.erase("date"); }, std::nullopt},
        {"date a number", [](Json& j) { j["date"] = 20260310; }, std::nullopt},
        {"no entry count", [](Json& j) { j.erase("entry_count"); }, std::nullopt},
        {"free visits null", [](Json& j) { j["free_visits"] = nullptr; }, std::nullopt},
        {"a count as a real number", [](Json& j) { j["entry_count"] = 14.0; }, std::nullopt},
        {"a count as text", [](Json& j) { j["free_visits"] = "2"; }, std::nullopt},
        {"an amount as text", [](Json& j) { j["cash_collected"] = "125000"; }, std::nullopt},
        {"an amount as a real number", [](Json& j) { j["card_refunded"] = 0.5; }, std::nullopt},
        {"an amount as a boolean", [](Json& j) { j["cash_refunded"] = false; }, std::nullopt},
    };
    for (const Case& c : cases) {
        // Built anew each time, because `change` edits the object in place.
        Json j = full();
        c.change(j);
        if (c.expected)
            EXPECT_EQ(PaymentSummaryModel::fromJson(j), *c.expected) << c.name;
        else
            EXPECT_THROW(PaymentSummaryModel::fromJson(j), JsonFormatError) << c.name;
    }
    // The last entry is a JSON null. All three must end in the same exception type as a bad field,
    // so a caller has one kind to catch.
    for (const Json& notAnObject : {Json::array(), Json("summary"), Json()})
        EXPECT_THROW(PaymentSummaryModel::fromJson(notAnObject), JsonFormatError) << notAnObject.dump();
}

} // namespace
