// The "Record clinical data" sheet offscreen over stage fixtures: which
// stages and step it opens on, what Save records and in which order, what a
// failure or a closed sheet leaves, live updates, both forms and Arabic.
#include "support/discard_question.h"
#include "clinical_looks.h"
#include "clinical_typing.h"

#include "clinical_data/errors.h"
#include "core/forms/date_input_field.h"
#include "core/theme/motion.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/responsive_modal.h"
#include "features/clinical/presentation/widgets/clinical_record_sheet.h"
#include "features/clinical/presentation/widgets/clinical_component_field.h"
#include "features/clinical/presentation/widgets/clinical_editors.h"
#include "features/clinical/presentation/widgets/clinical_input_box.h"
#include "support/held_calls.h"
#include "support/fake_clinical_data.h"
#include "support/virtual_time.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using clinical::StageView;
using test::componentView;
using test::stageView;

// Drives the record sheet through real clicks and key presses against a scripted record callback
// instead of an engine. The helpers build stages from component ids; the fixture opens the sheet
// over a window, logs each record call as text, and can hold a call or make it fail. Tests then
// compare that log with the drafts left in the sheet, the step shown, the toast and whether the
// sheet's task has ended. Stage updates and stream errors are pushed in through the fixture's
// feed. One sheet is open at a time, and its task must end before its window is destroyed.
StageView stage(const char* key, QStringList ids, bool satisfied = false)
{
    QList<clinical::ComponentView> components;
    for (const auto& id : ids)
        components << componentView(id);
    StageView s = stageView(QString::fromLatin1(key), components);
    s.satisfied = satisfied;
    // The key doubles as the label with its underscores turned to spaces: "check_in" gives "check
    // in".
    s.labelEn = QString::fromLatin1(key).replace(u'_', u' ');
    s.labelAr = QStringLiteral("مرحلة ") + s.labelEn;
    return s;
}

// The usual four steps, numbered 0 to 3 in this order. With the flag set, steps 0 and 1 count as
// satisfied and the sheet opens on step 2; without it the sheet opens on step 0. Tests address
// steps and list entries by these positions, so changing the order here changes what they click.
QList<StageView> fourStages(bool firstTwoSatisfied = false)
{
    return {stage("check_in", {QStringLiteral("dob_estimated_v1")}, firstTwoSatisfied),
            stage("anthropometry", {QStringLiteral("weight_v1"), QStringLiteral("height_v1")}, firstTwoSatisfied),
            stage("vitals", {QStringLiteral("heart_rate_v1")}),
            stage("consultation", {QStringLiteral("systolic_bp_v1"), QStringLiteral("diastolic_bp_v1")})};
}

// Holds one open sheet with its window and task, and the script for its record callback. The sheet
// is reached through pointers that open() returns; they are valid only until the next open() or
// closeSheet().
class RecordSheetTest : public ::testing::Test {
protected:
    // Steps change at once, so a picture shows the step, not its slide.
    void SetUp() override { Motion::setEnabled(false); }
    void TearDown() override
    {
        Motion::setEnabled(true);
        closeSheet();
        if (auto* card = AppSnackbar::current())
            delete card;
    }

    // Ends the open sheet and lets its task finish before the window goes:
    // a task dropped while suspended would be resumed after it was freed.
    void closeSheet()
    {
        // Every modal still open, newest first: a question just answered
        // lies on top of the sheet until it is deleted.
        if (window) {
            // The list is taken before the first dismissal, so closing a modal can't disturb the
            // walk over the window's children.
            auto modals = window->findChildren<ResponsiveModal*>(QString(), Qt::FindDirectChildrenOnly);
            for (auto it = modals.crbegin(); it != modals.crend(); ++it)
                (*it)->dismiss();
        }
        // Stops as soon as the task is ready, and after 50 turns at the latest, so a sheet that
        // refuses to end can't hang the run.
        for (int i = 0; i < 50 && task && !task->isReady(); ++i)
            QApplication::processEvents();
        task.reset();
        window.reset();
    }

