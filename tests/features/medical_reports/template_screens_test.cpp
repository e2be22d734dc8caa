/*
 * Drives the template dialogs and the templates page with real key and mouse events in one shown
 * window, over a repository that leaves a request open until the test answers it by key, such as
 * "list" or "update 4". A typical test opens a dialog or page, types and clicks, checks the
 * repository's log or open requests, and then answers with a value or a failure. After that it
 * looks at the widgets, the cubit's state and the snackbar. Widgets that are replaced or closed go
 * only when posted events run, so settle() comes before checks that something is gone or counted.
 */
#include "features/medical_reports/presentation/state/template_cubit.h"
#include "features/medical_reports/presentation/pages/report_templates_page.h"
#include "features/medical_reports/presentation/widgets/template_dialogs.h"

#include "features/medical_reports/domain/usecases/medical_report_use_cases.h"

#include "core/theme/motion.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/shared_controls.h"
#include "features/medical_reports/hand_report_repositories.h"
#include "support/leave_table.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>
#include <QTest>

#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace Qt::StringLiterals;

// Both ids are set here, which is what gives a card its edit control; a template without the first
// or the second shows none. The title passes through fromLatin1, so it must be Latin-1 text.
MedicalReportTemplate own(qint64 id, const char* title = "School note")
{
    return MedicalReportTemplate{id, 11, QString::fromLatin1(title), u"[NAME] could not attend school."_s};
}

// Lets replaced widgets and closed modals go, as the event loop does
// between a click and an answer.
void settle()
{
    // processEvents() alone does not reliably deliver deferred deletes while no event loop is
    // running, so they are sent by type first. Otherwise findChild() could still return a widget
    // that was already given up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// The window and the repository are new for each test, while the motion switch and the snackbar
// are reached through static calls and so have to be put back by hand.
class TemplateScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without animations the tests can look at a dialog straight after the click that opens or
        // closes it.
        Motion::setEnabled(false);
        window.resize(1000, 760);
        window.show();
        // Key clicks, focus and grabbed pixels need a window that is really on screen. A fatal
        // failure in SetUp() also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        // A snackbar left standing could be read by the next test as its own. Deleting null does
        // nothing, so a test that showed none needs no check.
        delete AppSnackbar::current();
        Motion::setEnabled(true);
    }

    // The five use cases share one repository, so whatever the cubit asks for ends up in the same
    // log and is answered in the same place. Each call builds a separate cubit with its own state.
    std::shared_ptr<TemplateCubit> makeCubit()
    {
        return std::make_shared<TemplateCubit>(
            std::make_shared<GetTemplatesUseCase>(repo), std::make_shared<CreateTemplateUseCase>(repo),
            std::make_shared<CreateTemplateFromSampleUseCase>(repo), std::make_shared<UpdateTemplateUseCase>(repo),
            std::make_shared<DeleteTemplateUseCase>(repo));
    }
    // Looks only into the window's current modal. The result is null when there is no modal, when
    // it has no content, or when it holds another kind of form, so a dialog covered by a second
    // modal is not found either.
    template <typename Dialog>
    Dialog* open() const
    {
        // The forms sit in a scroll area of their own.
        ResponsiveModal* modal = ResponsiveModal::current(&window);
        if (!modal || !modal->content())
            return nullptr;
        if (auto* dialog = qobject_cast<Dialog*>(modal->content()))
            return dialog;
        return modal->content()->findChild<Dialog*>();
    }
    // Types at the cursor without clearing the field, so a second call adds to what the first one
    // left.
    static void type(TemplateDialogField* field, const QString& text)
    {
        field->input()->setFocus();
        const QStringList parts = text.split(u'\n');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            // Return is pressed between the parts, not after each: "a\n" splits into "a" and "",
            // which gives one Return after the "a".
            if (i > 0)
                QTest::keyClick(field->input(), Qt::Key_Return);
            QTest::keyClicks(field->input(), parts[i]);
        }
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    // Empty means that no snackbar is up, which is how the tests check that nothing was announced.
    QString snackbar() const { return AppSnackbar::current() ? AppSnackbar::current()->message() : QString(); }
    void clearSnackbar() const
    {
        delete AppSnackbar::current();
        settle();
    }
    // The page over a first answer of templates.
    ReportTemplatesPage* page(QList<MedicalReportTemplate> templates)
    {
        // The window is the parent and deletes the page with itself, so callers keep a plain
        // pointer.
        auto* p = new ReportTemplatesPage(makeCubit(), &window);
        p->resize(window.size());
        p->show();
        // Opening the page has already sent "list", and this answers it. It is an EXPECT because
        // the fatal assertions of gtest work only in functions that return void.
        EXPECT_TRUE(repo->answer<QList<MedicalReportTemplate>>(u"list"_s, std::move(templates)));
        settle();
        return p;
    }

    // Declared before the window, so the window and the widgets in it are destroyed first.
    std::shared_ptr<test::HandTemplates> repo = std::make_shared<test::HandTemplates>();
    QWidget window;
};

