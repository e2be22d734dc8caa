/*
 * Drives the medical report composer through a real window with simulated key presses and clicks,
 * while hand-operated repositories hold each request until the test answers it. The fixture builds
 * one bloc over those repositories, hands it to a scope widget and opens composers as modals over
 * the window. A typical test opens a composer, acts on it, reads the request log, answers the
 * pending request by its name, and settles the event loop before looking at the widgets again.
 * Order matters: an answer succeeds only while its request is open, and widget changes may wait
 * for the settling.
 */
#include "features/medical_reports/presentation/widgets/medical_report_composer.h"
#include "features/medical_reports/presentation/widgets/medical_report_scope.h"
#include "features/medical_reports/presentation/widgets/report_composer_controls.h"

#include "features/medical_reports/domain/usecases/medical_report_use_cases.h"
#include "features/medical_reports/presentation/state/medical_report_bloc.h"
#include "features/medical_reports/presentation/state/template_cubit.h"

#include "core/platform/preference_store.h"
#include "core/print/paper_size.h"
#include "core/print/paper_size_dialog.h"
#include "core/print/print_service.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/util/api_endpoints.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/responsive_modal.h"
#include "features/medical_reports/hand_report_repositories.h"
#include "support/recording_analytics.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPromise>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace Qt::StringLiterals;
using Phase = MedicalReportComposer::Phase;

// The scope and the composer arguments must name the same patient, so both take the id from here.
constexpr qint64 kReportComposerPatient = 1101;
constexpr qint64 kVisit = 11010;