    // Wires a sheet to the fixture's feeds, clock and record script. Tests change single options
    // on the result before showing it.
    ClinicalRecordSheet::Options options(QList<StageView> stages)
    {
        ClinicalRecordSheet::Options o;
        o.stages = std::move(stages);
        o.stagesStream = stagesFeed.stream();
        o.sending = sendingFeed.stream();
        o.clock = &time;
        // A coroutine lambda reads its captured pointer through the closure itself, so the closure
        // has to outlive a call that is held at the gate.
        o.record = [this](QString id, int version, Json value) -> QCoro::Task<> {
            // Logged before the gate and before any throw, so held and failed calls count too. A
            // height of 170 cm in version 1 reads as: height_v1@1 {"cm":170.0}
            records << id + u'@' + QString::number(version) + u' ' + QString::fromStdString(value.dump());
            co_await gate.pass();
            // One entry is used up per call: a null pointer lets that call succeed, an exception
            // makes it fail. Once the list is empty, calls succeed.
            if (!throws.isEmpty()) {
                if (auto e = throws.takeFirst())
                    std::rethrow_exception(e);
            }
        };
        return o;
    }

    // Opens the sheet over a window of the given width; the task ends when it closes.
    ClinicalRecordSheetBody* open(QList<StageView> stages, int width = 800, std::optional<QSet<QString>> only = {})
    {
        // Lets a test open several sheets in a row. The record log and the scripted failures are
        // not reset here; a test that loops clears them itself.
        closeSheet();
        window = std::make_unique<QWidget>();
        window->resize(width, 760);
        window->show();
        auto o = options(std::move(stages));
        o.onlyStages = std::move(only);
        // Must come after closeSheet(): the previous sheet's task sets the flag to true as it
        // ends, which would make the new sheet look closed already.
        closed = false;
        task.emplace(runSheet(window.get(), std::move(o)));
        QApplication::processEvents();
        // Null when no sheet was opened.
        return window->findChild<ClinicalRecordSheetBody*>();
    }

    // Wraps show() so that a test can tell when the sheet's task has ended. Tests that call show()
    // directly don't get the flag updated.
    QCoro::Task<> runSheet(QWidget* context, ClinicalRecordSheet::Options o)
    {
        co_await ClinicalRecordSheet::show(context, std::move(o));
        closed = true;
    }

    static ClinicalComponentField* field(ClinicalRecordSheetBody* sheet, const char* id)
    {
        return test::fieldOf(sheet->fields(), id);
    }
    // Replaces the field's text as a user would. The field's step has to be on screen, so tests
    // move to that step first.
    static void type(ClinicalRecordSheetBody* sheet, const char* id, const QString& text)
    {
        test::retype(field(sheet, id), text);
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    // The empty string stands for no toast, which lets a test also check that none was shown.
    QString toast() const { return AppSnackbar::current() ? AppSnackbar::current()->message() : QString(); }

    test::VirtualTime time{QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC)};
    StreamController<QList<StageView>> stagesFeed;
    StreamController<bool> sendingFeed;
    test::HeldCalls<> gate;
    QStringList records;
    QList<std::exception_ptr> throws;
    std::unique_ptr<QWidget> window;
    std::optional<QCoro::Task<>> task;
    bool closed = false;
};

TEST_F(RecordSheetTest, ItOpensOnTheWritableStagesAtTheFirstThatLacksData)
{
    QList<StageView> stages = fourStages(true);
    // Vitals is the only stage made read-only, so three of four are left. Limiting the sheet to
    // vitals then leaves none, since a stage must be both writable and on the list; nullopt means
    // no such limit.
    stages[2].writable = false;
    EXPECT_EQ(ClinicalRecordSheet::writableOnly(stages, std::nullopt).size(), 3);
    EXPECT_EQ(ClinicalRecordSheet::writableOnly(stages, QSet<QString>{QStringLiteral("vitals")}).size(), 0);

    auto* sheet = open(fourStages(true));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->step(), 2) << "the first two stages are satisfied";
    ASSERT_NE(sheet->rail(), nullptr);
    EXPECT_EQ(sheet->saveLabel(), QStringLiteral("Nothing to save"));
    EXPECT_EQ(window->findChild<ClinicalRecordSheetBody*>()->maximumWidth(), 480);
    EXPECT_EQ(ResponsiveModal::of(sheet)->form(), ResponsiveModal::Form::dialog);

    // Limited to check-in: one block, no rail, no Back/Next.
    auto* limited = open(fourStages(), 800, QSet<QString>{QStringLiteral("check_in")});
    EXPECT_EQ(limited->stages().size(), 1);
    EXPECT_EQ(limited->rail(), nullptr);
    EXPECT_EQ(limited->backButton(), nullptr);

    // Nothing writable: nothing opens and the task ends at once.
    closeSheet();
    window = std::make_unique<QWidget>();
    window->show();
    auto o = options(fourStages());
    // No stage has this key, so the filter leaves an empty list.
    o.onlyStages = QSet<QString>{QStringLiteral("nothing_here")};
    auto none = ClinicalRecordSheet::show(window.get(), o);
    // Checked without running the event loop: with nothing to show, the task must not suspend at
    // all.
    EXPECT_TRUE(none.isReady());
    EXPECT_EQ(window->findChild<ClinicalRecordSheetBody*>(), nullptr);
}

