// The allergy and chronic-disease strip with its stored collapsed groups,
// the unsent pill and the tray of refused readings, offscreen over a
// scriptable engine and a real preferences file.
#include "support/discard_question.h"
#include "clinical_entry_fixture.h"
#include "clinical_looks.h"

#include "core/logging/logger.h"
#include "core/theme/motion.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/text_button.h"
#include "features/clinical/presentation/entry/clinical_flags_block.h"
#include "features/clinical/presentation/entry/clinical_flags_strip.h"
#include "features/clinical/presentation/entry/clinical_unsent.h"
#include "features/clinical/presentation/widgets/clinical_display_bits.h"
#include "support/scoped_time_zone.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

namespace orv {
namespace {

using clinical::ComponentView;
using clinical::RejectedEntryView;
using clinical::StageView;
using test::collected;
using test::componentView;
using test::stageView;

// The patient whose stages the fixture's engine emits; a test that needs a second patient's page
// uses this number plus one.
constexpr qint64 kClinicalFlagsUnsentPatient = 41;
// These ids do double duty: they name components in the emitted stages and are also the entries of
// the stored collapsed list, so the expectations on the stored text depend on their exact
// spelling.
const QString kAllergies = QStringLiteral("allergies_v1");
const QString kChronic = QStringLiteral("chronic_diseases_v1");

// Without a value the component stays as componentView() makes it; with one it goes through
// collected(). The satisfied and readable marks are written last, so the arguments win over
// whatever either helper set. That lets a case pair a recorded value with satisfied=false.
ComponentView flag(const QString& id, std::optional<Json> value, bool satisfied = false, bool readable = true)
{
    ComponentView c = value ? collected(componentView(id), *value) : componentView(id);
    c.satisfied = satisfied;
    c.readable = readable;
    return c;
}

// The centre is read at the moment of the call, so the widget must already have its laid-out size.
// Tests that put a block in the window's layout run processEvents() before they click one of its
// headers.
void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

class ClinicalFlagsTest : public test::ClinicalEntryFixture {
protected:
    void SetUp() override
    {
        // With motion off, a test can read visibility and the collapsed state straight after a
        // click instead of waiting for a transition. The switch is static and so outlives the
        // test, which is why TearDown turns it on again.
        Motion::setEnabled(false);
        window = std::make_unique<QWidget>();
        window->resize(420, 600);
        column = new QVBoxLayout(window.get());
        window->show();
    }
    void TearDown() override
    {
        // Deleting the window also deletes the widgets that tests created with new and parented to
        // it, and the layout behind the column pointer. It happens while the base fixture's
        // members still exist, so widgets that follow the engine go first.
        window.reset();
        Motion::setEnabled(true);
    }

    // Builds a block whose builder hands the strip back unwrapped and counts the call, so
    // builderCalls tells how often the block asked for a strip. The window owns the block, and the
    // events processed at the end let the layout place it before the caller goes on.
    ClinicalFlagsBlock* block()
    {
        auto* b = new ClinicalFlagsBlock(kClinicalFlagsUnsentPatient, [this](QWidget*, ClinicalFlagsStrip* strip) -> QWidget* {
            ++builderCalls;
            return strip;
        }, std::nullopt, window.get());
        column->addWidget(b);
        b->show();
        QApplication::processEvents();
        return b;
    }