// Lets deferred work finish before a test looks at the widgets. Closing a modal may end in
// deleteLater, and plain processEvents does not reliably run deletions posted at the same loop
// level, so they are sent explicitly.
void reportComposerSettle()
{
    // One round can post work for the next, for example an event handler that schedules another
    // deletion, so the pair is repeated. Three rounds is a fixed bound, not a wait for idle;
    // longer chains need further calls, as the printing test makes.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// Builds a report as the repository would return it. Status and token are independent, so a signed
// report without a token, and therefore without a public link, can be made too. The title and body
// are fixed, and tests that append to them or compare against them rely on the exact text.
MedicalReport stored(qint64 id, ReportStatus status = ReportStatus::unsigned_,
                     std::optional<QString> token = std::nullopt)
{
    MedicalReport r;
    r.id = id;
    r.visitId = kVisit;
    r.patientId = kReportComposerPatient;
    r.title = u"Sick leave"_s;
    r.body = u"Rest for three days."_s;
    r.status = status;
    r.createdAt = u"2026-03-05T10:00:00Z"_s;
    r.token = std::move(token);
    // Only a signed report carries a signing time, one hour after its creation.
    if (status == ReportStatus::signed_)
        r.signedAt = u"2026-03-05T11:00:00Z"_s;
    return r;
}

class ReportComposerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This switch is global to the process, so TearDown has to turn it on again for tests that
        // run later.
        Motion::setEnabled(false);
        window.resize(1000, 780);
        auto* layout = new QVBoxLayout(&window);
        anchor = new QWidget;
        MedicalReportServices services;
        // Each call makes a new cubit, but all of them share templateRepo, so a test can answer
        // the template requests of whichever composer is open.
        services.templates = [this] {
            return std::make_shared<TemplateCubit>(
                std::make_shared<GetTemplatesUseCase>(templateRepo), std::make_shared<CreateTemplateUseCase>(templateRepo),
                std::make_shared<CreateTemplateFromSampleUseCase>(templateRepo),
                std::make_shared<UpdateTemplateUseCase>(templateRepo), std::make_shared<DeleteTemplateUseCase>(templateRepo));
        };
        // Stands in for the template page. The returned future stays unfinished until the test
        // calls finish() on templatesPage, which is how a test decides when the page closes.
        services.openTemplates = [this] {
            ++templatePagesOpened;
            // Each opening needs a fresh promise, because a finished one cannot be finished a
            // second time.
            templatesPage = std::make_shared<QPromise<std::any>>();
            templatesPage->start();
            return templatesPage->future();
        };
        services.printing = SheetPrinting{paperSizes, printer, preferences};
        services.clock = clock;
        // The scope receives the fixture's own bloc, so a test can add events to it directly and
        // play another view that shares it with the composer.
        scope = new MedicalReportScope([this] { return bloc; }, services, kReportComposerPatient, 41, u"female"_s, anchor);
        layout->addWidget(scope);
        window.show();
        // Clicks and focus need a window that is really on screen. The ASSERT macros here end
        // SetUp on failure, and googletest then skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(scope->bloc());
        // The scope has asked for the patient's reports by now. That request is answered with an
        // empty list and the log is cleared, so tests can compare the whole log with just the
        // requests they cause.
        ASSERT_TRUE(repo->answer<QList<MedicalReport>>(u"list"_s, QList<MedicalReport>{}));
        repo->log.clear();
    }
    void TearDown() override
    {
        // A test may end with a composer or a question still open. It is dismissed and settled
        // here, while the fixture's members are all alive.
        if (ResponsiveModal* modal = ResponsiveModal::current(&window))
            modal->dismiss();
        reportComposerSettle();
        // The current snackbar is reached through a static accessor, so one left behind could be
        // read by the next test. Deleting null is harmless when there is none.
        delete AppSnackbar::current();
        Motion::setEnabled(true);
    }

    // Opens a composer over the anchor and returns it. The result is null when the topmost modal
    // does not hold a composer, so tests that depend on it assert it first. Without an existing
    // report it starts a new one.
    MedicalReportComposer* open(std::optional<MedicalReport> existing = std::nullopt, bool readOnly = false)
    {
        MedicalReportComposerArgs args;
        args.patientId = kReportComposerPatient;
        args.visitId = kVisit;
        args.existing = std::move(existing);
        args.patientName = u"Sara Ahmed"_s;
        args.patientAge = 41;
        args.patientGender = u"female"_s;
        args.readOnly = readOnly;
        showMedicalReportComposer(anchor, std::move(args));
        reportComposerSettle();
        return composer();
    }
    // Looks only at the current modal. While a confirmation or another dialog lies on top this
    // returns null, even though the composer is still open beneath; callers keep their own pointer
    // for that time.
    MedicalReportComposer* composer() const
    {
        ResponsiveModal* modal = ResponsiveModal::current(&window);
        return modal ? qobject_cast<MedicalReportComposer*>(modal->content()) : nullptr;
    }
    // The counterpart of composer(): null unless the sign confirmation is the current modal, which
    // lets tests check both that it opened and that it did not.
    ReportSignConfirm* confirmation() const
    {
        ResponsiveModal* modal = ResponsiveModal::current(&window);
        return modal ? qobject_cast<ReportSignConfirm*>(modal->content()) : nullptr;
    }
    // Appends by real key presses, so the field's typing handlers run. The caret is moved to the
    // end first because key presses insert wherever it stands, and text set earlier does not
    // promise a caret at the end. Use setText() on the field to replace the content instead.
    static void type(ReportTextField* field, const QString& text)
    {
        field->input()->setFocus();
        field->input()->moveCursor(QTextCursor::End);
        QTest::keyClicks(field->input(), text);
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    // Asks whether the widget would be visible within its window, which takes hidden parents into
    // account. A null widget counts as not shown.
    static bool shown(const QWidget* w) { return w && w->isVisibleTo(w->window()); }
    // An empty string means that no snackbar is up.
    QString snackbar() const { return AppSnackbar::current() ? AppSnackbar::current()->message() : QString(); }
    // A composer that has generated a draft.
    MedicalReportComposer* generated(ReportDraft draft = {u"Medical leave"_s, u"Rest for three days."_s})
    {
        MedicalReportComposer* c = open();
        type(c->promptField(), u"Sick leave"_s);
        click(c->generateButton());
        // EXPECT is used because ASSERT returns without a value and so cannot be used in a
        // function that returns a pointer. A failure here is reported, but the caller carries on.
        EXPECT_TRUE(repo->answer<ReportDraft>(u"generate"_s, draft));
        reportComposerSettle();
        return c;
    }
    // Presses Sign and accepts the confirmation, leaving the resulting request unanswered for the
    // caller. A failed ASSERT returns from this helper alone, not from the test that called it.
    void signViaConfirmation(MedicalReportComposer* c)
    {
        click(c->signButton());
        reportComposerSettle();
        ASSERT_TRUE(confirmation()) << "the confirmation opens over the composer";
        click(confirmation()->signButton());
        reportComposerSettle();
    }

    // Members are initialised in the order they are declared and destroyed in reverse. The
    // repositories therefore stand before the bloc built from them, and the preference store
    // before the services that take it. The window comes first, so it and the widgets it owns go
    // last.
    QWidget window;
    QWidget* anchor = nullptr;
    MedicalReportScope* scope = nullptr;
    // The test's handle on report traffic: log lists the requests by name, such as "update 5", and
    // answer() completes an open one with a value or a failure.
    std::shared_ptr<test::HandReports> repo = std::make_shared<test::HandReports>();
    std::shared_ptr<test::HandTemplates> templateRepo = std::make_shared<test::HandTemplates>();
    std::shared_ptr<MedicalReportBloc> bloc = std::make_shared<MedicalReportBloc>(
        std::make_shared<GetPatientReportsUseCase>(repo), std::make_shared<GenerateReportUseCase>(repo),
        std::make_shared<SaveReportUseCase>(repo), std::make_shared<UpdateReportUseCase>(repo),
        std::make_shared<SignReportUseCase>(repo), std::make_shared<test::RecordingAnalytics>(),
        SecureRandom::instance());
    int templatePagesOpened = 0;
    std::shared_ptr<QPromise<std::any>> templatesPage;
    MemoryPreferenceStore store;
    std::shared_ptr<ClinicPreferencesService> preferences = std::make_shared<ClinicPreferencesService>(store);
    std::shared_ptr<PaperSizeService> paperSizes = std::make_shared<PaperSizeService>(store);
    std::shared_ptr<RecordingPrintService> printer = std::make_shared<RecordingPrintService>();
    std::shared_ptr<test::VirtualTime> clock =
        std::make_shared<test::VirtualTime>(QDateTime(QDate(2026, 3, 5), QTime(12, 0), QTimeZone::utc()));
};