TEST_F(RecordSheetTest, SaveChecksEveryStepThenRecordsInOrderAndMovesOn)
{
    auto* sheet = open(fourStages());
    ASSERT_EQ(sheet->step(), 0);
    click(sheet->nextButton());
    ASSERT_EQ(sheet->step(), 1);
    // Weights are accepted from 0.2 to 500, so 900 is the one bad value among three drafts.
    type(sheet, "weight_v1", QStringLiteral("900"));
    type(sheet, "height_v1", QStringLiteral("170"));
    click(sheet->nextButton());
    type(sheet, "heart_rate_v1", QStringLiteral("72"));
    // Moves away from the bad weight, so the save has to find an error on a step that isn't
    // showing.
    click(sheet->rail()->stepAt(0));
    ASSERT_EQ(sheet->step(), 0);

    // An invalid value on a later step: nothing recorded, that step shown with its message.
    click(sheet->saveButton());
    // The valid height and heart rate must not be recorded either: the check covers all drafts
    // before the first record call.
    EXPECT_TRUE(records.isEmpty());
    EXPECT_EQ(sheet->step(), 1);
    EXPECT_FALSE(field(sheet, "weight_v1")->errorText().isEmpty());

    // Typing a valid value takes the message away at once, without another save.
    type(sheet, "weight_v1", QStringLiteral("70"));
    EXPECT_TRUE(field(sheet, "weight_v1")->errorText().isEmpty());
    click(sheet->saveButton());
    // The records are written by a coroutine, so its outcome is read after the event loop has run.
    QApplication::processEvents();
    // Every stage's drafts, in the order they were changed (the weight was
    // cleared and typed again, so it comes last), with their versions.
    EXPECT_EQ(records, (QStringList{QStringLiteral("height_v1@1 {\"cm\":170.0}"),
                                    QStringLiteral("heart_rate_v1@1 {\"bpm\":72}"),
                                    QStringLiteral("weight_v1@1 {\"kg\":70.0}")}));
    EXPECT_TRUE(sheet->drafts().isEmpty());
    EXPECT_EQ(sheet->step(), 2) << "an inner step's save moves on without a toast";
    EXPECT_EQ(toast(), QString());
    EXPECT_FALSE(closed);

    // Step 3 is the last one. A save there ends the sheet with a toast, where the save on step 1
    // only moved on to step 2.
    click(sheet->rail()->stepAt(3));
    type(sheet, "systolic_bp_v1", QStringLiteral("120"));
    click(sheet->saveButton());
    QApplication::processEvents();
    EXPECT_EQ(toast(), QStringLiteral("Clinical data saved"));
    EXPECT_TRUE(closed);
}

