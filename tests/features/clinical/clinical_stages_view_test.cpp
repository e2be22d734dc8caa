// The Clinical tab's stages view offscreen: empty states, the three width
// classes, the rails following the reading position, folded cards on Save,
// the dock count and the visit's draft slot, the mend, and Arabic.
#include "clinical_looks.h"
#include "clinical_typing.h"

#include "core/logging/logger.h"
#include "core/theme/motion.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/visit_draft_registry.h"
#include "features/clinical/presentation/widgets/clinical_stages_view.h"
#include "features/clinical/presentation/widgets/clinical_component_field.h"
#include "features/clinical/presentation/widgets/clinical_input_box.h"
#include "features/clinical/presentation/widgets/clinical_stage_parts.h"
#include "support/fake_clinical_data.h"
#include "support/held_calls.h"
#include "support/virtual_time.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace orv {
namespace {

using clinical::StageView;
using Arrangement = ClinicalStagesView::Arrangement;

// The labels come from the key alone, so "check_in" reads "check in" in English and the same words
// after an Arabic prefix. Tests that need the demo wording take demoBlueprintStages() instead.
StageView clinicalStagesViewStage(const char* key, QStringList ids, bool satisfied = false)
{
    QList<clinical::ComponentView> components;
    for (const auto& id : ids)
        components << test::componentView(id);
    StageView s = test::stageView(QString::fromLatin1(key), components);
    s.satisfied = satisfied;
    s.labelEn = QString::fromLatin1(key).replace(u'_', u' ');
    s.labelAr = QStringLiteral("مرحلة ") + s.labelEn;
    return s;
}

QList<StageView> stages()
{
    // Tests address these stages by index: 0 is satisfied, so a view opens on 1, and the
    // examination at 2 holds six components. Reordering them or changing a satisfied flag breaks
    // the expected current stage, and adding an examination component breaks the Arabic chip
    // count.
    return {clinicalStagesViewStage("check_in", {QStringLiteral("dob_estimated_v1")}, true),
            clinicalStagesViewStage("complaint", {QStringLiteral("presenting_complaint_v1")}),
            clinicalStagesViewStage("examination", {QStringLiteral("weight_v1"), QStringLiteral("height_v1"), QStringLiteral("systolic_bp_v1"),
                                  QStringLiteral("diastolic_bp_v1"), QStringLiteral("heart_rate_v1"),
                                  QStringLiteral("temperature_v1")}),
            clinicalStagesViewStage("history", {QStringLiteral("allergies_v1"), QStringLiteral("chronic_diseases_v1")})};
}

class StagesViewTest : public ::testing::Test {
protected:
    // The motion switch is global to the process, so TearDown turns it on again for whatever test
    // runs next.
    void SetUp() override { Motion::setEnabled(false); }
    void TearDown() override
    {
        Motion::setEnabled(true);
        // The snackbar is reached through a static call, not through the fixture, so a card left
        // here could be read by toast() in a later test.
        if (auto* card = AppSnackbar::current())
            delete card;
        window.reset();
    }

    // Makes a fresh window and view on every call, so one test may open several in turn. Assigning
    // the new window deletes the old one with its view, and pointers to earlier cards or fields
    // must not be used afterwards. hostWidth is what the view is told, width is what it really
    // gets, and the two may differ on purpose.
    ClinicalStagesView* open(QList<StageView> given, int width = 800, int height = 700,
                             std::optional<int> hostWidth = std::nullopt)
    {
        window = std::make_unique<QWidget>();
        window->resize(width, height);
        // The options carry no registry, so this scope on the window is what ties the view's
        // drafts to the registry the tests query. The window owns it.
        new VisitDraftScope(&registry, window.get());
        ClinicalStagesView::Options o;
        o.stages = std::move(given);
        o.stagesStream = feed.stream();
        o.sending = sending.stream();
        o.clock = &time;
        o.width = hostWidth;
        // Stands in for storage. The call is noted before it waits or throws, so records also
        // counts calls that were held or that failed.
        o.record = [this](QString id, int, Json value) -> QCoro::Task<> {
            records << id + u' ' + QString::fromStdString(value.dump());
            co_await gate.pass();
            // Outcomes are taken one per call, in order. A null entry means success, and so does
            // an empty list: {nullptr, error} lets the first value through and fails the second.
            if (!throws.isEmpty()) {
                if (auto e = throws.takeFirst())
                    std::rethrow_exception(e);
            }
        };
        view = new ClinicalStagesView(std::move(o), window.get());
        // Taken before the geometry is set and the window shown, so these are the constructor's
        // own cards. A rebuild caused by the first resize can then be told from the first build.
        firstCards.clear();
        for (auto* card : view->cards())
            firstCards << card;
        view->setGeometry(0, 0, width, height);
        window->show();
        QApplication::processEvents();
        return view;
    }
    // No layout joins the two widgets, so both are resized by hand. The height becomes 700
    // whatever open() was given.
    void resize(int width)
    {
        window->resize(width, 700);
        view->setGeometry(0, 0, width, 700);
        QApplication::processEvents();
    }
    // Searches only the cards that exist now. In the steps arrangement that is the current stage's
    // card, so a test must go to a stage before it types there, or gets null.
    ClinicalComponentField* field(const char* id) const
    {
        QList<ClinicalComponentField*> all;
        for (auto* c : view->cards())
            all << c->fields();
        return test::fieldOf(all, id);
    }
    void type(const char* id, const QString& text) { test::retype(field(id), text); }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    QString toast() const { return AppSnackbar::current() ? AppSnackbar::current()->message() : QString(); }