TEST_F(ReportComposerTest, OpensInThePhaseOfItsReport)
{
    // Each row opens a report, or none, under an interface language and names the phase, report
    // language and link expected. A new report takes its language from the interface, while a
    // stored one keeps its own: the Arabic draft stays Arabic in an English window.
    struct Case {
        const char* name;
        QLocale ui;
        std::optional<MedicalReport> existing;
        Phase phase;
        ReportLanguage language;
        std::optional<QString> link;
    };
    MedicalReport arabicDraft = stored(5);
    arabicDraft.language = ReportLanguage::ar;
    const std::vector<Case> cases{
        {"new, English UI", QLocale(QLocale::English), std::nullopt, Phase::configure, ReportLanguage::en, std::nullopt},
        {"new, Arabic UI", QLocale(QLocale::Arabic), std::nullopt, Phase::configure, ReportLanguage::ar, std::nullopt},
        {"unsigned", QLocale(QLocale::English), arabicDraft, Phase::draft, ReportLanguage::ar, std::nullopt},
        {"signed with a token", QLocale(QLocale::English), stored(6, ReportStatus::signed_, u"ab/c?d"_s),
         Phase::share, ReportLanguage::en, ApiEndpoints::medicalReportPublicView(u"ab/c?d"_s)},
        {"signed without a token", QLocale(QLocale::English), stored(7, ReportStatus::signed_), Phase::share,
         ReportLanguage::en, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before opening, since a new report's language is expected to match the interface at
        // that moment.
        window.setLocale(c.ui);
        MedicalReportComposer* opened = open(c.existing);
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->phase(), c.phase);
        EXPECT_EQ(opened->language(), c.language);
        // Compares optionals, so a report without a token must give no link at all rather than an
        // empty one.
        EXPECT_EQ(opened->publicLink(), c.link);
        if (c.phase == Phase::configure) {
            // The defaults, every opening.
            const ReportGenerationOptions o = opened->options();
            EXPECT_TRUE(o.patientBackground);
            // One expectation covers three switches: any of them being on makes the whole
            // expression true and fails it.
            EXPECT_FALSE(o.vitalsHistory || o.activePrescriptions || o.labResults);
            EXPECT_EQ(o.notesBreadth, VisitNotesBreadth::recent1);
            EXPECT_FALSE(shown(opened->backToDraftButton()));
        }
        if (c.phase == Phase::draft) {
            EXPECT_EQ(opened->titleField()->text(), u"Sick leave"_s);
            EXPECT_FALSE(shown(opened->regenerateButton())) << "a reopened draft cannot be regenerated";
            // An Arabic report in an English interface: right to left, English hints.
            EXPECT_EQ(opened->bodyField()->input()->layoutDirection(), Qt::RightToLeft);
            EXPECT_EQ(opened->bodyField()->input()->placeholderText(), u"The report body"_s);
        }
        if (c.phase == Phase::share) {
            EXPECT_EQ(opened->heading()->text(), u"Report signed"_s);
            // With a token c.link has a value, so !c.link is false and the message must be hidden;
            // without a token it must be shown.
            EXPECT_EQ(shown(opened->shareMessage()), !c.link) << "the muted line only without a link";
            EXPECT_TRUE(opened->printButton()->hasAction());
        }
        click(opened->closeButton());
        reportComposerSettle();
        EXPECT_FALSE(composer());
    }
    window.setLocale(QLocale(QLocale::English));
}

TEST_F(ReportComposerTest, GeneratingValidatesThePromptAndFillsTheDraft)
{
    MedicalReportComposer* c = open();
    // Three spaces are not empty but count as blank. They stay in the field, and the next typing
    // lands behind them.
    type(c->promptField(), u"   "_s);
    click(c->generateButton());
    EXPECT_TRUE(repo->log.isEmpty()) << "a blank prompt sends nothing";
    EXPECT_TRUE(shown(c->promptError()));
    EXPECT_EQ(c->promptError()->text(), u"Describe the report you want"_s);
    // Typing does not rebuild the composer; a switch does.
    type(c->promptField(), u"Sick leave, 3 days"_s);
    EXPECT_TRUE(shown(c->promptError()));
    // The third toggle is the one for active prescriptions, as the options read further down
    // confirm. Changing the order of the toggles would break this index.
    click(c->toggles()[2]->toggle());
    EXPECT_FALSE(shown(c->promptError()));
    // The segment is found by the enum's integer value, so the control's segments must stand in
    // the order of VisitNotesBreadth.
    QTest::mouseClick(c->notesControl(), Qt::LeftButton, {}, c->notesControl()->segmentRect(int(VisitNotesBreadth::all)).center());

    click(c->generateButton());
    // Nothing has been answered yet, so the checks that follow see the composer in the middle of
    // its request.
    ASSERT_EQ(repo->log, QStringList{u"generate"_s});
    EXPECT_TRUE(c->busy());
    EXPECT_EQ(c->generateButton()->shownLabel(), u"Generating the report…"_s);
    EXPECT_TRUE(c->generateButton()->isBusy());
    const ReportGenerationOptions o = c->options();
    // Trimming only decides whether the prompt is blank. The text sent is "   Sick leave, 3 days",
    // with the three spaces from the first attempt still in front.
    EXPECT_EQ(o.prompt, u"   Sick leave, 3 days"_s) << "sent as typed";
    EXPECT_TRUE(o.activePrescriptions);
    EXPECT_EQ(o.notesBreadth, VisitNotesBreadth::all);

    ASSERT_TRUE(repo->answer<ReportDraft>(u"generate"_s, ReportDraft{u"Medical leave"_s, u"Rest."_s}));
    reportComposerSettle();
    EXPECT_EQ(c->phase(), Phase::draft);
    EXPECT_EQ(c->titleField()->text(), u"Medical leave"_s);
    EXPECT_TRUE(shown(c->regenerateButton()));

    // Regenerate keeps the prompt and options; a new draft replaces edited text.
    type(c->titleField(), u" (edited)"_s);
    click(c->regenerateButton());
    EXPECT_EQ(c->phase(), Phase::configure);
    EXPECT_EQ(c->promptField()->text(), u"   Sick leave, 3 days"_s);
    EXPECT_TRUE(c->options().activePrescriptions);
    EXPECT_TRUE(shown(c->backToDraftButton()));
    // Going back without generating must restore the draft together with its edits, so the title
    // still ends in " (edited)".
    click(c->backToDraftButton());
    EXPECT_EQ(c->phase(), Phase::draft);
    EXPECT_EQ(c->titleField()->text(), u"Medical leave (edited)"_s);
    // This time a new draft does arrive. It replaces the title "Medical leave (edited)" with
    // "Second" outright, with no merging of the edits.
    click(c->regenerateButton());
    click(c->generateButton());
    ASSERT_TRUE(repo->answer<ReportDraft>(u"generate"_s, ReportDraft{u"Second"_s, u"Other body"_s}));
    reportComposerSettle();
    EXPECT_EQ(c->titleField()->text(), u"Second"_s);
    EXPECT_EQ(c->bodyField()->text(), u"Other body"_s);
}