TEST_F(TemplateScreensTest, TheEditDialogSpeaksOnlyAfterTheFirstSave)
{
    auto cubit = makeCubit();
    // The returned task is kept to the end, where it must be ready once the dialog has closed.
    auto shown = showTemplateEditDialog(&window, *cubit);
    auto* dialog = open<TemplateEditDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->titleError()->isVisibleTo(dialog));
    EXPECT_FALSE(dialog->bodyError()->isVisibleTo(dialog));

    // Spaces alone count as no title, so the first Save marks the title as well as the untouched
    // body.
    type(dialog->titleField(), u"   "_s);
    click(dialog->submitButton());
    EXPECT_TRUE(dialog->titleError()->isVisibleTo(dialog));
    EXPECT_EQ(dialog->titleError()->text(), u"Add a title"_s);
    EXPECT_TRUE(dialog->bodyError()->isVisibleTo(dialog));
    EXPECT_TRUE(dialog->titleField()->hasError());
    // The form checks its fields before it calls the cubit, so the repository hears nothing of a
    // refused Save.
    EXPECT_TRUE(repo->log.isEmpty());

    // This lands after the three spaces typed before, so the field now reads "   Leave  ". Only
    // the title's message goes; the body's stays until the body gets text.
    type(dialog->titleField(), u"Leave  "_s);
    EXPECT_FALSE(dialog->titleError()->isVisibleTo(dialog)) << "messages follow the typing";
    EXPECT_TRUE(dialog->bodyError()->isVisibleTo(dialog));
    type(dialog->bodyField(), u"  [NAME] rests.\n"_s);
    click(dialog->submitButton());
    // The title is sent trimmed: "   Leave  " in the field arrives as "Leave", which is also part
    // of the key used to answer the request.
    EXPECT_EQ(repo->log, QStringList{u"create Leave"_s});
    EXPECT_TRUE(dialog->submitButton()->isBusy());
    EXPECT_FALSE(dialog->cancelButton()->isEnabled());
    click(dialog->submitButton());
    EXPECT_EQ(repo->log.size(), 1) << "Save does nothing while it runs";

    // A failure shows in the banner; the dialog stays with its texts.
    ASSERT_TRUE(repo->answer<MedicalReportTemplate>(u"create Leave"_s, fail(Failure{FailureKind::Server, u"unexpected"_s})));
    EXPECT_TRUE(dialog->banner()->isVisibleTo(dialog));
    EXPECT_FALSE(dialog->banner()->text().isEmpty());
    // Trimming touches only what is sent. The field keeps the spaces as typed, and the failure
    // stays in the banner without a snackbar.
    EXPECT_EQ(dialog->titleField()->text(), u"   Leave  "_s);
    EXPECT_TRUE(snackbar().isEmpty());

    // Saving again after a failure sends the same texts, so the new request opens under the same
    // key.
    click(dialog->submitButton());
    ASSERT_TRUE(repo->answer<MedicalReportTemplate>(u"create Leave"_s, own(9, "Leave")));
    EXPECT_EQ(snackbar(), u"Template created"_s);
    EXPECT_EQ(cubit->state().actionStatus, TemplateActionStatus::idle) << "the dialog resets its own outcome";
    settle();
    EXPECT_FALSE(open<TemplateEditDialog>());
    EXPECT_TRUE(shown.isReady());
}