    test::VirtualTime time{QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC)};
    // The view reads these streams, the clock and the gate through the fixture, so they have to
    // outlive it. TearDown deletes the window, and the view with it, before any member is
    // destroyed.
    StreamController<QList<StageView>> feed;
    StreamController<bool> sending;
    VisitDraftRegistry registry;
    // Grows across saves and across calls of open(). A test that counts the calls of a later save
    // clears it first.
    QStringList records;
    QList<std::exception_ptr> throws;
    test::HeldCalls<> gate;
    std::unique_ptr<QWidget> window;
    ClinicalStagesView* view = nullptr;
    // The cards the view was constructed with.
    QList<QPointer<ClinicalStageCard>> firstCards;
};

TEST_F(StagesViewTest, EmptyStatesTellWhetherTheClinicCollectsAnything)
{
    // Both cases end in an empty state but for different reasons: no stages at all, or stages of
    // which none is writable. The text has to tell them apart.
    QList<StageView> readOnly = stages();
    for (auto& s : readOnly)
        s.writable = false;
    const struct {
        QList<StageView> given;
        const char* text;
    } cases[] = {{{}, "This clinic doesn't collect anything here yet."}, {readOnly, "Nothing here is yours to record."}};
    for (const auto& c : cases) {
        open(c.given);
        ASSERT_NE(view->emptyState(), nullptr);
        QStringList texts;
        for (auto* l : view->emptyState()->findChildren<QLabel*>())
            texts << l->text();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.text))) << c.text;
        EXPECT_EQ(view->dock(), nullptr);
    }
}

TEST_F(StagesViewTest, TheArrangementAndDockFollowTheWidth)
{
    // The widths sit in pairs on both sides of the two limits: 529 and 530 part steps from list,
    // 719 and 720 part the full-width dock from the floating one. The step from 530 to 719 stays
    // within one class, so its expected log line is null.
    const struct {
        int width;
        Arrangement arrangement;
        bool dockWide;
        bool nav;
        const char* logged;
    } cases[] = {{529, Arrangement::steps, false, true, "steps, full-width dock at width 529"},
                 {530, Arrangement::list, false, false, "list, full-width dock at width 530"},
                 {719, Arrangement::list, false, false, nullptr},
                 {720, Arrangement::list, true, false, "list, floating dock at width 720"}};
    // Opening at 800 puts the view in the widest class, so the first case, 529, is a real change
    // and must be logged.
    open(stages(), 800);
    type("weight_v1", QStringLiteral("70"));
    QStringList lines;
    // Keeps only this tab's logger, as a line from any other would break the exact comparison
    // below.
    auto logs = LogHub::instance().records().listen([&](const LogRecord& r) {
        if (r.loggerName == QLatin1String("ClinicalTab"))
            lines << r.message;
    });
    for (const auto& c : cases) {
        // Emptied before the resize, so the lines compared belong to this width alone.
        lines.clear();
        resize(c.width);
        // Only a change of class is logged, as the session log's reader needs it.
        EXPECT_EQ(lines, c.logged ? QStringList{QString::fromLatin1(c.logged)} : QStringList()) << c.width;
        EXPECT_EQ(view->arrangement(), c.arrangement) << c.width;
        EXPECT_EQ(view->dockWide(), c.dockWide) << c.width;
        EXPECT_EQ(view->backButton() != nullptr, c.nav) << c.width;
        EXPECT_EQ(view->verticalRail() != nullptr, c.arrangement == Arrangement::list) << c.width;
        EXPECT_EQ(view->horizontalRail() != nullptr, c.arrangement == Arrangement::steps) << c.width;
        // Drafts and the current stage survive every change of arrangement.
        EXPECT_EQ(view->drafts().draftIds(), QStringList{QStringLiteral("weight_v1")}) << c.width;
        // The draft belongs to stage 2, so this also shows that typing into a later card does not
        // move the current stage away from 1.
        EXPECT_EQ(view->current(), 1) << c.width;
    }
    // One stage: no rail and no Back/Next at any width.
    open({clinicalStagesViewStage("check_in", {QStringLiteral("dob_estimated_v1")})}, 500);
    // At 500 several stages would bring both the horizontal rail and Back, so their absence here
    // is due to the single stage.
    EXPECT_EQ(view->horizontalRail(), nullptr);
    EXPECT_EQ(view->backButton(), nullptr);
}