TEST_F(RecordSheetTest, AFailedRecordKeepsWhatIsLeftAndSaveStaysOffered)
{
    auto* sheet = open({stage("anthropometry", {QStringLiteral("weight_v1"), QStringLiteral("height_v1"),
                                                QStringLiteral("heart_rate_v1")})});
    type(sheet, "weight_v1", QStringLiteral("70"));
    type(sheet, "height_v1", QStringLiteral("170"));
    type(sheet, "heart_rate_v1", QStringLiteral("80"));
    // The weight goes through on the null entry and the height fails on the second. The heart rate
    // isn't tried after that.
    throws = {nullptr, std::make_exception_ptr(clinical::ClinicalStateError(QStringLiteral("no signed-in author")))};
    click(sheet->saveButton());
    QApplication::processEvents();
    // Two calls were made, the failed one included, since the log is written before the throw.
    EXPECT_EQ(records.size(), 2);
    // Only the weight's draft is gone. The height that failed and the heart rate that was not
    // reached both stay for the next save.
    EXPECT_EQ(sheet->drafts().draftIds(), (QStringList{QStringLiteral("height_v1"), QStringLiteral("heart_rate_v1")}));
    EXPECT_EQ(toast(), QStringLiteral("Couldn't save on this device. Try again."));
    EXPECT_FALSE(sheet->saving());
    EXPECT_EQ(sheet->saveLabel(), QStringLiteral("Save"));

    // Clearing a field drops its draft.
    type(sheet, "height_v1", QString());
    type(sheet, "heart_rate_v1", QString());
    EXPECT_EQ(sheet->saveLabel(), QStringLiteral("Nothing to save"));
}

// A dismissal during a save waits for its outcome: the sheet closes once
// every reading is recorded, and a failure keeps it open with its message
// and the readings that were not recorded.
TEST_F(RecordSheetTest, ADismissalDuringASaveWaitsForItsOutcome)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "fails" : "saved");
        auto* sheet = open({stage("anthropometry", {QStringLiteral("weight_v1"), QStringLiteral("height_v1")})});
        type(sheet, "weight_v1", QStringLiteral("70"));
        type(sheet, "height_v1", QStringLiteral("170"));
        if (fails)
            throws = {nullptr, std::make_exception_ptr(clinical::ClinicalStateError(QStringLiteral("no signed-in author")))};
        // Set before the click, so the first reading's call stops at the gate and the sheet is
        // still saving while the test tries to close it.
        gate.holding = true;
        click(sheet->saveButton());
        ASSERT_TRUE(sheet->saving());
        ResponsiveModal* modal = ResponsiveModal::of(sheet);
        // The three ways to close a sheet by hand: its cross, the Escape key, and a click near the
        // modal's corner, which lands on the barrier outside the card.
        click(sheet->closeButton());
        QTest::keyClick(modal, Qt::Key_Escape);
        QTest::mouseClick(modal, Qt::LeftButton, {}, QPoint(3, 3));
        QApplication::processEvents();
        EXPECT_FALSE(closed) << "the sheet stays while its readings are on their way";
        EXPECT_EQ(window->findChild<DestructiveConfirm*>(), nullptr) << "nothing to discard yet";
        // Cleared before the release, because the second reading's call starts only after the
        // first has returned and would otherwise be held in its turn.
        gate.holding = false;
        gate.release();
        QApplication::processEvents();
        // Two in both rounds: when the second reading fails, its call has been logged already.
        EXPECT_EQ(records.size(), 2);
        // The earlier attempts to close take effect only if both readings were recorded.
        EXPECT_EQ(closed, !fails);
        if (fails) {
            EXPECT_EQ(toast(), QStringLiteral("Couldn't save on this device. Try again."));
            // The very same sheet must still be there, not a new one built after the failure.
            ASSERT_EQ(window->findChild<ClinicalRecordSheetBody*>(), sheet);
            EXPECT_EQ(sheet->drafts().draftIds(), QStringList{QStringLiteral("height_v1")});
            EXPECT_FALSE(sheet->saving());
        } else {
            EXPECT_EQ(toast(), QStringLiteral("Clinical data saved"));
        }
        // The log belongs to the fixture and would otherwise carry the first round's two entries
        // into the second.
        records.clear();
        throws.clear();
    }
}