// A typed template or sample is asked about before Escape or a click
// outside drops it.
TEST_F(TemplateScreensTest, TypedTemplatesAskBeforeEscapeOrAClickOutside)
{
    auto cubit = makeCubit();
    for (const bool fromSample : {false, true}) {
        SCOPED_TRACE(fromSample ? "from a sample" : "written");
        // Optional, because a task exists only between open and cleanUp, and the table may open
        // the dialog more than once.
        std::optional<QCoro::Task<>> shown;
        test::LeavePlace place;
        place.open = [&](const QLocale& locale) {
            // The locale is set before the dialog is built, so that the dialog starts out with it.
            window.setLocale(locale);
            shown.emplace(fromSample ? showTemplateFromSampleDialog(&window, *cubit)
                                     : showTemplateEditDialog(&window, *cubit));
        };
        place.window = [&]() -> QWidget* { return &window; };
        place.type = [&] {
            if (fromSample)
                type(open<TemplateFromSampleDialog>()->sampleField(), u"Sick leave for three days"_s);
            else
                type(open<TemplateEditDialog>()->bodyField(), u"Rest at home"_s);
        };
        // Found in the window: the question is the current modal while it asks.
        place.isOpen = [&] {
            return fromSample ? window.findChild<TemplateFromSampleDialog*>() != nullptr
                              : window.findChild<TemplateEditDialog*>() != nullptr;
        };
        // The barrier is the part of the modal around the card. A click at (3, 3) lands in its
        // corner, clear of the form.
        place.ways = {
            {"escape", [&] { QTest::keyClick(ResponsiveModal::current(&window), Qt::Key_Escape); }},
            {"barrier", [&] { QTest::mouseClick(ResponsiveModal::current(&window), Qt::LeftButton, {}, QPoint(3, 3)); }},
        };
        // The modal is dismissed first and the task dropped after it, so that the next opening
        // starts with neither.
        place.cleanUp = [&] {
            test::dismissCurrentModal(&window);
            shown.reset();
        };
        test::expectLeaveTable(place);
    }
    EXPECT_TRUE(repo->log.isEmpty()) << "a dismissal sends nothing";
}

TEST_F(TemplateScreensTest, OnAnArabicPageTheBodyStartsAtTheRightEachLineInItsScript)
{
    window.setLayoutDirection(Qt::RightToLeft);
    auto cubit = makeCubit();
    auto shown = showTemplateEditDialog(&window, *cubit);
    auto* dialog = open<TemplateEditDialog>();
    ASSERT_TRUE(dialog);
    type(dialog->bodyField(), u"[NAME] was seen today."_s);
    auto* body = qobject_cast<QPlainTextEdit*>(dialog->bodyField()->input());
    ASSERT_TRUE(body);
    const QTextOption option = body->document()->defaultTextOption();
    // Qt swaps left and right for a plain AlignRight in right-to-left text. AlignAbsolute stops
    // that, so the body stays at the right whichever direction a line takes.
    EXPECT_EQ(option.alignment(), Qt::AlignRight | Qt::AlignAbsolute);
    // Not forced right to left: an English sample keeps its full stop at its end.
    EXPECT_EQ(option.textDirection(), Qt::LayoutDirectionAuto);
    click(dialog->cancelButton());
    settle();
    window.setLayoutDirection(Qt::LeftToRight);
}