TEST_F(ReportComposerTest, EveryPhaseLiesOnTheCardColour)
{
    // One opening for each phase: no report gives configure, an unsigned one gives draft and a
    // signed one gives share.
    const std::vector<std::optional<MedicalReport>> openings{
        std::nullopt, stored(70), stored(71, ReportStatus::signed_, u"tok"_s)};
    // A grabbed image is measured in physical pixels. The sampling column of 11 logical pixels is
    // therefore multiplied by the device pixel ratio, giving column 22 at a ratio of 2, while
    // image.height() is physical already and is only halved.
    for (const std::optional<MedicalReport>& existing : openings) {
        SCOPED_TRACE(existing ? existing->id : 0);
        MedicalReportComposer* c = open(existing);
        ASSERT_TRUE(c);
        // The modal paints the card under the composer.
        const QImage image = window.grab(QRect(c->mapTo(&window, QPoint(0, 0)), c->size())).toImage();
        // The stage's start margin, half way down, holds nothing of its own.
        EXPECT_EQ(image.pixelColor(11 * image.devicePixelRatio(), image.height() / 2), Qv2Palette::of(c).card());
        ResponsiveModal::current(&window)->dismiss();
        reportComposerSettle();
    }
}

TEST_F(ReportComposerTest, FieldsHoldTheirLinesWithoutScrollingUpToTheirMost)
{
    // A row fills one field with a number of lines and says whether it may scroll. The title grows
    // to two lines and the body to eighteen, so three and nineteen are the first counts that
    // scroll.
    struct Case {
        const char* name;
        // A pointer to the accessor lets a single loop body serve both the title and the body
        // field.
        ReportTextField* (MedicalReportComposer::*field)() const;
        int lines;
        bool scrolls;
        // Rows that leave this out use Latin text. Rows with Arabic text check that the height
        // still suffices when the glyphs are taller.
        QString line = u"Line"_s;
    };
    // With the bundled fonts Arabic glyphs come from a taller font than the
    // field's own.
    ASSERT_TRUE(AppText::primaryAvailable());
    const QString arabic = u"إجازة مرضية"_s;
    const std::vector<Case> cases{{"title, one line", &MedicalReportComposer::titleField, 1, false},
                                  {"title, its two lines", &MedicalReportComposer::titleField, 2, false},
                                  {"title, one Arabic line", &MedicalReportComposer::titleField, 1, false, arabic},
                                  {"title, two Arabic lines", &MedicalReportComposer::titleField, 2, false, arabic},
                                  {"title, three Arabic lines", &MedicalReportComposer::titleField, 3, true, arabic},
                                  {"body, one line", &MedicalReportComposer::bodyField, 1, false},
                                  {"body, its eighteen lines", &MedicalReportComposer::bodyField, 18, false},
                                  {"body, eighteen Arabic lines", &MedicalReportComposer::bodyField, 18, false, arabic},
                                  {"body, nineteen Arabic lines", &MedicalReportComposer::bodyField, 19, true, arabic}};
    // One generated draft serves all rows: both fields are on show in the draft phase, and
    // setText() replaces whatever the previous row left.
    MedicalReportComposer* c = generated();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ReportTextField* field = (c->*k.field)();
        QStringList lines;
        for (int i = 0; i < k.lines; ++i)
            lines << u"%1 %2"_s.arg(k.line).arg(i + 1);
        field->setText(lines.join(u'\n'));
        // The field's height has to follow the new text before the scroll bar is measured.
        reportComposerSettle();
        QScrollBar* bar = field->input()->verticalScrollBar();
        // In a plain text edit the vertical range is zero when all lines fit. Range and visibility
        // are checked separately, because a field could scroll by a line without showing its bar.
        EXPECT_EQ(bar->maximum() > 0, k.scrolls);
        EXPECT_EQ(bar->isVisible(), k.scrolls);
    }
}