// Typed readings are never dropped by a stray click: every way out but a
// save asks first while drafts exist, and only "Discard" closes.
TEST_F(RecordSheetTest, ADismissalWithTypedValuesAsksFirst)
{
    // One way of closing the sheet, with or without a typed value, and what should follow.
    struct Case {
        const char* way;
        bool typed;
        const char* answer; // none: no question expected
        bool closes;
    };
    // Without a typed value each way closes at once. With one, a question appears, and its answer
    // decides. In the row escape, typed, keep: 70 is typed, Escape brings the question, keep
    // removes it, and the sheet stays with its draft. The barrier as an answer means a click
    // beside the question, which counts as keeping the values.
    const Case cases[] = {
        {"cross", false, nullptr, true},   {"escape", false, nullptr, true}, {"barrier", false, nullptr, true},
        {"cross", true, "keep", false},    {"escape", true, "keep", false},  {"barrier", true, "barrier", false},
        {"cross", true, "discard", true},  {"escape", true, "discard", true}, {"barrier", true, "discard", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.way) + (c.typed ? " typed " : " empty ") + (c.answer ? c.answer : "-"));
        auto* sheet = open(fourStages());
        ASSERT_NE(sheet, nullptr);
        // The weight is on step 1, and the sheet opens on step 0.
        click(sheet->nextButton());
        if (c.typed)
            type(sheet, "weight_v1", QStringLiteral("70"));
        ASSERT_EQ(sheet->drafts().isEmpty(), !c.typed);
        ResponsiveModal* modal = ResponsiveModal::of(sheet);
        const QString way = QString::fromLatin1(c.way);
        if (way == u"cross")
            click(sheet->closeButton());
        else if (way == u"escape")
            QTest::keyClick(modal, Qt::Key_Escape);
        else
            QTest::mouseClick(modal, Qt::LeftButton, {}, QPoint(3, 3));
        QApplication::processEvents();
        auto* question = window->findChild<DestructiveConfirm*>();
        // A question must appear exactly when the row names an answer, so one shown over an empty
        // form fails as well.
        ASSERT_EQ(question != nullptr, c.answer != nullptr);
        if (question) {
            EXPECT_TRUE(sheet->askingToDiscard());
            test::answerDiscardQuestion(window.get(), question, QString::fromLatin1(c.answer));
        }
        // Set by the sheet's task as it ends, so it shows that show() returned and not merely that
        // the card disappeared.
        EXPECT_EQ(closed, c.closes);
        if (!c.closes) {
            ASSERT_NE(window->findChild<ClinicalRecordSheetBody*>(), nullptr);
            EXPECT_FALSE(sheet->drafts().isEmpty()) << "the typed value is still there";
            EXPECT_FALSE(sheet->askingToDiscard());
        }
        EXPECT_TRUE(records.isEmpty()) << "closing never records";
    }
}