TEST_F(TemplateScreensTest, ADialogFollowsItsOwnOperationOnly)
{
    auto cubit = makeCubit();
    // A delete of the page failed before the dialog opened.
    auto failedDelete = cubit->deleteTemplate(3);
    ASSERT_TRUE(repo->answer<void>(u"delete 3"_s, fail(Failure::network())));
    // With a template passed in, the form starts filled and Save sends an update for its id, here
    // "update 4", instead of a create.
    auto shown = showTemplateEditDialog(&window, *cubit, own(4));
    auto* dialog = open<TemplateEditDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->titleField()->text(), u"School note"_s);
    EXPECT_FALSE(dialog->banner()->isVisibleTo(dialog));

    // Another change is running: Save sends nothing and shows no progress.
    cubit->resetAction();
    // This stays unanswered for now, so the cubit is busy with an operation the dialog did not
    // start.
    auto create = cubit->createFromSample(u"sample"_s);
    click(dialog->submitButton());
    EXPECT_FALSE(dialog->submitButton()->isBusy());
    EXPECT_FALSE(repo->isOpen(u"update 4"_s));
    ASSERT_TRUE(repo->answer<MedicalReportTemplate>(u"fromSample"_s, own(5)));
    EXPECT_TRUE(open<TemplateEditDialog>()) << "another op's success does not close it";
    EXPECT_TRUE(snackbar().isEmpty());

    // The finished create is still the cubit's last outcome. Once it is cleared, the same Save
    // button sends the update.
    cubit->resetAction();
    click(dialog->submitButton());
    ASSERT_TRUE(repo->answer<MedicalReportTemplate>(u"update 4"_s, own(4, "School note")));
    EXPECT_EQ(snackbar(), u"Template updated"_s);
}

TEST_F(TemplateScreensTest, AClickOutsideLeavesTheRequestRunningAndShowsNothing)
{
    auto* p = page({own(1)});
    // The dialog is opened from the page, yet its modal is found through the window, where open()
    // looks.
    auto shown = showTemplateFromSampleDialog(p, p->cubit());
    auto* dialog = open<TemplateFromSampleDialog>();
    ASSERT_TRUE(dialog);
    // Save on an empty sample shows the message and opens no request.
    click(dialog->submitButton());
    EXPECT_TRUE(dialog->sampleError()->isVisibleTo(dialog));
    EXPECT_EQ(dialog->sampleError()->text(), u"Paste a report to generalise"_s);
    type(dialog->sampleField(), u"Ali was seen today. Rest 2 days."_s);
    click(dialog->submitButton());
    ASSERT_TRUE(repo->isOpen(u"fromSample"_s));
    EXPECT_TRUE(dialog->progress()->isVisibleTo(dialog));
    EXPECT_FALSE(dialog->sampleField()->input()->isEnabled());
    EXPECT_FALSE(dialog->cancelButton()->isEnabled());
    click(dialog->cancelButton());
    EXPECT_TRUE(open<TemplateFromSampleDialog>()) << "Cancel is inactive while busy";

    // Typed text would normally raise a question here. With the request running, the click outside
    // closes the dialog at once.
    QTest::mouseClick(ResponsiveModal::current(&window), Qt::LeftButton, {}, QPoint(4, 4));
    settle();
    EXPECT_FALSE(open<TemplateFromSampleDialog>());
    ASSERT_TRUE(repo->answer<MedicalReportTemplate>(u"fromSample"_s, own(7, "Rest note")));
    settle();
    // One template came with the first list and one from the answer to the closed dialog's
    // request. The cubit belongs to the page, so the result still reaches the list.
    EXPECT_EQ(p->cubit().state().templates.size(), 2);
    EXPECT_TRUE(p->cardFor(7));
    EXPECT_TRUE(snackbar().isEmpty()) << "neither the closed dialog nor the page speaks for a create";
}