TEST_F(ReportComposerTest, InsertingATemplateTitle)
{
    struct Case {
        QString prompt;
        QString expected;
    };
    // A blank prompt is replaced by the title. Otherwise white space at the end, line breaks
    // included, gives way to one space before the title, and leading spaces stay: "Back pain\n"
    // becomes "Back pain Fitness to Work".
    const std::vector<Case> cases{{u""_s, u"Fitness to Work"_s},
                                  {u"   "_s, u"Fitness to Work"_s},
                                  {u"Back pain   "_s, u"Back pain Fitness to Work"_s},
                                  {u"Back pain\n"_s, u"Back pain Fitness to Work"_s},
                                  {u"  Back pain"_s, u"  Back pain Fitness to Work"_s}};
    MedicalReportComposer* c = open();
    // The chips exist only once the template list has been answered, so this must come before any
    // of them is clicked.
    ASSERT_TRUE(templateRepo->answer<QList<MedicalReportTemplate>>(
        u"list"_s, QList<MedicalReportTemplate>{{1, std::nullopt, u"Fitness to Work"_s, u"[NAME] is fit."_s}}));
    reportComposerSettle();
    ASSERT_EQ(c->templateChips().size(), 1);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.prompt.toStdString());
        c->promptField()->setText(k.prompt);
        click(c->templateChips()[0]);
        EXPECT_EQ(c->promptField()->text(), k.expected);
        const QTextCursor caret = c->promptField()->input()->textCursor();
        EXPECT_FALSE(caret.hasSelection());
        // The caret must stand right behind the inserted title so that typing can go on from
        // there. For "Back pain Fitness to Work" that is position 25.
        EXPECT_EQ(caret.position(), k.expected.size());
    }
}

TEST_F(ReportComposerTest, TemplateChipsFollowTheirHolderAndManageReloadsThem)
{
    MedicalReportComposer* c = open();
    EXPECT_TRUE(shown(c->templateSpinner())) << "loading with nothing listed";
    // A failed load is shown in the same way as an empty list, with the "No templates yet" text
    // checked below.
    ASSERT_TRUE(templateRepo->answer<QList<MedicalReportTemplate>>(u"list"_s, fail(Failure::network())));
    reportComposerSettle();
    EXPECT_TRUE(shown(c->noTemplatesText()));
    EXPECT_EQ(c->noTemplatesText()->text(), u"No templates yet"_s);

    click(c->manageButton());
    EXPECT_EQ(templatePagesOpened, 1);
    EXPECT_FALSE(templateRepo->isOpen(u"list"_s)) << "nothing reloads while the page is open";
    // Ending the page's future is what starts the reload. The new list request is open only after
    // the settling, and it must succeed although the first load failed.
    templatesPage->finish();
    reportComposerSettle();
    ASSERT_TRUE(templateRepo->answer<QList<MedicalReportTemplate>>(
        u"list"_s, QList<MedicalReportTemplate>{{3, 11, u"School note"_s, u"b"_s}, {4, std::nullopt, u"Leave"_s, u"b"_s}}));
    reportComposerSettle();
    ASSERT_EQ(c->templateChips().size(), 2);
    EXPECT_FALSE(shown(c->noTemplatesText()));
    EXPECT_TRUE(composer()) << "the composer stays open beneath the page";
}