// The check-in sheet of a clinic that takes the date of birth, the weight and
// the blood pressure: a date typed in full, then the other fields.
TEST_F(RecordSheetTest, ATypedDateStaysShownAndIsRecordedAfterTheOtherFields)
{
    auto* sheet = open({stage("check_in", {QStringLiteral("dob_documented_v1"), QStringLiteral("dob_estimated_v1"),
                                           QStringLiteral("weight_v1"), QStringLiteral("systolic_bp_v1"),
                                           QStringLiteral("diastolic_bp_v1")})});
    // The digits below go to the application's focus widget, and there is one only while a window
    // is active.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* date = field(sheet, "dob_documented_v1")->findChild<DateInputField*>();
    ASSERT_NE(date, nullptr);
    // Looked up each time: a field built again must still show the date.
    const auto shown = [sheet]() -> QString {
        auto* date = field(sheet, "dob_documented_v1")->findChild<DateInputField*>();
        if (!date)
            return QStringLiteral("no date field");
        return date->segment(DateInputField::Seg::year)->text() + u'|' + date->segment(DateInputField::Seg::month)->text()
            + u'|' + date->segment(DateInputField::Seg::day)->text();
    };
    QTest::mouseClick(date->segment(DateInputField::Seg::year), Qt::LeftButton);
    // The focus widget is looked up again for each digit, because the field moves the focus on as
    // a segment fills: four digits for the year, then two for the month and two for the day,
    // giving 1990, 05 and 14.
    for (const QChar ch : QStringLiteral("19900514")) {
        // The digit travels in the event's text alone; the key code is left unknown.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    ASSERT_EQ(shown(), QStringLiteral("1990|05|14"));
    // Out of range on purpose: the first save is refused, and the date must outlast that refusal
    // too.
    type(sheet, "weight_v1", QStringLiteral("900"));
    QApplication::processEvents();
    EXPECT_EQ(shown(), QStringLiteral("1990|05|14"));
    type(sheet, "systolic_bp_v1", QStringLiteral("120"));
    type(sheet, "diastolic_bp_v1", QStringLiteral("80"));
    QApplication::processEvents();
    EXPECT_EQ(shown(), QStringLiteral("1990|05|14"));
    click(sheet->saveButton());
    EXPECT_FALSE(field(sheet, "weight_v1")->errorText().isEmpty());
    EXPECT_EQ(shown(), QStringLiteral("1990|05|14"));
    type(sheet, "weight_v1", QStringLiteral("72"));
    click(sheet->saveButton());
    QApplication::processEvents();
    // Checks that the date was recorded as year-month-day, not its place among the other records.
    EXPECT_TRUE(records.contains(QStringLiteral("dob_documented_v1@1 {\"date\":\"1990-05-14\"}"))) << records.join(u'|').toStdString();
}

TEST_F(RecordSheetTest, LiveUpdatesClampTheStepAndKeepTheDrafts)
{
    auto* sheet = open(fourStages());
    click(sheet->rail()->stepAt(3));
    type(sheet, "systolic_bp_v1", QStringLiteral("120"));
    QList<StageView> update = fourStages();
    // Making the consultation read-only takes away the step on show. Three stages are left,
    // numbered 0 to 2, so the sheet falls back from step 3 to step 2.
    update[3].writable = false;
    stagesFeed.add(update);
    QApplication::processEvents();
    EXPECT_EQ(sheet->stages().size(), 3);
    EXPECT_EQ(sheet->step(), 2);
    // The update alone doesn't discard the value, even though its field is no longer on any step.
    EXPECT_EQ(sheet->drafts().draftIds(), QStringList{QStringLiteral("systolic_bp_v1")});
    stagesFeed.addError(std::make_exception_ptr(std::runtime_error("store")));
    EXPECT_EQ(sheet->stages().size(), 3) << "a stream error keeps the last stages";
}

TEST_F(RecordSheetTest, DraftsOfFieldsNoLongerOfferedAreDroppedWithAWarning)
{
    // Before: such a draft was checked against another field's rules, failed
    // for ever and blocked every later save.
    auto* sheet = open(fourStages());
    click(sheet->rail()->stepAt(3));
    type(sheet, "systolic_bp_v1", QStringLiteral("120"));
    click(sheet->rail()->stepAt(2));
    // Leaves two drafts: a blood pressure whose stage is about to go, and a heart rate whose stage
    // stays.
    type(sheet, "heart_rate_v1", QStringLiteral("72"));
    QList<StageView> update = fourStages();
    update[3].writable = false;
    stagesFeed.add(update);
    QApplication::processEvents();
    // The draft without a field must not count as an error, or the save below would be refused.
    EXPECT_TRUE(sheet->drafts().errors().isEmpty());
    click(sheet->saveButton());
    QApplication::processEvents();
    // Only the heart rate reaches the record callback. The blood pressure is dropped when saving,
    // and the toast says so.
    EXPECT_EQ(records, QStringList{QStringLiteral("heart_rate_v1@1 {\"bpm\":72}")});
    EXPECT_TRUE(sheet->drafts().isEmpty());
    EXPECT_EQ(toast(), QStringLiteral("Some values weren't saved: their fields are no longer available to you."));
    // Step 2 is the last step after the update, where a full save would close the sheet; with a
    // value dropped it stays open.
    EXPECT_FALSE(closed);
}

TEST_F(RecordSheetTest, NarrowWindowsGetTheBottomSheetAndArabicGetsItsTexts)
{
    // The two widths lie on either side of the limit: 599 gives the bottom sheet with its drag
    // handle, 600 the dialog without one.
    auto* narrow = open(fourStages(), 599);
    EXPECT_EQ(ResponsiveModal::of(narrow)->form(), ResponsiveModal::Form::sheet);
    EXPECT_NE(narrow->dragHandle(), nullptr);
    auto* wide = open(fourStages(), 600);
    EXPECT_EQ(ResponsiveModal::of(wide)->form(), ResponsiveModal::Form::dialog);
    EXPECT_EQ(wide->dragHandle(), nullptr);

    // The window is replaced by hand here, so the open sheet's task has to be finished first.
    closeSheet();
    window = std::make_unique<QWidget>();
    window->setLocale(QLocale(QLocale::Arabic));
    window->resize(800, 760);
    window->show();
    auto o = options(fourStages());
    // Two is a case of its own in Arabic: the notice uses the dual form of the noun and carries no
    // digit.
    o.stages[2].unsupportedCount = 2;
    task.emplace(ClinicalRecordSheet::show(window.get(), o));
    QApplication::processEvents();
    auto* sheet = window->findChild<ClinicalRecordSheetBody*>();
    ASSERT_NE(sheet, nullptr);
    click(sheet->rail()->stepAt(2));
    QStringList texts;
    for (auto* l : sheet->findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("تسجيل البيانات السريرية")));
    EXPECT_TRUE(texts.contains(QStringLiteral("حقلان يحتاجان إصدارًا أحدث من التطبيق"))) << texts.join(u'|').toStdString();
    type(sheet, "heart_rate_v1", QStringLiteral("900"));
    click(sheet->saveButton());
    ASSERT_NE(field(sheet, "heart_rate_v1"), nullptr);
    EXPECT_TRUE(field(sheet, "heart_rate_v1")->errorText().contains(QStringLiteral("يجب")));
    // The weight is on the step before: a save shows the first step in error.
    click(sheet->rail()->stepAt(1));
    // 600 typed in Arabic digits, above the upper limit of 500. The message can only be the range
    // error if those digits were read as a number.
    type(sheet, "weight_v1", QStringLiteral("٦٠٠"));
    click(sheet->saveButton());
    ASSERT_NE(field(sheet, "weight_v1"), nullptr);
    // The range under the field in Arabic digits, its decimal point Arabic too.
    const QString weight = field(sheet, "weight_v1")->errorText();
    EXPECT_TRUE(weight.contains(QStringLiteral("بين ٠٫٢ و٥٠٠"))) << weight.toStdString();
    // The range must not slip back to Western digits anywhere in the message.
    EXPECT_FALSE(weight.contains(QRegularExpression(QStringLiteral("[0-9]")))) << weight.toStdString();
}