TEST_F(TemplateScreensTest, AFormTallerThanTheWindowScrollsInsteadOfSqueezingItsFields)
{
    // 360 pixels are fewer than the form needs, which forces the choice between scrolling and
    // squeezing.
    window.resize(900, 360);
    auto cubit = makeCubit();
    auto task = showTemplateEditDialog(&window, *cubit, std::nullopt);
    settle();
    auto* dialog = open<TemplateEditDialog>();
    ASSERT_TRUE(dialog);
    // The modal's content is the scroll area and the form sits inside it, which is why open() also
    // searches the children.
    auto* scroller = qobject_cast<QScrollArea*>(ResponsiveModal::current(&window)->content());
    ASSERT_TRUE(scroller);
    EXPECT_LE(scroller->height(), window.height());
    EXPECT_GE(dialog->height(), dialog->minimumSizeHint().height()) << "the fields keep their height";
    // A maximum above zero means that part of the form lies outside the view and can be scrolled
    // to.
    EXPECT_GT(scroller->verticalScrollBar()->maximum(), 0);
    ResponsiveModal::current(&window)->dismiss();
    settle();
}

TEST_F(TemplateScreensTest, AFormDialogsRoundedCornersShowWhatLiesBehind)
{
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto cubit = makeCubit();
    auto task = showTemplateEditDialog(&window, *cubit, std::nullopt);
    settle();
    ResponsiveModal* modal = ResponsiveModal::current(&window);
    auto* dialog = open<TemplateEditDialog>();
    ASSERT_TRUE(modal && dialog);
    const QImage image = modal->grab().toImage();
    const qreal dpr = image.devicePixelRatio();
    const QRect card(dialog->mapTo(modal, QPoint(0, 0)), dialog->size());
    // Four pixels left of the card, so the colour is the one around it. Positions are in logical
    // pixels and the image in device pixels: at a ratio of 2, the point (201, 101) is read at
    // (402, 202).
    const QColor behind = image.pixelColor(QPointF(card.left() - 4, card.bottom() - 1).toPoint() * dpr);
    // One pixel inside the card's rectangle but outside its rounded edge. A form that painted its
    // full rectangle would show its own colour here.
    for (const QPoint corner : {card.topLeft() + QPoint(1, 1), card.bottomLeft() + QPoint(1, -1),
                                card.bottomRight() + QPoint(-1, -1)})
        EXPECT_EQ(image.pixelColor(corner * dpr), behind) << corner.x() << "," << corner.y();
    modal->dismiss();
    settle();
}

TEST_F(TemplateScreensTest, CardsShowBadgesAndControlsByKind)
{
    // Three kinds: without the second id, with both ids, and without the first id. Only the middle
    // one, card 2, gets an edit control.
    auto* p = page({MedicalReportTemplate{1, std::nullopt, u"Leave"_s, u"g"_s}, own(2),
                    MedicalReportTemplate{std::nullopt, 11, u"Draft"_s, u"x"_s}});
    const auto kids = [&](const char* name) { return p->findChildren<QWidget*>(QString::fromLatin1(name)).size(); };
    EXPECT_EQ(kids("globalBadge"), 1);
    EXPECT_EQ(kids("editTemplate"), 1);
    EXPECT_EQ(kids("deleteTemplate"), 1);
    EXPECT_EQ(p->cardFor(2)->findChildren<QWidget*>(u"editTemplate"_s).size(), 1);

    // A running update puts a ring in place of that card's controls.
    auto update = p->cubit().updateTemplate(u"b"_s, 2, u"t"_s);
    // The replaced controls are still children of the page until their deferred delete runs, and
    // findChildren() would count them.
    settle();
    EXPECT_EQ(kids("editTemplate"), 0);
    EXPECT_EQ(kids("cardBusy"), 1);
    ASSERT_TRUE(repo->answer<MedicalReportTemplate>(u"update 2"_s, own(2)));
    settle();
    EXPECT_EQ(kids("cardBusy"), 0);
}