// Building the stages is most of a visit's first frame: a view told its
// host's width is not built again by its first resize.
TEST_F(StagesViewTest, AViewToldItsWidthIsBuiltOnceForIt)
{
    // Processing events does not deliver deferred deletes when no event loop runs, so they are
    // sent by hand. Otherwise a replaced card could still be alive and its pointer non-null. The
    // comparison with the view's first card also catches an old card that lives on but is no
    // longer shown.
    const auto kept = [this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !firstCards.isEmpty() && firstCards.first() && view->cards().value(0) == firstCards.first().data();
    };
    open(stages(), 800, 700, 800);
    EXPECT_EQ(view->arrangement(), Arrangement::list);
    EXPECT_EQ(view->current(), 1);
    EXPECT_TRUE(kept()) << "the first resize built it again";
    // Stages that changed are shown.
    QList<StageView> changed = stages();
    // One changed flag on one stage is enough to replace the cards, and the list still ends with
    // four, one for each stage.
    changed[1].satisfied = true;
    feed.add(changed);
    QApplication::processEvents();
    EXPECT_FALSE(kept());
    EXPECT_EQ(view->cards().size(), 4);

    // A host whose width was a guess still gets the arrangement of the real one.
    open(stages(), 500, 700, 800);
    // The view was told 800, which means list, but got 500, which is below 530, so the real width
    // decides.
    EXPECT_EQ(view->arrangement(), Arrangement::steps);
}

TEST_F(StagesViewTest, TheRailFollowsTheReadingPositionAndAChoiceScrollsAndOpens)
{
    // The low height leaves more content than fits, which gives the scroll bar room to move.
    open(stages(), 800, 320);
    ASSERT_EQ(view->arrangement(), Arrangement::list);
    EXPECT_EQ(view->current(), 1) << "the first stage still lacking data";
    // Fold the last card, then choose it on the rail: it opens and comes near the top.
    auto* history = view->cards().last();
    click(history->header());
    EXPECT_TRUE(history->folded());
    click(view->verticalRail()->rowAt(3));
    QApplication::processEvents();
    EXPECT_FALSE(history->folded());
    EXPECT_EQ(view->current(), 3);
    // Scrolling back to the top makes the first card current.
    view->scroller()->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    EXPECT_EQ(view->current(), 0);
    // Stops ten pixels short of the third card's top. A card counts as the one being read slightly
    // before it reaches the top edge.
    view->scroller()->verticalScrollBar()->setValue(view->cards()[2]->y() - 10);
    QApplication::processEvents();
    EXPECT_EQ(view->current(), 2);
}

TEST_F(StagesViewTest, SaveOpensFoldedCardsWithErrorsThenCountsDownToNothing)
{
    open(stages(), 800);
    // 900 is refused only on Save. Until then it counts as a draft, which is why the dock says two
    // values.
    type("weight_v1", QStringLiteral("900"));
    type("presenting_complaint_v1", QStringLiteral("Cough"));
    EXPECT_EQ(view->dockCount()->text(), QStringLiteral("2 values to save"));
    EXPECT_TRUE(registry.isDirty(VisitDraftSlot::clinical));
    auto* exam = view->cards()[2];
    click(exam->header());
    ASSERT_TRUE(exam->folded());

    click(view->saveButton());
    // One invalid value holds back the whole save: the valid complaint is not recorded either.
    EXPECT_TRUE(records.isEmpty());
    EXPECT_FALSE(exam->folded()) << "a folded card holding an invalid value opens";
    // The stage was 1 before the click, so Save itself moves the reader to the card with the
    // error.
    EXPECT_EQ(view->current(), 2);

    type("weight_v1", QStringLiteral("70"));
    click(view->saveButton());
    QApplication::processEvents();
    EXPECT_EQ(records.size(), 2);
    EXPECT_EQ(view->dockCount()->text(), QStringLiteral("Nothing to save"));
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::clinical));
    EXPECT_EQ(toast(), QStringLiteral("Clinical data saved"));
    EXPECT_EQ(view->current(), 2) << "the view stays on its stage";
}