    // Parent of the widgets under test. Strips and pills declared on the stack are also its
    // children; they are destroyed when their scope ends, before TearDown, and so take themselves
    // off the window before it is deleted.
    std::unique_ptr<QWidget> window;
    QVBoxLayout* column = nullptr;
    int builderCalls = 0;
};

TEST_F(ClinicalFlagsTest, TheStripShowsEachFlagInOrderWithItsItemsOrWhyThereAreNone)
{
    // What one group should show. The empty text stands in for missing chips, so each row fills at
    // most one of the two; an omitted one compares equal to an empty string, because QString
    // treats null and empty as equal.
    struct Group {
        QString id;
        QStringList chips;
        QString empty;
    };
    struct Case {
        const char* name;
        QList<StageView> stages;
        QList<Group> groups;
    };
    // Mixes what a list may hold: padded text, an empty string, a plain entry and a number. Only
    // two chips are expected, \"Penicillin\" with its spaces trimmed and \"Latex\"; the empty
    // string and the 7 are dropped.
    const Json items{{"items", {"  Penicillin ", "", "Latex", 7}}};
    // Has entries but none with text, so it yields no chips. The wording then depends on the
    // satisfied mark: \"None reported\" when it is set, \"Nothing recorded yet\" when it is not.
    const Json blanks{{"items", {" ", ""}}};
    const Case cases[] = {
        {"neither flag", {stageView(QStringLiteral("vitals"), {componentView(QStringLiteral("weight_v1"))})}, {}},
        {"only chronic diseases",
         {stageView(QStringLiteral("history"), {flag(kChronic, Json{{"items", {"Asthma"}}})})},
         {{kChronic, {QStringLiteral("Asthma")}, {}}}},
        {"chronic listed first still comes after allergies, twice when in two stages",
         {stageView(QStringLiteral("history"), {flag(kChronic, std::nullopt), flag(kAllergies, items)}),
          stageView(QStringLiteral("review"), {flag(kAllergies, items)})},
         {{kAllergies, {QStringLiteral("Penicillin"), QStringLiteral("Latex")}, {}},
          {kAllergies, {QStringLiteral("Penicillin"), QStringLiteral("Latex")}, {}},
          {kChronic, {}, QStringLiteral("Nothing recorded yet")}}},
        {"blank items, satisfied or not",
         {stageView(QStringLiteral("history"), {flag(kAllergies, blanks, true), flag(kChronic, blanks)})},
         {{kAllergies, {}, QStringLiteral("None reported")}, {kChronic, {}, QStringLiteral("Nothing recorded yet")}}},
        {"a value that holds no list",
         {stageView(QStringLiteral("history"), {flag(kAllergies, Json{{"items", "Penicillin"}}, true)})},
         {{kAllergies, {}, QStringLiteral("None reported")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built afresh for each case and destroyed at the end of the round. The groups are sorted
        // by flag and not by position: chronic then allergies in one stage, and allergies in the
        // next, come out as allergies, allergies, chronic.
        ClinicalFlagsStrip strip(c.stages, {}, {}, ClinicalFlagsStrip::kDefaultSpacing, window.get());
        strip.show();
        // Must be an assertion that stops the test, since the loop below indexes the strip's
        // groups by the expected count.
        ASSERT_EQ(strip.groups().size(), c.groups.size());
        if (c.groups.isEmpty()) {
            // A strip without flags has to take no room at all, even though it was shown.
            EXPECT_EQ(strip.size(), QSize(0, 0));
        }
        for (int i = 0; i < c.groups.size(); ++i) {
            const auto* g = strip.groups()[i];
            EXPECT_EQ(g->flag().componentId, c.groups[i].id);
            EXPECT_EQ(g->chipTexts(), c.groups[i].chips);
            EXPECT_EQ(g->emptyText(), c.groups[i].empty);
            EXPECT_FALSE(g->collapsed());
        }
    }
}

TEST_F(ClinicalFlagsTest, GroupsTakeTheirTonesUpperCasedLabelsAndTheRedactedValue)
{
    const StageView history = stageView(QStringLiteral("history"),
                                        {flag(kAllergies, Json{{"items", {"Latex"}}}), flag(kChronic, std::nullopt, false, false)});
    // The second argument is the set of collapsed ids, so the chronic group starts folded while
    // the allergies group starts open.
    ClinicalFlagsStrip strip({history}, {kChronic}, {}, ClinicalFlagsStrip::kDefaultSpacing, window.get());
    strip.show();
    ASSERT_EQ(strip.groups().size(), 2);
    const Qv2Palette pal = Qv2Palette::of(&strip);
    auto* allergies = strip.groups()[0];
    auto* chronic = strip.groups()[1];
    EXPECT_EQ(allergies->dotColor(), pal.pillRed().fg);
    EXPECT_EQ(chronic->dotColor(), pal.pillAmber().fg);
    EXPECT_EQ(allergies->title(), allergies->flag().labelEn.toUpper());
    // The tooltip names what a click will do, not the present state: an open group offers
    // \"Hide\", a folded one \"Show\".
    EXPECT_EQ(allergies->header()->toolTip(), QStringLiteral("Hide"));
    EXPECT_EQ(chronic->header()->toolTip(), QStringLiteral("Show"));
    EXPECT_FALSE(chronic->body()->isVisible()) << "stored as collapsed";
    // findChild() searches the object tree whether or not a widget is visible, so the redacted
    // value is found although its body is folded. The flag was built with readable=false and has
    // no value.
    EXPECT_NE(chronic->body()->findChild<ClinicalRedactedValue*>(), nullptr);

    click(chronic->header());
    EXPECT_TRUE(chronic->body()->isVisible()) << "an unreadable flag folds like the others";
    EXPECT_EQ(chronic->header()->toolTip(), QStringLiteral("Hide"));

    // The same group pointers are read after the switch, so the strip has to retitle its groups in
    // place; replacing them here would leave both pointers dangling. The Arabic title is the label
    // unchanged, while the English one is upper-cased.
    strip.setLocale(QLocale(QLocale::Arabic));
    EXPECT_EQ(allergies->title(), allergies->flag().labelAr);
    EXPECT_EQ(allergies->header()->toolTip(), QStringLiteral("إخفاء"));
}

TEST_F(ClinicalFlagsTest, ToggledGroupsAreStoredAndTheNextPatientStartsFromThem)
{
    // Splitting this text at its commas gives three empty parts and one id that matches neither
    // flag. The empty parts must be ignored, but the unknown id must survive later writes, as the
    // expectations after the clicks show.
    store->setString(QStringLiteral("collapsedClinicalFlags"), QStringLiteral(",legacy_v1,,"));
    reopenPreferences();
    data->emitStages(7, kClinicalFlagsUnsentPatient, {});
    auto* first = block();
    EXPECT_EQ(builderCalls, 0) << "no flag component yet";
    data->emitStages(7, kClinicalFlagsUnsentPatient, {stageView(QStringLiteral("history"), {flag(kAllergies, std::nullopt), flag(kChronic, std::nullopt)})});
    // Both flags arrive in one emission and lead to a single build.
    ASSERT_EQ(builderCalls, 1);
    ASSERT_NE(first->strip(), nullptr);
    // These pointers are good only until the record changes, because the block then builds a new
    // strip. After the next emission the test therefore asks first->strip() for its groups again.
    auto groups = first->strip()->groups();
    ASSERT_EQ(groups.size(), 2);
    EXPECT_FALSE(groups[0]->collapsed()) << "unknown and empty parts collapse nothing";
    QApplication::processEvents();

    click(groups[0]->header());
    // Reopened so that the set is read from what the click stored. It holds the newly folded group
    // together with the unknown id that was there before.
    reopenPreferences();
    EXPECT_EQ(preferences->getCollapsedClinicalFlags(), (QSet<QString>{kAllergies, QStringLiteral("legacy_v1")}));
    click(groups[1]->header());
    // The set itself has no dependable order, so the stored text is expected in alphabetical
    // order: allergies, chronic diseases, legacy. Comparing the raw string also shows that the
    // stray commas are gone.
    EXPECT_EQ(store->getString(QStringLiteral("collapsedClinicalFlags")),
              QStringLiteral("allergies_v1,chronic_diseases_v1,legacy_v1"));

    // A change of the record builds the strip again with the kept set.
    data->emitStages(7, kClinicalFlagsUnsentPatient, {stageView(QStringLiteral("history"), {flag(kAllergies, Json{{"items", {"Latex"}}})})});
    ASSERT_NE(first->strip(), nullptr);
    EXPECT_TRUE(first->strip()->groups()[0]->collapsed());

    // Another patient's page.
    data->emitStages(7, kClinicalFlagsUnsentPatient + 1, {});
    // No builder is given here, and a strip is still expected once a flag arrives, so the builder
    // is optional. The chronic group starts folded because of the second click on the first
    // patient's page.
    auto* other = new ClinicalFlagsBlock(kClinicalFlagsUnsentPatient + 1, {}, std::nullopt, window.get());
    column->addWidget(other);
    data->emitStages(7, kClinicalFlagsUnsentPatient + 1, {stageView(QStringLiteral("history"), {flag(kChronic, std::nullopt)})});
    ASSERT_NE(other->strip(), nullptr);
    EXPECT_TRUE(other->strip()->groups()[0]->collapsed());
}

TEST_F(ClinicalFlagsTest, WithoutPreferencesNothingIsCollapsedAndTogglingStillWorks)
{
    // The store does name the allergies group as collapsed. If the block reached it in spite of
    // the missing registration, the group would start folded and the first expectation on it would
    // fail.
    store->setString(QStringLiteral("collapsedClinicalFlags"), kAllergies);
    preferencesRegistered = false;
    auto* b = block();
    data->emitStages(7, kClinicalFlagsUnsentPatient, {stageView(QStringLiteral("history"), {flag(kAllergies, std::nullopt)})});
    ASSERT_NE(b->strip(), nullptr);
    EXPECT_FALSE(b->strip()->groups()[0]->collapsed());
    QApplication::processEvents();
    click(b->strip()->groups()[0]->header());
    EXPECT_TRUE(b->strip()->groups()[0]->collapsed());
    // Without preferences the block still keeps the toggled ids itself.
    EXPECT_EQ(b->collapsed(), QSet<QString>{kAllergies});
}

// ---- Unsent readings

RejectedEntryView refused(QString key, QString componentId, std::optional<QString> code, QString detail,
                          bool canWrite = true)
{
    // Makes a refused reading that differs only in what the caller passes; value and time are the
    // same for all. Only weight_v1 gets real labels, and any other id serves as its own label,
    // which is how the tray test recognises an unknown component.
    RejectedEntryView e;
    e.idempotencyKey = std::move(key);
    e.componentId = componentId;
    e.labelEn = componentId == QLatin1String("weight_v1") ? QStringLiteral("Weight") : componentId;
    e.labelAr = componentId == QLatin1String("weight_v1") ? QStringLiteral("الوزن") : componentId;
    e.value = Json{{"kg", 70.5}};
    // Late in the UTC evening on purpose: 21:05 on 1 June is 00:05 on 2 June at UTC+3, so a time
    // shown without conversion would differ in the day as well as the hour.
    e.recordedAt = QDateTime(QDate(2026, 6, 1), QTime(21, 5), Qt::UTC);
    e.detail = std::move(detail);
    e.code = std::move(code);
    e.canWrite = canWrite;
    return e;
}

TEST(ClinicalRejectionMessage, TheCodeDecidesThenTheDetailThenTheFallback)
{
    struct Case {
        std::optional<QString> code;
        QString detail;
        QString en;
    };
    // A known code wins even when a detail is present. An empty code counts as none, so the
    // trimmed detail is used. A detail of spaces only counts as missing, and an unknown code with
    // no detail also ends at the general message.
    const Case cases[] = {
        {QStringLiteral("PERMISSION_DENIED"), QStringLiteral("ignored"),
         QStringLiteral("You don't have permission to do this. A clinic manager can grant it.")},
        {QStringLiteral(""), QStringLiteral("  Value out of range \n"), QStringLiteral("Value out of range")},
        {std::nullopt, QStringLiteral("Too heavy"), QStringLiteral("Too heavy")},
        {std::nullopt, QStringLiteral("   "), QStringLiteral("An unexpected error occurred.")},
        {QStringLiteral("SOMETHING_NEW"), QString(), QStringLiteral("An unexpected error occurred.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clinicalRejectionMessage(QLocale(QLocale::English), c.code, c.detail), c.en) << c.detail.toStdString();
    EXPECT_EQ(clinicalRejectionMessage(QLocale(QLocale::Arabic), std::nullopt, QString()), QStringLiteral("حدث خطأ غير متوقع."));
}

class ClinicalUnsentTest : public ClinicalFlagsTest {};

TEST_F(ClinicalUnsentTest, ThePillCountsInTheLanguagesFormsAndHidesAtZero)
{
    struct Case {
        int count;
        bool arabic;
        QString text;
    };
    // Arabic has two forms here: one value is written without a digit, while 2 and 11 share the
    // same noun after localized digits. Every Arabic text is wrapped in left-to-right marks. The
    // 9999 row fixes that no thousands separator appears.
    const Case cases[] = {
        {0, false, QString()},
        {1, false, QStringLiteral("1 unsent")},
        {2, false, QStringLiteral("2 unsent")},
        {9999, false, QStringLiteral("9999 unsent")},
        {1, true, QStringLiteral("\u200eقيمة غير مُرسَلة\u200e")},
        {2, true, QStringLiteral("\u200e٢ قيم غير مُرسَلة\u200e")},
        {11, true, QStringLiteral("\u200e١١ قيم غير مُرسَلة\u200e")},
    };
    // One pill lives through all the cases, so each round also tests the change from the previous
    // count and language. No events are processed between a change and its check, so the pill has
    // to follow the engine at once.
    ClinicalUnsentIndicator pill(data, 7, window.get());
    pill.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        pill.setLocale(QLocale(c.arabic ? QLocale::Arabic : QLocale::English));
        data->setPendingCount(c.count);
        EXPECT_EQ(pill.text(), c.text);
        EXPECT_EQ(pill.sizeHint().isEmpty(), c.count == 0);
    }
    data->setPendingCount(3);
    // Waiting readings alone do not start the spinner; it appears only once the engine reports
    // that it is sending.
    EXPECT_FALSE(pill.showsSpinner());
    data->setSending(true);
    EXPECT_TRUE(pill.showsSpinner());
}

// The pill is the only way to the refused readings: it stays, red, while
// the clinic has any, and counts them once nothing else waits.
TEST_F(ClinicalUnsentTest, ThePillStaysInTheRefusedToneWhileRefusedReadingsRemain)
{
    struct Case {
        int pending;
        int refusedHere;
        int refusedElsewhere;
        bool arabic;
        QString text;
        bool red;
    };
    // Refusals under another id than the pill's own 7 leave it hidden. When both kinds exist, as
    // with 2 waiting and 1 refused, the text counts the waiting ones and only the tone tells of
    // the refusal.
    const Case cases[] = {
        {0, 0, 2, false, QString(), false},
        {0, 1, 0, false, QStringLiteral("1 refused"), true},
        {0, 3, 0, false, QStringLiteral("3 refused"), true},
        {0, 2, 0, true, QStringLiteral("٢ قيم مرفوضة"), true},
        {2, 1, 0, false, QStringLiteral("2 unsent"), true},
        {2, 0, 0, false, QStringLiteral("2 unsent"), false},
    };
    ClinicalUnsentIndicator pill(data, 7, window.get());
    pill.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        pill.setLocale(QLocale(c.arabic ? QLocale::Arabic : QLocale::English));
        QList<RejectedEntryView> here, elsewhere;
        for (int i = 0; i < c.refusedHere; ++i)
            here << refused(QStringLiteral("h") + QString::number(i), QStringLiteral("weight_v1"), std::nullopt, QString());
        for (int i = 0; i < c.refusedElsewhere; ++i)
            elsewhere << refused(QStringLiteral("e") + QString::number(i), QStringLiteral("weight_v1"), std::nullopt, QString());
        // Both lists are set in every round, even when empty, because each call replaces the
        // earlier list. Without that, the last case would still carry the refusal of the one
        // before and stay red.
        data->setRejected(7, here);
        data->setRejected(9, elsewhere);
        data->setPendingCount(c.pending);
        // The direction marks are removed because this test is about wording and tone; the
        // counting test above compares them exactly.
        EXPECT_EQ(pill.text().remove(QChar(0x200E)), c.text);
        EXPECT_EQ(pill.shown(), !c.text.isEmpty());
        EXPECT_EQ(pill.sizeHint().isEmpty(), c.text.isEmpty());
        EXPECT_EQ(pill.refusedTone(), c.red);
    }
}

TEST_F(ClinicalUnsentTest, TheTrayListsRefusedReadingsWithTheirChoicesAndFollowsTheEngine)
{
    // Stays in scope for the whole test, so the time shown in the row does not depend on the zone
    // of the machine running it.
    test::ScopedTimeZone baghdad("Asia/Baghdad");
    data->setPendingCount(2);
    // The two rows cover opposite ends: the first has an empty code and a padded detail and may be
    // sent again; the second has neither code nor detail, an unfamiliar component and no write
    // permission, so a note takes the place of its button.
    data->setRejected(7, {refused(QStringLiteral("k1"), QStringLiteral("weight_v1"), QStringLiteral(""), QStringLiteral(" Too heavy ")),
                          refused(QStringLiteral("k2"), QStringLiteral("gait_v3"), std::nullopt, QString(), false)});
    // Belongs to another id than the tray's 7, so it must not add a third row.
    data->setRejected(9, {refused(QStringLiteral("other"), QStringLiteral("weight_v1"), std::nullopt, QString())});
    bool closed = false;
    auto* tray = new ClinicalUnsentTray(data, 7, [&] { closed = true; }, window.get());
    tray->show();
    EXPECT_EQ(tray->title(), QStringLiteral("Unsent readings"));
    EXPECT_EQ(tray->waitingText(), QStringLiteral("2 values are waiting to send"));
    ASSERT_EQ(tray->rows().size(), 2);

    auto* weight = tray->rows()[0];
    EXPECT_EQ(weight->labelText(), QStringLiteral("Weight"));
    EXPECT_EQ(weight->timeText(), QStringLiteral("Jun 2 00:05")) << "local time in Baghdad, a day later";
    EXPECT_EQ(weight->valueText(), QStringLiteral("70.5 kg"));
    EXPECT_EQ(weight->messageText(), QStringLiteral("Too heavy"));
    ASSERT_NE(weight->sendAgainButton(), nullptr);
    EXPECT_EQ(weight->permissionNote(), nullptr);

    auto* unknown = tray->rows()[1];
    EXPECT_EQ(unknown->labelText(), QStringLiteral("gait_v3")) << "a component this build does not know";
    // The reading does carry a kg value, but for an unfamiliar component the tray leaves the value
    // blank rather than print it unformatted.
    EXPECT_EQ(unknown->valueText(), QString());
    EXPECT_EQ(unknown->messageText(), QStringLiteral("An unexpected error occurred."));
    EXPECT_EQ(unknown->sendAgainButton(), nullptr);
    ASSERT_NE(unknown->permissionNote(), nullptr);
    EXPECT_EQ(unknown->permissionNote()->text(), QStringLiteral("Someone with permission must record this."));

    click(weight->sendAgainButton());
    EXPECT_EQ(data->resubmitted, QList<QString>{QStringLiteral("k1")});

    // Emptying the list removes the rows, so the row pointers taken above must not be used from
    // here on.
    data->setRejected(7, {});
    data->setPendingCount(0);
    EXPECT_TRUE(tray->rows().isEmpty());
    EXPECT_EQ(tray->nothingRefusedText(), QStringLiteral("Nothing was refused."));
    EXPECT_EQ(tray->waitingText(), QStringLiteral("Everything you recorded has been sent."));
    data->setPendingCount(1);
    EXPECT_EQ(tray->waitingText(), QStringLiteral("1 value is waiting to send"));

    click(tray->closeButton());
    EXPECT_TRUE(closed);
}

// A refused reading is deleted for good: only an explicit yes discards it.
TEST_F(ClinicalUnsentTest, DiscardingARefusedReadingAsksFirst)
{
    window->resize(1000, 800);
    window->show();
    data->setRejected(7, {refused(QStringLiteral("k1"), QStringLiteral("weight_v1"), std::nullopt, QString())});
    auto* tray = new ClinicalUnsentTray(data, 7, [] {}, window.get());
    tray->show();
    struct Case {
        const char* answer;
        QList<QString> dismissed;
    };
    // The order matters: \"discard\" comes last because every round needs the row to be present
    // and expects nothing to have been dismissed before its own answer.
    const Case cases[] = {{"keep", {}}, {"barrier", {}}, {"discard", {QStringLiteral("k1")}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ASSERT_EQ(tray->rows().size(), 1);
        click(tray->rows()[0]->discardButton());
        QApplication::processEvents();
        EXPECT_TRUE(data->dismissed.isEmpty()) << "nothing is deleted before the answer";
        auto* question = window->findChild<DestructiveConfirm*>();
        ASSERT_NE(question, nullptr);
        test::answerDiscardQuestion(window.get(), question, QString::fromLatin1(c.answer));
        // Runs the pending deletions now, so that findChild() in the next round cannot pick up the
        // question that was just answered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(data->dismissed, c.dismissed);
    }
}

// Lines with localized digits carry left-to-right marks; in Arabic they must
// still stand at the start (right) of the card.
TEST_F(ClinicalUnsentTest, InArabicTheWaitingLineAndTheValueStandAtTheStart)
{
    data->setPendingCount(2);
    data->setRejected(7, {refused(QStringLiteral("k1"), QStringLiteral("weight_v1"), std::nullopt, QString())});
    // Set before the tray is created, so that the tray takes over both the locale and the
    // direction from its parent.
    window->setLocale(QLocale(QLocale::Arabic));
    window->setLayoutDirection(Qt::RightToLeft);
    auto* tray = new ClinicalUnsentTray(data, 7, [] {}, window.get());
    // The tray is not in the window's layout, so it needs a size by hand before its labels can be
    // measured.
    tray->resize(440, tray->sizeHint().height());
    tray->show();
    QApplication::processEvents();
    ASSERT_EQ(tray->rows().size(), 1);
    const QString value = tray->rows()[0]->valueText();
    for (const QString& text : {tray->waitingText(), value}) {
        QLabel* label = nullptr;
        for (auto* l : tray->findChildren<QLabel*>())
            if (l->text() == text)
                label = l;
        ASSERT_NE(label, nullptr) << text.toStdString();
        // U+200E is a strong left-to-right character, and the first strong character normally
        // decides a paragraph's direction. A line beginning with it can therefore end up at the
        // left of a right-to-left card. Without the marks the measurement below would prove
        // nothing.
        ASSERT_TRUE(text.contains(QChar(0x200E))) << "the marks this test is about";
        const int fromStart = test::inkFromStart(label, true);
        EXPECT_GE(fromStart, 0);
        EXPECT_LT(fromStart, 8) << text.toStdString() << " begins " << fromStart << " px from the right";
    }
}

TEST_F(ClinicalUnsentTest, AFailedSendAgainOrDiscardReportsNothingAndTheRowStays)
{
    // Makes the engine's writes fail with this exception, for sending again as well as for
    // discarding.
    data->writeThrows = std::make_exception_ptr(std::runtime_error("outbox busy"));
    data->setRejected(7, {refused(QStringLiteral("k1"), QStringLiteral("weight_v1"), std::nullopt, QString())});
    auto* tray = new ClinicalUnsentTray(data, 7, {}, window.get());
    tray->show();
    ASSERT_EQ(tray->rows().size(), 1);
    click(tray->rows()[0]->sendAgainButton());
    QApplication::processEvents();
    // The failed attempt must leave the reading in place so that it can still be sent or
    // discarded; the next step needs this same row.
    ASSERT_EQ(tray->rows().size(), 1);
    click(tray->rows()[0]->discardButton());
    QApplication::processEvents();
    auto* question = window->findChild<DestructiveConfirm*>();
    ASSERT_NE(question, nullptr);
    click(question->confirmButton());
    QApplication::processEvents();
    EXPECT_EQ(tray->rows().size(), 1);
}

TEST_F(ClinicalUnsentTest, ATapOnThePillOpensTheTrayAsADialogThatATapOutsideCloses)
{
    window->resize(1000, 800);
    window->show();
    data->setPendingCount(1);
    auto* pill = new ClinicalUnsentIndicator(data, 7, window.get());
    // The pill is outside the layout, so it is given its hinted size by hand, after the count is
    // set, since the hint is empty when nothing waits.
    pill->resize(pill->sizeHint());
    pill->show();
    QStringList lines;
    auto logs = LogHub::instance().records().listen([&](const LogRecord& r) {
        // Filtering by logger keeps messages from other parts out, which the comparison with an
        // exact one-line list below relies on.
        if (r.loggerName == QLatin1String("ClinicalUnsent"))
            lines << r.message;
    });
    click(pill);
    QApplication::processEvents();
    auto* tray = window->findChild<ClinicalUnsentTray*>();
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(lines, QStringList{QStringLiteral("tray opened: 1 waiting, 0 refused")});
    EXPECT_LE(tray->width(), ClinicalUnsentTray::kMaxWidth);
    EXPECT_LE(tray->window()->findChild<ContactCardShell*>()->card()->height(), ClinicalUnsentTray::kMaxHeight);
    // A refused row arriving once the tray shows is shown whole, not cut by the list around it.
    data->setRejected(7, {refused(QStringLiteral("k1"), QStringLiteral("weight_v1"), std::nullopt, QString())});
    ASSERT_EQ(tray->rows().size(), 1);
    QApplication::processEvents();
    // The visible region is clipped by the widgets around the row, so equal heights mean that no
    // part of it is cut off. The events processed just before let the layout make room for the new
    // row.
    EXPECT_EQ(tray->rows()[0]->visibleRegion().boundingRect().height(), tray->rows()[0]->height());
    // A QPointer becomes null when its object is destroyed, so the last expectation can test that
    // the modal is gone without touching freed memory.
    QPointer<ResponsiveModal> modal = ResponsiveModal::current(window.get());
    ASSERT_NE(modal, nullptr);
    auto* shell = modal->findChild<ContactCardShell*>();
    ASSERT_NE(shell, nullptr);
    // The shell surrounds the card, and a point 5 px from its corner counts as outside the card.
    // The deletion that follows is deferred, so it is flushed before the check.
    QTest::mouseClick(shell, Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(modal.isNull());
}

TEST_F(ClinicalUnsentTest, TheFlagsAndTheTrayInFourLooks)
{
    test::ScopedTimeZone baghdad("Asia/Baghdad");
    data->setPendingCount(2);
    data->setSending(false);
    // One refusal explained by its code and open to sending again, and one explained by its detail
    // without permission, so both kinds of row appear in every look.
    data->setRejected(7, {refused(QStringLiteral("k1"), QStringLiteral("weight_v1"), QStringLiteral("PERMISSION_DENIED"), QString()),
                          refused(QStringLiteral("k2"), QStringLiteral("weight_v1"), std::nullopt, QStringLiteral("Out of range"), false)});
    const StageView history = stageView(QStringLiteral("history"),
                                        {flag(kAllergies, Json{{"items", {"Penicillin", "Latex", "Peanuts"}}}),
                                         flag(kChronic, Json{{"items", {"Type 2 diabetes", "Hypertension"}}})});
    for (const auto& look : test::looks) {
        // The widgets are built anew on each look's page, while the engine's state is set once
        // above and shared by all of them.
        test::checkLook(QStringLiteral("clinical-flags-and-unsent"), look, 440, [&](QWidget* page, QVBoxLayout* column) {
            column->addWidget(new ClinicalFlagsStrip({history}, {}, {}, ClinicalFlagsStrip::kDefaultSpacing, page));
            auto* pill = new ClinicalUnsentIndicator(data, 7, page);
            // The alignment keeps the pill at its hinted width on the starting side, which follows
            // the layout direction; without it the column would stretch the pill across the page.
            column->addWidget(pill, 0, Qt::AlignLeading);
            auto* tray = new ClinicalUnsentTray(data, 7, {}, page);
            column->addWidget(tray);
        });
    }
}

} // namespace
} // namespace orv
