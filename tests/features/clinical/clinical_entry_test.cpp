// The clinical entry points over a scriptable engine: each one quiet
// without an engine or a clinic, the check-in prompt's choices, the record
// sheet opener, the queue's attention scope, the sidebar badge following
// the session and the Clinical tab's load, failure and retry.
#include "clinical_entry_fixture.h"
#include "clinical_typing.h"

#include "core/theme/motion.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/shared_controls.h"
#include "features/clinical/presentation/widgets/clinical_stages_view.h"
#include "features/clinical/presentation/entry/clinical_attention.h"
#include "features/clinical/presentation/entry/clinical_flags_block.h"
#include "features/clinical/presentation/entry/clinical_openers.h"
#include "features/clinical/presentation/entry/clinical_tab.h"
#include "features/clinical/presentation/entry/clinical_unsent.h"
#include "features/clinical/presentation/widgets/clinical_record_sheet.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

namespace orv {
namespace {

using clinical::StageView;
using test::componentView;
using test::stageView;

// The fixture starts with clinic 7 active, so expectations on 7 and this patient refer to the
// clinic that was active when the test began.
constexpr qint64 kPatient = 41;

// The defaults are the one combination for which the check-in prompt opens: not satisfied, and
// writable by the user. Passing true, or false and false, breaks one condition at a time.
StageView checkIn(bool satisfied = false, bool writable = true)
{
    StageView s = stageView(QStringLiteral("check_in"), {componentView(QStringLiteral("weight_v1"))});
    s.satisfied = satisfied;
    s.writable = writable;
    return s;
}

StageView vitals() { return stageView(QStringLiteral("vitals"), {componentView(QStringLiteral("heart_rate_v1"))}); }

// Failures are fed in as exception pointers. The concrete type matters, because one test below
// catches the error as std::runtime_error after it has passed through the opener.
std::exception_ptr storeError() { return std::make_exception_ptr(std::runtime_error("store unavailable")); }

// Adds a real window for the sheets to open over and keeps the running opener in a member, so a
// test can ask whether it has finished while the sheet is still on screen.
class ClinicalEntryTest : public test::ClinicalEntryFixture {
protected:
    void SetUp() override
    {
        // Animations would leave a modal half open or half closed for a while after a step. The
        // switch is shared by the whole process, so TearDown turns it on again.
        Motion::setEnabled(false);
        window = std::make_unique<QWidget>();
        window->resize(900, 760);
        window->show();
    }
    void TearDown() override
    {
        // The order matters: dismissing the modal lets an opener that waits on it finish, the
        // bounded loop gives it time to do so, and the window goes last because the opener was
        // given a pointer to it. A task that never ends costs fifty rounds instead of hanging the
        // run.
        if (auto* modal = ResponsiveModal::current(window.get()))
            modal->dismiss();
        for (int i = 0; i < 50 && task && !task->isReady(); ++i)
            QApplication::processEvents();
        task.reset();
        window.reset();
        Motion::setEnabled(true);
    }

    ClinicalRecordSheetBody* sheet() const { return window->findChild<ClinicalRecordSheetBody*>(); }
    // Returns an empty list when no sheet is open, so a comparison with expected stages fails
    // rather than crashes.
    QStringList sheetStages() const
    {
        QStringList keys;
        if (auto* body = sheet()) {
            for (const auto& s : body->stages())
                keys << s.stage;
        }
        return keys;
    }