TEST_F(StagesViewTest, AFailedRecordKeepsTheRestAndValuesOfHiddenFieldsAreNeverCalledSaved)
{
    open(stages(), 800);
    type("weight_v1", QStringLiteral("70"));
    type("height_v1", QStringLiteral("170"));
    // Weight is recorded first and succeeds, height comes second and throws. Only the height draft
    // may remain, and the slot stays dirty because of it.
    throws = {nullptr, std::make_exception_ptr(std::runtime_error("storage full"))};
    click(view->saveButton());
    QApplication::processEvents();
    EXPECT_EQ(toast(), QStringLiteral("Couldn't save on this device. Try again."));
    EXPECT_EQ(view->drafts().draftIds(), QStringList{QStringLiteral("height_v1")});
    EXPECT_TRUE(registry.isDirty(VisitDraftSlot::clinical));

    // Before: a draft of a field no longer shown stayed counted and Save
    // still said "Clinical data saved".
    type("presenting_complaint_v1", QStringLiteral("Cough"));
    // Making the examination read-only takes away the height field while its draft is still
    // pending. Both prepared outcomes are used up by now, so the complaint is recorded without
    // error.
    QList<StageView> update = stages();
    update[2].writable = false;
    feed.add(update);
    QApplication::processEvents();
    click(view->saveButton());
    QApplication::processEvents();
    EXPECT_EQ(records.last(), QStringLiteral("presenting_complaint_v1 {\"text\":\"Cough\"}"));
    // The height draft is dropped, not kept for later, and the toast has to say so.
    EXPECT_TRUE(view->drafts().isEmpty());
    EXPECT_EQ(view->dockCount()->text(), QStringLiteral("Nothing to save"));
    EXPECT_EQ(toast(), QStringLiteral("Some values weren't saved: their fields are no longer available to you."));
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::clinical));
}

// Another visit tab shown while a save runs: the save still ends. Its
// outcome is a toast on the window, and the tab shows its fields' state and
// an enabled Save when it shows again.
TEST_F(StagesViewTest, ASaveEndedWhileTheTabIsHiddenIsResetAndReported)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "fails" : "saved");
        open(stages(), 800);
        type("weight_v1", QStringLiteral("70"));
        type("height_v1", QStringLiteral("170"));
        if (fails)
            throws = {nullptr, std::make_exception_ptr(std::runtime_error("storage full"))};
        // Set before the click, so the first record call waits at the gate and the save is certain
        // to be running when the tab is hidden.
        gate.holding = true;
        click(view->saveButton());
        ASSERT_TRUE(view->saving());
        view->hide();
        // Holding ends before the release. The release frees only the weight call, and the height
        // call that follows must find the gate open, or the save would never end.
        gate.holding = false;
        gate.release();
        QApplication::processEvents();
        EXPECT_FALSE(view->saving()) << "the busy state never outlives the save";
        EXPECT_EQ(toast(), fails ? QStringLiteral("Couldn't save on this device. Try again.")
                                 : QStringLiteral("Clinical data saved"));
        EXPECT_EQ(registry.isDirty(VisitDraftSlot::clinical), fails);
        view->show();
        QApplication::processEvents();
        EXPECT_EQ(view->drafts().draftIds(), fails ? QStringList{QStringLiteral("height_v1")} : QStringList{});
        EXPECT_EQ(view->dockCount()->text(), fails ? QStringLiteral("1 value to save") : QStringLiteral("Nothing to save"));
        if (fails) {
            // Cleared so that the next count covers the second save alone. That save has only
            // height left, and no error is queued for it.
            records.clear();
            click(view->saveButton());
            QApplication::processEvents();
            ASSERT_EQ(records.size(), 1) << "Save works again";
            EXPECT_TRUE(records[0].startsWith(QStringLiteral("height_v1 ")));
        }
        // Both rounds share one fixture, so leftovers of the first are removed here.
        throws.clear();
        records.clear();
    }
}

