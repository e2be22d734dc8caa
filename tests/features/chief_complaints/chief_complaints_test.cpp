/*
 * Checks the chief complaints of a clinic: how they are loaded and read, how the cubit filters
 * them by typed text, and how the suggestions view follows the cubit. A load asks the service, and
 * filtering then works on the list already held without another request. The view draws whatever
 * state the cubit is in, offers a retry after a failure and passes the name of a pressed
 * suggestion to its callback. The widget test therefore drives the cubit and watches the view.
 */
#include "clinical_lists_fixture.h"

#include "features/chief_complaints/presentation/entry/chief_complaint_suggestions.h"
#include "../clinical/clinical_looks.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "support/task_runner.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

namespace orv {
namespace {

using test::ClinicalListsTest;

const char* const complaintsPath = "/11/chief-complaints/";

// Gives an empty list for any state but Loaded, so an empty result alone does not tell "no match"
// from "not loaded".
QStringList englishNames(const ChiefComplaintsState& state)
{
    QStringList out;
    if (const auto* loaded = std::get_if<ChiefComplaintsLoaded>(&state)) {
        for (const auto& c : loaded->complaints)
            out << c.nameEn;
    }
    return out;
}

TEST_F(ClinicalListsTest, ComplaintsAreAskedOnEveryLoadAndFilteredInOrder)
{
    auto cubit = complaintsCubit();
    test::await(cubit->load());
    EXPECT_EQ(englishNames(cubit->state()).size(), 8);
    test::await(cubit->load());
    // Two loads make two requests: unlike the catalogue lists, complaints are not kept between
    // loads.
    EXPECT_EQ(requestsTo(complaintsPath), 2);

    // The typed text is trimmed, matched without regard to case and looked for anywhere in the
    // English or the Arabic name. "  PAIN " becomes "pain" and finds two entries, and "th" is
    // found inside "throat" and "breath". Each row filters the full list, not the rest left by the
    // row before, or "th" would find nothing after "  PAIN ".
    const std::pair<const char*, const char*> cases[] = {
        {"", "Fever|Cough|Headache|Abdominal pain|Sore throat|Shortness of breath|Back pain|Follow-up visit"},
        {"  PAIN ", "Abdominal pain|Back pain"},
        {"th", "Sore throat|Shortness of breath"},
        {"ألم", "Abdominal pain|Back pain"},
        {"سعال", "Cough"},
        {"follow", "Follow-up visit"},
        {"xyz", ""},
    };
    for (const auto& [typed, expected] : cases) {
        cubit->filter(QString::fromUtf8(typed));
        EXPECT_EQ(englishNames(cubit->state()).join(u'|'), QString::fromUtf8(expected)) << typed;
    }
    EXPECT_EQ(cubit->query(), QStringLiteral("xyz"));
    // The count is still the two from the loads above, so none of the filters asked the service.
    EXPECT_EQ(requestsTo(complaintsPath), 2);
}

TEST_F(ClinicalListsTest, TypingWhileLoadingFiltersByTheLatestText)
{
    auto cubit = complaintsCubit();
    auto load = cubit->load();
    // Text typed during a load is remembered without leaving the Loading state. Only the last
    // text, "fev", is applied when the list arrives.
    cubit->filter(QStringLiteral("F"));
    cubit->filter(QStringLiteral("fev"));
    EXPECT_TRUE(std::holds_alternative<ChiefComplaintsLoading>(cubit->state()));
    test::await(std::move(load));
    EXPECT_EQ(englishNames(cubit->state()), QStringList{QStringLiteral("Fever")});
}

TEST_F(ClinicalListsTest, ComplaintAnswersOfTheWrongShape)
{
    // The flag says whether the body is accepted. One bad element refuses the whole list, while
    // null or missing names are read as empty strings, so even an empty object counts as a
    // complaint.
    const std::pair<Json, bool> cases[] = {
        {Json{{"name_en", "Fever"}}, false},
        {Json::array({Json{{"name_en", 3}}}), false},
        {Json::array({Json::array()}), false},
        {Json::array({Json{{"name_en", nullptr}, {"name_ar", "حمى"}}, Json::object()}), true},
    };
    for (const auto& [body, ok] : cases) {
        net.service.script(QStringLiteral("GET"), QString::fromLatin1(complaintsPath), {.status = 200, .body = body});
        const auto result = test::await(complaints->getChiefComplaints());
        EXPECT_EQ(result.has_value(), ok) << body.dump();
        if (!ok)
            EXPECT_EQ(result.error(), Failure::invalidResponse());
        else
            EXPECT_EQ(*result, (QList<ChiefComplaint>{{QString(), QStringLiteral("حمى")}, {}}));
    }
}

TEST_F(ClinicalListsTest, SuggestionsShowTheStatesAndHandOverTheShownName)
{
    (void)net.preferences->clear();
    auto cubit = complaintsCubit();
    QStringList picked;
    ChiefComplaintSuggestions view(*cubit, [&picked](const QString& name) { picked << name; });
    view.setLocale(QLocale(QLocale::Arabic));
    view.show();
    // No load has been asked for yet, and the view already shows its spinner.
    EXPECT_TRUE(view.findChild<Qv2Spinner*>());

    test::await(cubit->load());
    // The preferences were cleared, so there is no clinic to ask for: the load fails without
    // sending a request and the view offers its retry button.
    EXPECT_EQ(requestsTo(complaintsPath), 0);
    ASSERT_NE(view.retryButton(), nullptr);
    EXPECT_TRUE(view.findChild<QLabel*>()->text().contains(QStringLiteral("تعذّر تحميل الاقتراحات")));

    // Retry after a clinic is chosen loads the clinic's list.
    ClinicSelection clinic;
    // The same id as in `complaintsPath`, where the retry's request has to go.
    clinic.id = 11;
    (void)net.preferences->saveClinic(clinic);
    QTest::mouseClick(static_cast<QAbstractButton*>(view.retryButton()), Qt::LeftButton);
    // The real exchange needs the event loop; nothing here waits on time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::holds_alternative<ChiefComplaintsLoaded>(cubit->state()); }));
    ASSERT_EQ(view.shownNames().size(), 8);
    // Arabic names in an Arabic window, the English one where none is set.
    EXPECT_EQ(view.shownNames().first(), QStringLiteral("حمى"));
    EXPECT_EQ(view.shownNames().last(), QStringLiteral("Follow-up visit"));

    cubit->filter(QStringLiteral("صداع"));
    ASSERT_EQ(view.shownNames(), QStringList{QStringLiteral("صداع")});
    // One suggestion is left after the filter, so the first button found is that one. The callback
    // must get the Arabic name, as shown, and not the English one.
    QTest::mouseClick(view.findChild<QAbstractButton*>(), Qt::LeftButton);
    EXPECT_EQ(picked, QStringList{QStringLiteral("صداع")});

    cubit->filter(QStringLiteral("nothing like it"));
    // With nothing to suggest the whole view hides. Clearing the text brings it back with all
    // eight names, as the full list is still held.
    EXPECT_TRUE(view.isHidden());
    cubit->filter(QString());
    EXPECT_FALSE(view.isHidden());
    EXPECT_EQ(view.shownNames().size(), 8);
}

TEST_F(ClinicalListsTest, SuggestionsInFourLooks)
{
    // One cubit for each state to be drawn: the first is never loaded, the others are loaded
    // below.
    auto loading = complaintsCubit();
    auto failed = complaintsCubit();
    auto filled = complaintsCubit();
    test::await(filled->load());
    // Scripted only after `filled` has its list, so that the 500 is met by the load of `failed`.
    net.service.script(QStringLiteral("GET"), QString::fromLatin1(complaintsPath), {.status = 500, .body = Json::object()});
    test::await(failed->load());
    for (const auto& look : test::looks) {
        test::checkLook(QStringLiteral("complaint-suggestions"), look, 420, [&](QWidget*, QVBoxLayout* col) {
            // Each look gets new views, while the three cubits outside the loop keep their states
            // for all of them.
            col->addWidget(new ChiefComplaintSuggestions(*loading, {}));
            col->addWidget(new ChiefComplaintSuggestions(*failed, {}));
            col->addWidget(new ChiefComplaintSuggestions(*filled, {}));
        });
    }
}

} // namespace
} // namespace orv