TEST_F(ReportComposerTest, SavingADraftAndTheUnchangedCases)
{
    // The requests column holds the whole log expected after Save; an empty list means that the
    // composer closes without sending anything.
    struct Case {
        const char* name;
        QString titleSuffix;
        QString bodySuffix;
        QStringList requests;
    };
    // The title is compared trimmed but the body exactly. "Sick leave  " still equals the stored
    // "Sick leave" and sends nothing, whereas a line break after the body counts as a change and
    // sends "update 5".
    const std::vector<Case> cases{{"spaces around the title", u"  "_s, u""_s, {}},
                                  {"a trailing new line in the body", u""_s, u"\n"_s, {u"update 5"_s}},
                                  {"a changed title", u"!"_s, u""_s, {u"update 5"_s}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The rows share one fixture, so the log and the snackbar of the previous row must go
        // first; otherwise an old "Draft saved" would be read as this row's.
        repo->log.clear();
        delete AppSnackbar::current();
        MedicalReportComposer* c = open(stored(5));
        c->titleField()->setText(c->titleField()->text() + k.titleSuffix);
        c->bodyField()->setText(c->bodyField()->text() + k.bodySuffix);
        click(c->saveButton());
        EXPECT_EQ(repo->log, k.requests);
        if (k.requests.isEmpty()) {
            reportComposerSettle();
            EXPECT_FALSE(composer()) << "closed without a request";
            EXPECT_EQ(snackbar(), QString());
            continue;
        }
        MedicalReport updated = stored(5);
        updated.title = c->titleField()->text().trimmed();
        ASSERT_TRUE(repo->answer<MedicalReport>(u"update 5"_s, updated));
        reportComposerSettle();
        EXPECT_FALSE(composer());
        EXPECT_EQ(snackbar(), u"Draft saved"_s);
    }
}

TEST_F(ReportComposerTest, DraftMessagesFollowTheTypingOnceShown)
{
    // A generated draft may come without a title. That is no error until the user tries to save.
    MedicalReportComposer* c = generated({u""_s, u"Body"_s});
    EXPECT_FALSE(shown(c->titleError()));
    click(c->saveButton());
    // The log already holds the "generate" request, so it is filtered for saves instead of being
    // expected empty.
    EXPECT_TRUE(repo->log.filter(u"save"_s).isEmpty());
    EXPECT_TRUE(shown(c->titleError()));
    EXPECT_TRUE(c->titleField()->hasError());
    type(c->titleField(), u"L"_s);
    EXPECT_FALSE(shown(c->titleError()));
    // Removes the one letter just typed. The title is empty again, and its message returns without
    // another press of Save.
    QTest::keyClick(c->titleField()->input(), Qt::Key_Backspace);
    EXPECT_TRUE(shown(c->titleError()));
    // An empty body and Sign & Share: the message, no confirmation.
    c->titleField()->setText(u"Leave"_s);
    // Spaces and a line break alone count as an empty body.
    c->bodyField()->setText(u"  \n "_s);
    click(c->signButton());
    reportComposerSettle();
    EXPECT_TRUE(shown(c->bodyError()));
    EXPECT_FALSE(confirmation());
}

TEST_F(ReportComposerTest, SigningANewReportSavesThenSignsTheSavedOne)
{
    MedicalReportComposer* c = generated();
    // Keep editing and a click outside send nothing.
    click(c->signButton());
    reportComposerSettle();
    ASSERT_TRUE(confirmation());
    EXPECT_EQ(confirmation()->keepEditingButton()->label(), u"Keep editing"_s);
    click(confirmation()->keepEditingButton());
    reportComposerSettle();
    // The very same composer has to come back, not a new one, so the text in its fields survives
    // the confirmation.
    ASSERT_EQ(composer(), c);
    click(c->signButton());
    reportComposerSettle();
    ASSERT_TRUE(confirmation());
    // The point (3, 3) lies in the corner of the modal's overlay, outside the card, so this is a
    // click on the barrier.
    QTest::mouseClick(ResponsiveModal::current(&window), Qt::LeftButton, {}, QPoint(3, 3));
    reportComposerSettle();
    EXPECT_EQ(repo->log, QStringList{u"generate"_s});
    EXPECT_EQ(c->titleField()->text(), u"Medical leave"_s);

    signViaConfirmation(c);
    ASSERT_EQ(repo->log.last(), u"save"_s);
    EXPECT_TRUE(c->signButton()->isBusy());
    // The repository gives the new report the id 77. Its title is set to match the field, because
    // stored() would otherwise answer with "Sick leave".
    MedicalReport saved = stored(77);
    saved.title = u"Medical leave"_s;
    ASSERT_TRUE(repo->answer<MedicalReport>(u"save"_s, saved));
    reportComposerSettle();
    EXPECT_EQ(repo->log.last(), u"sign 77"_s) << "the sign takes the saved report's id";
    EXPECT_EQ(snackbar(), QString()) << "no \"Draft saved\" on the way to signing";
    ASSERT_TRUE(repo->answer<MedicalReport>(u"sign 77"_s, stored(77, ReportStatus::signed_, u"tok77"_s)));
    reportComposerSettle();
    EXPECT_EQ(c->phase(), Phase::share);
    EXPECT_EQ(c->publicLink(), ApiEndpoints::medicalReportPublicView(u"tok77"_s));
    EXPECT_FALSE(shown(c->shareMessage())) << "the WhatsApp banner instead";
    click(c->doneButton());
    reportComposerSettle();
    EXPECT_FALSE(composer());
}

TEST_F(ReportComposerTest, FailuresShowInTheirPhaseAndClearThePendingSign)
{
    struct Case {
        const char* name;
        QString code;
        QString message;
    };
    // An empty message means that the wording is left open: the row then checks only that some
    // error text exists and that the banner repeats it.
    const std::vector<Case> cases{
        {"a generation code", u"REPORT_GENERATION_FAILED"_s, u"Couldn't generate the report. Please try again."_s},
        {"any other code", u"network_error"_s, u""_s}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        repo->log.clear();
        MedicalReportComposer* c = generated();
        signViaConfirmation(c);
        MedicalReport saved = stored(80);
        // The saved title and body equal what the fields hold. The composer thus sees no unsaved
        // change afterwards, which lets the later steps expect no second save.
        saved.title = u"Medical leave"_s;
        saved.body = u"Rest for three days."_s;
        ASSERT_TRUE(repo->answer<MedicalReport>(u"save"_s, saved));
        reportComposerSettle();
        // The save has succeeded and only the sign fails, so the composer must remember report 80
        // and yet drop the pending sign.
        ASSERT_TRUE(repo->answer<MedicalReport>(u"sign 80"_s, fail(Failure{FailureKind::Network, k.code})));
        reportComposerSettle();
        EXPECT_EQ(c->phase(), Phase::draft);
        EXPECT_FALSE(c->pendingSign());
        ASSERT_TRUE(c->errorText());
        if (!k.message.isEmpty()) {
            EXPECT_EQ(*c->errorText(), k.message);
        }
        EXPECT_EQ(c->errorBanner()->message(), *c->errorText());
        EXPECT_EQ(c->currentReport()->id, 80) << "the saved report stays current";
        // Unchanged text: only the sign again.
        signViaConfirmation(c);
        EXPECT_EQ(repo->log.last(), u"sign 80"_s);
        EXPECT_FALSE(c->errorText()) << "the next action clears the banner";
        ASSERT_TRUE(repo->answer<MedicalReport>(u"sign 80"_s, fail(Failure::network())));
        reportComposerSettle();
        // Unchanged text and Save draft: closes without a request.
        const qsizetype before = repo->log.size();
        // By now the log holds four requests: generate, save and two signs. Saving unchanged text
        // must not add a fifth.
        click(c->saveButton());
        reportComposerSettle();
        EXPECT_EQ(repo->log.size(), before);
        EXPECT_FALSE(composer());
    }
    // A failed generation stays in the configure phase with the generation message.
    MedicalReportComposer* c = open();
    type(c->promptField(), u"Leave"_s);
    click(c->generateButton());
    // A code other than REPORT_GENERATION_FAILED leads to the same message here, because the
    // failure belongs to a generation request.
    ASSERT_TRUE(repo->answer<ReportDraft>(u"generate"_s, fail(Failure{FailureKind::Validation, u"PROMPT_TOO_VAGUE"_s})));
    reportComposerSettle();
    EXPECT_EQ(c->phase(), Phase::configure);
    EXPECT_EQ(c->errorBanner()->message(), u"Couldn't generate the report. Please try again."_s);
    EXPECT_TRUE(c->generateButton()->hasAction());
}

TEST_F(ReportComposerTest, FollowsOnlyItsOwnRequests)
{
    MedicalReportComposer* c = open(stored(5));
    // Another view's sign of this very report.
    bloc->add(MedicalReportSignRequested{5});
    EXPECT_FALSE(c->busy());
    EXPECT_TRUE(c->saveButton()->hasAction());
    // The answer reaches the shared bloc and concerns the report on screen, so matching by report
    // id would not be enough to keep this composer in its draft phase.
    ASSERT_TRUE(repo->answer<MedicalReport>(u"sign 5"_s, stored(5, ReportStatus::signed_, u"t"_s)));
    reportComposerSettle();
    EXPECT_EQ(c->phase(), Phase::draft) << "someone else's sign does not move this composer on";
    bloc->add(MedicalReportUpdateRequested{5, u"x"_s, u"y"_s});
    ASSERT_TRUE(repo->answer<MedicalReport>(u"update 5"_s, fail(Failure::network())));
    reportComposerSettle();
    // A failure of another view's update must stay out of this composer's banner.
    EXPECT_FALSE(c->errorText());
    EXPECT_TRUE(composer()) << "nor does someone else's save close it";
}

// An edited report is never dropped by a stray click: while its request,
// title or body differ from what is stored, every dismissal asks first.
TEST_F(ReportComposerTest, DismissingEditedTextAsksFirst)
{
    // A row tells what to open, what to type into which field, and whether leaving should raise a
    // question. The typed texts are plain C strings, and an empty one skips its field, which may
    // not be on show in that phase.
    struct Case {
        const char* name;
        std::optional<MedicalReport> existing;
        const char* prompt;
        const char* title; // appended to the title field
        const char* body;  // appended to the body field
        bool asks;
    };
    // The rules match those for saving: spaces around the title are no change, a space after the
    // body is one, and a prompt of nothing but spaces is not worth asking about.
    const std::vector<Case> cases{
        {"new, nothing typed", std::nullopt, "", "", "", false},
        {"new, a prompt of spaces", std::nullopt, "   ", "", "", false},
        {"new, a prompt", std::nullopt, "Sick leave", "", "", true},
        {"stored draft untouched", stored(5), "", "", "", false},
        {"stored draft, spaces around the title", stored(5), "", "  ", "", false},
        {"stored draft, title edited", stored(5), "", " for work", "", true},
        {"stored draft, a space after the body", stored(5), "", "", " ", true},
        {"signed", stored(6, ReportStatus::signed_, u"tok"_s), "", "", "", false},
    };
    const char* ways[] = {"cross", "barrier", "escape"};
    for (const Case& c : cases) {
        for (const char* way : ways) {
            // Both answers are tried only where a question is expected; the other rows run once
            // for each way out. Three asking rows and five silent ones make 3 x 3 x 2 + 5 x 3 = 33
            // rounds.
            for (const bool discard : {false, true}) {
                if (!c.asks && discard)
                    continue;
                SCOPED_TRACE(std::string(c.name) + " / " + way + (discard ? " / discard" : " / keep"));
                MedicalReportComposer* opened = open(c.existing);
                ASSERT_TRUE(opened);
                if (*c.prompt)
                    type(opened->promptField(), QString::fromUtf8(c.prompt));
                if (*c.title)
                    type(opened->titleField(), QString::fromUtf8(c.title));
                if (*c.body)
                    type(opened->bodyField(), QString::fromUtf8(c.body));
                EXPECT_EQ(opened->hasUnsavedText(), c.asks);
                const QString w = QString::fromLatin1(way);
                if (w == u"cross"_s)
                    click(opened->closeButton());
                else if (w == u"barrier"_s)
                    QTest::mouseClick(ResponsiveModal::current(&window), Qt::LeftButton, {}, QPoint(3, 3));
                else
                    QTest::keyClick(ResponsiveModal::of(opened), Qt::Key_Escape);
                reportComposerSettle();
                // The question is searched for in the whole window, since composer() sees just the
                // topmost modal and cannot tell whether a question lies above it.
                auto* question = window.findChild<DestructiveConfirm*>();
                ASSERT_EQ(question != nullptr, c.asks);
                if (question) {
                    click(discard ? question->confirmButton() : question->keepButton());
                    reportComposerSettle();
                }
                // The composer survives only when it asked and the user chose to keep the text.
                EXPECT_EQ(composer() != nullptr, c.asks && !discard);
                // A composer that was kept is closed by a direct call, so the next round does not
                // open on top of it.
                if (composer())
                    composer()->closeComposer();
                reportComposerSettle();
                EXPECT_TRUE(repo->log.isEmpty()) << "a dismissal sends nothing";
            }
        }
    }
}

TEST_F(ReportComposerTest, ClosingDuringAnActionClosesAtOnce)
{
    MedicalReportComposer* c = open();
    type(c->promptField(), u"Leave"_s);
    click(c->generateButton());
    click(c->closeButton());
    reportComposerSettle();
    // The typed request is asked about first; discarding closes at once.
    auto* question = window.findChild<DestructiveConfirm*>();
    ASSERT_TRUE(question);
    click(question->confirmButton());
    reportComposerSettle();
    EXPECT_FALSE(composer());
    // The request outlives its composer. Its late answer must be accepted by the bloc without
    // touching or reopening the closed composer.
    ASSERT_TRUE(repo->answer<ReportDraft>(u"generate"_s, ReportDraft{u"t"_s, u"b"_s}));
    reportComposerSettle();
    EXPECT_FALSE(composer());
    // The next composer starts clean.
    c = open();
    // The new composer shares the bloc that has just received the discarded draft, so it must not
    // take up that draft or any error as its own.
    EXPECT_EQ(c->phase(), Phase::configure);
    EXPECT_FALSE(c->errorText());
}

TEST_F(ReportComposerTest, AReadOnlyComposerShowsAndPrintsButNeverWrites)
{
    MedicalReportComposer* c = open(stored(5), true);
    EXPECT_EQ(c->phase(), Phase::draft);
    EXPECT_TRUE(c->titleField()->input()->isReadOnly());
    EXPECT_TRUE(c->bodyField()->input()->isReadOnly());
    EXPECT_FALSE(shown(c->saveButton()));
    EXPECT_FALSE(shown(c->signButton()));
    EXPECT_FALSE(shown(c->regenerateButton()));
    // The buttons are hidden, so the methods are called directly: read-only has to be enforced
    // inside them and not just by hiding the controls.
    c->persist(true);
    c->confirmAndSign();
    reportComposerSettle();
    EXPECT_TRUE(repo->log.isEmpty());
    EXPECT_FALSE(confirmation());
    click(c->closeButton());
    reportComposerSettle();

    (void)test::await(paperSizes->save(PaperSize::a5));
    // The paper size has just been stored, so Print goes ahead without asking for one. Printing
    // stays possible for a read-only composer because it changes nothing in the report.
    c = open(stored(6, ReportStatus::signed_, u"tok"_s), true);
    EXPECT_EQ(c->phase(), Phase::share);
    click(c->printButton());
    reportComposerSettle();
    EXPECT_EQ(printer->jobs.size(), 1u);
}

TEST_F(ReportComposerTest, PrintPressedTwicePrintsOnce)
{
    MedicalReportComposer* c = open(stored(6, ReportStatus::signed_, u"tok"_s));
    // The first print asks for the paper; a second press meanwhile does nothing.
    click(c->printButton());
    reportComposerSettle();
    // No paper size has been stored in this test, so the current modal is now the size question
    // and not the composer.
    auto* question = qobject_cast<PaperSizeDialog*>(ResponsiveModal::current(&window)->content());
    ASSERT_TRUE(question);
    EXPECT_TRUE(c->printing());
    EXPECT_TRUE(c->printButton()->isBusy());
    // The dialog covers the button, so the second press is made by a direct call. Finding the same
    // dialog afterwards shows that no second question was stacked on the first.
    c->print();
    reportComposerSettle();
    EXPECT_EQ(qobject_cast<PaperSizeDialog*>(ResponsiveModal::current(&window)->content()), question);
    click(question->option(PaperSize::a5));
    // Printing continues through several asynchronous steps after the choice, so it gets three
    // settlings, nine event rounds in all, before the jobs are counted.
    for (int i = 0; i < 3; ++i)
        reportComposerSettle();
    ASSERT_EQ(printer->jobs.size(), 1u);
    EXPECT_EQ(printer->jobs[0].jobName, u"medical-report-6"_s);
    EXPECT_FALSE(c->printing());
    // The chosen size was remembered, so this print needs no answer to a question and adds the
    // second job straight away.
    click(c->printButton());
    reportComposerSettle();
    EXPECT_EQ(printer->jobs.size(), 2u) << "once printed, Print works again";
}

} // namespace
} // namespace orv