TEST_F(StagesViewTest, ArabicCountsAndChevronsAndTheSlotClearsWhenTheViewGoes)
{
    auto* v = open(stages(), 500);
    v->setLocale(QLocale(QLocale::Arabic));
    v->setLayoutDirection(Qt::RightToLeft);
    QApplication::processEvents();
    QApplication::processEvents();
    // At 500 only the current stage has a card, so the examination must be shown before its fields
    // can be typed into.
    v->goTo(2);
    type("weight_v1", QStringLiteral("70"));
    type("height_v1", QStringLiteral("170"));
    // Arabic has a dual: two values are one word without a digit, while three take the plural with
    // an Arabic-Indic digit.
    EXPECT_EQ(view->dockCount()->text(), QStringLiteral("قيمتان للحفظ"));
    type("heart_rate_v1", QStringLiteral("80"));
    EXPECT_EQ(view->dockCount()->text(), QStringLiteral("٣ قيم للحفظ"));
    EXPECT_EQ(view->backButton()->toolTip(), QStringLiteral("رجوع"));
    ASSERT_EQ(view->cards().size(), 1) << "one card in the steps arrangement";
    // Three of the six fields hold drafts by now, yet the chip still says six, as typing alone
    // does not count as recorded.
    EXPECT_EQ(view->cards().first()->chipText(), QStringLiteral("٦ مطلوبة"));
    EXPECT_TRUE(registry.isDirty(VisitDraftSlot::clinical));
    // Deleting the view by hand also takes it off its parent, so the window does not delete it
    // again. The pointer dangles from here on and must not be used.
    delete view;
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::clinical));
}

TEST_F(StagesViewTest, TheViewInFourLooksAndThreeWidths)
{
    for (const auto& look : test::looks) {
        // One width for each class: 880 is a list with a floating dock, 620 a list with a
        // full-width dock, 480 the steps.
        for (const int width : {880, 620, 480}) {
            // The theme belongs to the whole application, so it is applied before the window is
            // built, and the light English one is put back after the loops.
            AppTheme::apply(AppTheme::of(look.dark, look.locale()), qApp);
            // Built here and not through open(), since locale and direction are set on the window
            // before the view exists.
            window = std::make_unique<QWidget>();
            window->setLocale(look.locale());
            window->setLayoutDirection(look.arabic ? Qt::RightToLeft : Qt::LeftToRight);
            window->resize(width, 760);
            ClinicalStagesView::Options o;
            o.stages = test::demoBlueprintStages();
            o.stages[3].unsupportedCount = 3;
            o.stagesStream = feed.stream();
            o.sending = sending.stream();
            o.clock = &time;
            o.appOutdated = true;
            o.record = [](QString, int, Json) -> QCoro::Task<> { co_return; };
            view = new ClinicalStagesView(std::move(o), window.get());
            view->setGeometry(0, 0, width, 760);
            window->show();
            QApplication::processEvents();
            // Without this the 480 width would have no card for the examination, and the typing
            // below would find no field.
            view->goTo(2);
            QApplication::processEvents();
            type("weight_v1", QStringLiteral("72.5"));
            type("heart_rate_v1", QStringLiteral("400"));
            click(view->saveButton());
            QApplication::processEvents();
            // Width and look are part of the name, so a failure points to one combination.
            test::expectSoundLayout(*window, QStringLiteral("clinical-tab-") + QString::number(width) + u'-' + look.name());
            test::expectEveryControlFound(*window, QStringLiteral("clinical-tab-") + QString::number(width) + u'-' + look.name());
        }
    }
    AppTheme::apply(AppTheme::lightTheme(QLocale(QLocale::English)), qApp);
}

} // namespace
} // namespace orv

namespace orv {
namespace {

// On a small window the rail narrows its steps, so the last one is not cut off.
TEST(ClinicalStepRailTest, ANarrowRailNarrowsItsStepsDownToAFloor)
{
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // The 118 given here is the widest a step gets. The room is shared among four steps: 360
        // gives 90 each, 900 would give 225 but stays at 118, and 200 would give 50 but stops at
        // the floor of 76.
        ClinicalStepRail rail({.stepWidth = 118, .circle = 28, .tabLook = true}, [](int) {});
        rail.setLayoutDirection(direction);
        rail.setSteps(test::demoBlueprintStages(), 0, false);
        rail.resize(360, rail.height());
        rail.show();
        QApplication::processEvents();
        EXPECT_EQ(rail.stepWidth(), 90);
        const QWidget* last = rail.stepAt(3);
        // The step's rectangle is moved into the rail's coordinates and checked on all sides,
        // because the last step lies at the right end or, in right-to-left, at the left.
        const QRect inRail(last->mapTo(&rail, QPoint()), last->size());
        EXPECT_TRUE(rail.rect().contains(inRail)) << "the last step is cut off";
        // Widening after the narrow case shows that a shrunken step grows back.
        rail.resize(900, rail.height());
        QApplication::processEvents();
        EXPECT_EQ(rail.stepWidth(), 118);
        rail.resize(200, rail.height());
        QApplication::processEvents();
        EXPECT_EQ(rail.stepWidth(), 76);
    }
}

} // namespace
} // namespace orv