TEST_F(RecordSheetTest, TheSheetInFourLooksAndBothForms)
{
    // Eight rounds: four looks, each as a dialog at 800 pixels and as a bottom sheet at 420.
    for (const auto& look : test::looks) {
        for (const int width : {800, 420}) {
            closeSheet();
            // Applied before the window is built, so the sheet is created under the look it is
            // checked in.
            AppTheme::apply(AppTheme::of(look.dark, look.locale()), qApp);
            window = std::make_unique<QWidget>();
            window->setLocale(look.locale());
            window->setLayoutDirection(look.arabic ? Qt::RightToLeft : Qt::LeftToRight);
            window->resize(width, 760);
            window->show();
            auto o = options(test::demoBlueprintStages());
            // Only the narrow rounds carry the outdated-app state, so the layout is checked both
            // with and without it.
            o.appOutdated = width < 600;
            task.emplace(ClinicalRecordSheet::show(window.get(), o));
            QApplication::processEvents();
            auto* sheet = window->findChild<ClinicalRecordSheetBody*>();
            ASSERT_NE(sheet, nullptr);
            click(sheet->rail()->stepAt(2));
            type(sheet, "weight_v1", QStringLiteral("72.5"));
            type(sheet, "heart_rate_v1", QStringLiteral("400"));
            click(sheet->saveButton());
            // The errors' height brings the scroll bar in; the content takes its width on the next pass.
            QApplication::processEvents();
            QApplication::processEvents();
            // The name tells a failing round apart: dark Arabic is record-sheet-ar-dark at 800
            // pixels and record-sheet-sheet-ar-dark at 420.
            test::expectSoundLayout(*window, QStringLiteral("record-sheet-") + (width < 600 ? QStringLiteral("sheet-") : QString())
                                                 + look.name());
            test::expectEveryControlFound(*window, QStringLiteral("record-sheet-") + (width < 600 ? QStringLiteral("sheet-") : QString())
                                                       + look.name());
        }
    }
    // The theme belongs to the whole application, so later tests would otherwise start in the last
    // look, dark Arabic.
    AppTheme::apply(AppTheme::lightTheme(QLocale(QLocale::English)), qApp);
}

} // namespace
} // namespace orv