TEST_F(TemplateScreensTest, LoadingEmptyAndErrorStates)
{
    // Built by hand because page() answers the list at once, and the loading ring shows only while
    // that request is open.
    auto* p = new ReportTemplatesPage(makeCubit(), &window);
    p->show();
    EXPECT_EQ(p->findChildren<QWidget*>(u"templatesLoading"_s).size(), 1);
    ASSERT_TRUE(repo->answer<QList<MedicalReportTemplate>>(u"list"_s, fail(Failure::network())));
    settle();
    auto errors = p->findChildren<Qv2ErrorState*>();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first()->titleLabel()->text(), u"Couldn't load templates"_s);
    // The retry sends a second "list" request, which the empty answer below depends on.
    click(errors.first()->retryButton());
    settle();
    EXPECT_EQ(p->findChildren<QWidget*>(u"templatesLoading"_s).size(), 1) << "a retry shows the ring again";
    // An empty list is a success, so it leads to the empty state and not to the error.
    ASSERT_TRUE(repo->answer<QList<MedicalReportTemplate>>(u"list"_s, QList<MedicalReportTemplate>{}));
    settle();
    EXPECT_EQ(p->findChildren<QWidget*>(u"templatesEmpty"_s).size(), 1);
    EXPECT_EQ(p->findChildren<QWidget*>(u"newTemplate"_s).size(), 1);
    EXPECT_EQ(p->findChildren<QWidget*>(u"templateFromSample"_s).size(), 1);

    // The back control of the only page pops nothing.
    click(p->findChild<AppBackButton*>()->button());
    settle();
    EXPECT_TRUE(p->isVisible());
}

TEST_F(TemplateScreensTest, DeletingAsksFirstAndReportsOnce)
{
    using Answer = std::function<void(ResponsiveModal*, TemplateDeleteConfirm*)>;
    // The confirmed case must come last: it leaves "delete 2" open for the answer after the loop,
    // while the two before it send nothing and leave card 2 in place.
    const struct {
        const char* what;
        Answer answer;
        bool deletes;
    } cases[] = {
        {"no", [](ResponsiveModal*, TemplateDeleteConfirm* d) { click(d->cancelButton()); }, false},
        {"dismissed", [](ResponsiveModal* m, TemplateDeleteConfirm*) {
             QTest::mouseClick(m, Qt::LeftButton, {}, QPoint(4, 4));
         }, false},
        {"yes", [](ResponsiveModal*, TemplateDeleteConfirm* d) { click(d->deleteButton()); }, true},
    };
    auto* p = page({own(1), own(2)});
    for (const auto& c : cases) {
        click(p->cardFor(2)->findChild<QWidget*>(u"deleteTemplate"_s));
        auto* confirm = open<TemplateDeleteConfirm>();
        ASSERT_TRUE(confirm) << c.what;
        EXPECT_EQ(confirm->deleteButton()->label(), u"Delete template?"_s);
        c.answer(ResponsiveModal::current(&window), confirm);
        settle();
        EXPECT_EQ(repo->isOpen(u"delete 2"_s), c.deletes) << c.what;
    }
    ASSERT_TRUE(repo->answer<void>(u"delete 2"_s, {}));
    settle();
    EXPECT_EQ(snackbar(), u"Template deleted"_s);
    EXPECT_FALSE(p->cardFor(2));
    EXPECT_EQ(p->cubit().state().actionStatus, TemplateActionStatus::idle);
    // Removed before the reload, so that an empty snackbar afterwards proves that the new state
    // announced nothing.
    clearSnackbar();
    auto reload = p->cubit().load();
    ASSERT_TRUE(repo->answer<QList<MedicalReportTemplate>>(u"list"_s, QList{own(1)}));
    settle();
    EXPECT_TRUE(snackbar().isEmpty()) << "the listener fired once";

    // A failed delete: the resolver's message, the card stays.
    click(p->cardFor(1)->findChild<QWidget*>(u"deleteTemplate"_s));
    click(open<TemplateDeleteConfirm>()->deleteButton());
    settle();
    ASSERT_TRUE(repo->answer<void>(u"delete 1"_s, fail(Failure{FailureKind::Server, u"TEMPLATE_NOT_FOUND"_s})));
    settle();
    EXPECT_FALSE(snackbar().isEmpty());
    // The wording belongs to the message resolver, so the test only asks for some text that is not
    // the success message.
    EXPECT_NE(snackbar(), u"Template deleted"_s);
    EXPECT_TRUE(p->cardFor(1));
}

} // namespace
} // namespace orv