    std::unique_ptr<QWidget> window;
    std::optional<QCoro::Task<>> task;
};

TEST_F(ClinicalEntryTest, EveryEntryPointIsQuietWithoutAnEngineOrAnActiveClinic)
{
    // The clinic is cleared in both rounds; in the first the engine is missing as well.
    for (const bool registered : {false, true}) {
        SCOPED_TRACE(registered ? "no active clinic" : "no engine");
        engineRegistered = registered;
        clinic->set(std::nullopt);

        task.emplace(showClinicalRecordSheet(window.get(), kPatient));
        // Ready right after the call means the opener returned without waiting for anything.
        EXPECT_TRUE(task->isReady());
        task.emplace(showClinicalRecordSheetIfNeeded(window.get(), kPatient));
        EXPECT_TRUE(task->isReady());
        EXPECT_EQ(sheet(), nullptr);

        ClinicalTab tab(kPatient, window.get());
        EXPECT_EQ(tab.phase(), ClinicalTab::Phase::nothing);

        int built = 0;
        // The builder counts its calls, because the surrounding frame must not be built when there
        // is no strip to put in it.
        ClinicalFlagsBlock block(kPatient, [&](QWidget*, ClinicalFlagsStrip* strip) -> QWidget* {
            ++built;
            return strip;
        }, std::nullopt, window.get());
        EXPECT_EQ(block.strip(), nullptr);

        ClinicalAttentionProvider provider;
        EXPECT_FALSE(provider.scope());
        // No value means that nothing is known, which differs from false, meaning that the clinic
        // is known and the patient needs nothing.
        EXPECT_EQ(ClinicalAttentionProvider::needs(&provider, kPatient), std::nullopt);
        EXPECT_EQ(ClinicalAttentionProvider::label(&provider, QLocale(QLocale::English), QStringLiteral("Check-in")),
                  std::nullopt);

        ClinicalUnsentBadge badge(window.get());
        EXPECT_EQ(badge.indicator(), nullptr);
        // Being quiet includes not starting a watch on the data, not just showing nothing.
        EXPECT_EQ(data->watchStagesCalls, 0);
        EXPECT_EQ(built, 0);
    }
}

TEST_F(ClinicalEntryTest, TheCheckInPromptOpensOnlyForAWritableUnsatisfiedCheckInStage)
{
    struct Case {
        const char* name;
        QList<StageView> stages;
        bool opens;
    };
    const Case cases[] = {
        {"unsatisfied and writable", {vitals(), checkIn()}, true},
        {"already satisfied", {vitals(), checkIn(true)}, false},
        {"read-only for the user", {vitals(), checkIn(false, false)}, false},
        {"no check-in stage", {vitals()}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        task.emplace(showClinicalRecordSheetIfNeeded(window.get(), kPatient));
        // The opener has to be suspended at this point, since no stages have been sent for this
        // case yet.
        EXPECT_FALSE(task->isReady()) << "waits for the first stages";
        data->emitStages(7, kPatient, c.stages);
        data->setAppOutdated(false);
        QApplication::processEvents();
        EXPECT_EQ(sheet() != nullptr, c.opens);
        if (c.opens) {
            // The vitals stage was sent too, but the prompt narrows the sheet to check-in. The
            // direct opener, tested further down, keeps the stages it is given.
            EXPECT_EQ(sheetStages(), QStringList{QStringLiteral("check_in")});
        }
        if (auto* modal = ResponsiveModal::current(window.get()))
            modal->dismiss();
        // A closed sheet may be waiting for deferred deletion, which processEvents does not
        // deliver on its own, so those events are sent explicitly. A leftover sheet would be found
        // by the next case and taken for its own.
        for (int i = 0; i < 20 && (!task->isReady() || sheet()); ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(task->isReady());
        ASSERT_EQ(sheet(), nullptr);
    }
}

TEST_F(ClinicalEntryTest, AFailedReadEndsTheCheckInPromptQuietlyButReachesTheSheetsCaller)
{
    task.emplace(showClinicalRecordSheetIfNeeded(window.get(), kPatient));
    // The prompt appears unasked, so a failed read ends it without an exception or a sheet. The
    // same failure further down must reach the caller that asked for the sheet.
    data->failStages(7, kPatient, storeError());
    QApplication::processEvents();
    EXPECT_TRUE(task->isReady());
    EXPECT_EQ(sheet(), nullptr);

    bool threw = false;
    // The context and the flag are parameters because a coroutine copies its parameters into its
    // own frame; captures would stay behind in the lambda object.
    auto opener = [](QWidget* context, bool* threw) -> QCoro::Task<> {
        try {
            co_await showClinicalRecordSheet(context, kPatient);
        } catch (const std::runtime_error&) {
            *threw = true;
        }
    };
    task.emplace(opener(window.get(), &threw));
    data->failStages(7, kPatient, storeError());
    QApplication::processEvents();
    EXPECT_TRUE(threw);
}

TEST_F(ClinicalEntryTest, TheSheetRecordsForTheClinicAndPatientItOpenedWith)
{
    // The stages are handed in, so none have to be emitted before the sheet opens; it waits just
    // for the outdated flag, which arrives here as an error.
    task.emplace(showClinicalRecordSheet(window.get(), kPatient, QList<StageView>{vitals(), checkIn()}));
    data->failAppOutdated(storeError());
    QApplication::processEvents();
    auto* body = sheet();
    ASSERT_NE(body, nullptr) << "an outdated-flag error counts as not outdated";
    EXPECT_EQ(sheetStages(), (QStringList{QStringLiteral("vitals"), QStringLiteral("check_in")}));

    // The active clinic changes while the sheet is open. The record saved below must still carry
    // 7, or a value would be filed under the wrong clinic.
    clinic->set(9);
    test::retype(test::fieldOf(body->fields(), "heart_rate_v1"), QStringLiteral("72"));
    body->save();
    // Saving is asynchronous, so events run until the record arrives, with a limit in case it does
    // not.
    for (int i = 0; i < 20 && data->records.isEmpty(); ++i)
        QApplication::processEvents();
    ASSERT_EQ(data->records.size(), 1);
    EXPECT_EQ(data->records[0].clinicId, 7);
    EXPECT_EQ(data->records[0].patientId, kPatient);
    EXPECT_EQ(data->records[0].componentId, QStringLiteral("heart_rate_v1"));
}

TEST_F(ClinicalEntryTest, TheAttentionScopeFollowsTheClinicAndTellsOnlyRealChanges)
{
    ClinicalAttentionProvider provider;
    // The expected totals run through the whole test: 2 after attention and labels, still 2 after
    // a reordering, 3 on the switch to clinic 9, 4 with its labels and 5 when no clinic is left.
    QSignalSpy changes(&provider, &ClinicalAttentionProvider::changed);
    const QLocale en(QLocale::English);
    const QLocale ar(QLocale::Arabic);
    const QString fallback = QStringLiteral("Check-in");

    ASSERT_TRUE(provider.scope());
    // With a clinic active but no attention data yet the answer is already false. It is absent
    // when the patient is missing or there is no provider to ask.
    EXPECT_EQ(ClinicalAttentionProvider::needs(&provider, kPatient), false);
    EXPECT_EQ(ClinicalAttentionProvider::needs(&provider, std::nullopt), std::nullopt);
    EXPECT_EQ(ClinicalAttentionProvider::needs(nullptr, kPatient), std::nullopt);
    EXPECT_EQ(ClinicalAttentionProvider::label(&provider, en, fallback), fallback) << "before the labels arrive";

    data->setAttention(7, {kPatient, 5});
    data->setStageLabels(7, {{QStringLiteral("vitals"), {QStringLiteral("Vitals"), QStringLiteral("العلامات")}},
                             {QStringLiteral("check_in"), {QStringLiteral("Arrival"), QStringLiteral("الوصول")}}});
    EXPECT_EQ(changes.size(), 2);
    EXPECT_EQ(ClinicalAttentionProvider::needs(&provider, kPatient), true);
    EXPECT_EQ(ClinicalAttentionProvider::label(&provider, en, fallback), QStringLiteral("Arrival"));
    EXPECT_EQ(ClinicalAttentionProvider::label(&provider, ar, fallback), QStringLiteral("الوصول"));

    data->setAttention(7, {5, kPatient});
    EXPECT_EQ(changes.size(), 2) << "the same set by content tells nobody";

    // Another clinic: empty until its values come; it has no check-in stage.
    clinic->set(9);
    EXPECT_EQ(changes.size(), 3);
    EXPECT_EQ(ClinicalAttentionProvider::needs(&provider, kPatient), false);
    data->setStageLabels(9, {{QStringLiteral("vitals"), {QStringLiteral("Vitals"), QStringLiteral("العلامات")}}});
    // Once labels have arrived without a check-in stage the answer is no label. The fallback is
    // for the time before they arrive, so the two cases must not be merged.
    EXPECT_EQ(ClinicalAttentionProvider::label(&provider, en, fallback), std::nullopt);
    data->setAttention(7, {1});
    EXPECT_EQ(changes.size(), 4) << "the old clinic's watch was dropped";

    clinic->set(std::nullopt);
    EXPECT_FALSE(provider.scope());
    EXPECT_EQ(changes.size(), 5);
}

TEST_F(ClinicalEntryTest, TheBadgeShowsThePillOnceAClinicIsActiveWithoutBeingBuiltAgain)
{
    clinic->set(std::nullopt);
    data->setPendingCount(1);
    ClinicalUnsentBadge badge(window.get());
    badge.show();
    EXPECT_EQ(badge.indicator(), nullptr);

    // The badge already exists, so it has to notice the clinic by itself and create the pill.
    clinic->set(7);
    ASSERT_NE(badge.indicator(), nullptr);
    EXPECT_EQ(badge.indicator()->text(), QStringLiteral("1 unsent"));
    EXPECT_EQ(badge.indicator()->clinicId(), 7);

    clinic->set(9);
    // The pill is fetched again after each switch, because the one made for the former clinic need
    // not be the same object.
    ASSERT_NE(badge.indicator(), nullptr);
    EXPECT_EQ(badge.indicator()->clinicId(), 9) << "the pill is for the clinic now active";
    clinic->set(std::nullopt);
    QApplication::processEvents();
    EXPECT_EQ(badge.indicator(), nullptr);
}

TEST_F(ClinicalEntryTest, TheTabLoadsOnceThenRecordsForTheClinicItLoadedWith)
{
    auto* tab = new ClinicalTab(kPatient, window.get());
    tab->resize(800, 600);
    tab->show();
    EXPECT_EQ(tab->phase(), ClinicalTab::Phase::loading);
    data->emitStages(7, kPatient, {vitals()});
    EXPECT_EQ(tab->phase(), ClinicalTab::Phase::loading) << "waits for the outdated flag";
    // Either value of the flag completes the load; the retry test below does it with false.
    data->setAppOutdated(true);
    QApplication::processEvents();
    ASSERT_EQ(tab->phase(), ClinicalTab::Phase::ready);
    ASSERT_NE(tab->stagesView(), nullptr);
    EXPECT_EQ(data->stageListeners(7, kPatient), 1u) << "the live stream stays with the view";

    clinic->set(9);
    auto* view = tab->stagesView();
    EXPECT_EQ(view->drafts().stages().size(), 1);
    // Two watches were started over the whole test, while the check above found a single listener.
    // The switch to clinic 9 must not start another or replace the view with its drafts.
    EXPECT_EQ(data->watchStagesCalls, 2);
    // Deleting the tab has to end its subscription, or the stream would go on calling into a
    // destroyed view.
    delete tab;
    QApplication::processEvents();
    EXPECT_EQ(data->stageListeners(7, kPatient), 0u);
}

TEST_F(ClinicalEntryTest, AFailedFirstReadShowsTheErrorAndRetryLoadsAgain)
{
    auto* tab = new ClinicalTab(kPatient, window.get());
    tab->resize(800, 600);
    tab->show();
    data->failStages(7, kPatient, storeError());
    QApplication::processEvents();
    ASSERT_EQ(tab->phase(), ClinicalTab::Phase::failed);
    ASSERT_NE(tab->errorState(), nullptr);
    EXPECT_EQ(tab->errorState()->titleLabel()->text(), QStringLiteral("Couldn't load clinical data"));
    EXPECT_EQ(tab->errorState()->messageLabel()->text(), QStringLiteral("Try again in a moment."));

    auto* retry = tab->errorState()->retryButton();
    QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
    QApplication::processEvents();
    // A retry goes back to loading and needs both the stages and the flag again before it is
    // ready.
    EXPECT_EQ(tab->phase(), ClinicalTab::Phase::loading);
    data->emitStages(7, kPatient, {vitals()});
    data->setAppOutdated(false);
    QApplication::processEvents();
    EXPECT_EQ(tab->phase(), ClinicalTab::Phase::ready);
    EXPECT_NE(tab->stagesView(), nullptr);

    // Arabic texts of the error.
    auto* arabic = new QWidget(window.get());
    // The locale is set on the parent before the tab exists, and the tab inherits it. The next
    // patient number keeps this failure away from the first tab, which still watches its own
    // patient.
    arabic->setLocale(QLocale(QLocale::Arabic));
    auto* other = new ClinicalTab(kPatient + 1, arabic);
    data->failStages(7, kPatient + 1, storeError());
    QApplication::processEvents();
    ASSERT_NE(other->errorState(), nullptr);
    EXPECT_EQ(other->errorState()->titleLabel()->text(), QStringLiteral("تعذّر تحميل البيانات السريرية"));
    EXPECT_EQ(other->errorState()->messageLabel()->text(), QStringLiteral("حاول مرة أخرى بعد قليل."));
}

} // namespace
} // namespace orv
