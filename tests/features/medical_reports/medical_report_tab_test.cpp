/*
 * Drives the reports tab over a repository whose requests stay open until the test answers them by
 * name. The fixture puts a scope, a bloc and a tab into a shown window, and loaded() answers the
 * first list request. A test then presses cards or buttons, or adds events straight to the bloc,
 * and reads the outcome from the tab or from the composer in the open modal. Widgets catch up
 * through posted events, so the event loop must run after an answer or a press before anything is
 * read.
 */
#include "features/medical_reports/presentation/widgets/medical_report_tab.h"
#include "features/medical_reports/presentation/widgets/medical_report_composer.h"
#include "features/medical_reports/presentation/widgets/medical_report_scope.h"
#include "features/medical_reports/presentation/widgets/report_composer_controls.h"

#include "features/medical_reports/domain/usecases/medical_report_use_cases.h"
#include "features/medical_reports/presentation/state/medical_report_bloc.h"

#include "core/theme/motion.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/shared_controls.h"
#include "features/medical_reports/hand_report_repositories.h"
#include "support/recording_analytics.h"
#include "core/l10n/digit_localization.h"
#include "support/local_day_edges.h"
#include "support/scoped_time_zone.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace Qt::StringLiterals;

constexpr qint64 kMedicalReportTabPatient = 1101;

// Deferred deletes are sent explicitly, since processEvents() called straight from a test doesn't
// deliver them and replaced widgets would linger. There are three rounds because one can post work
// for the next.
void medicalReportTabSettle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

MedicalReport medicalReportTabReport(qint64 id, qint64 visit, ReportStatus status = ReportStatus::unsigned_)
{
    MedicalReport r;
    r.id = id;
    r.visitId = visit;
    r.patientId = kMedicalReportTabPatient;
    r.title = u"Report %1"_s.arg(id);
    r.body = u"Body"_s;
    r.status = status;
    r.createdAt = u"2025-03-05T10:00:00Z"_s;
    return r;
}

// Keeps the order of the cards, so comparing the result checks their order as well as the choice
// of reports.
QList<qint64> medicalReportTabIds(const QList<MedicalReportCard*>& cards)
{
    QList<qint64> out;
    for (const MedicalReportCard* c : cards)
        out << c->report().id;
    return out;
}

// The live visit, the past visit being looked at, and whether editing is off. A past visit wins
// over the live one: with 10 and 9 the tab lists the reports of 9.
struct TabInputs {
    std::optional<qint64> current;
    std::optional<qint64> history;
    bool readOnly = false;
};

class MedicalReportTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Motion::setEnabled(false);
        window.resize(1000, 780);
        new QVBoxLayout(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Closes an open modal and lets its deletion run while the window still exists; motion comes
    // back on after that.
    void TearDown() override
    {
        if (ResponsiveModal* modal = ResponsiveModal::current(&window))
            modal->dismiss();
        medicalReportTabSettle();
        Motion::setEnabled(true);
    }

    // A fresh scope and tab; the first load is left open.
    MedicalReportTab* tab(TabInputs in)
    {
        // Null on the first call, where delete does nothing. Later calls remove the old scope
        // before a new one joins the layout, so one test can run many cases in the same window.
        delete scope;
        auto* holder = new QWidget;
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        scope = new MedicalReportScope([this] { return makeBloc(); }, {}, kMedicalReportTabPatient, 41, u"male"_s, holder);
        window.layout()->addWidget(scope);
        auto* t = new MedicalReportTab(*scope, kMedicalReportTabPatient, in.current, in.history, in.readOnly, u"Sara"_s, 41, u"male"_s,
                                       holder);
        column->addWidget(t);
        medicalReportTabSettle();
        return t;
    }
    // The use cases share one repository, where the test answers their requests. The bloc is also
    // kept in the fixture, so a test can add events to the one the current tab uses.
    std::shared_ptr<MedicalReportBloc> makeBloc()
    {
        bloc = std::make_shared<MedicalReportBloc>(
            std::make_shared<GetPatientReportsUseCase>(repo), std::make_shared<GenerateReportUseCase>(repo),
            std::make_shared<SaveReportUseCase>(repo), std::make_shared<UpdateReportUseCase>(repo),
            std::make_shared<SignReportUseCase>(repo), std::make_shared<test::RecordingAnalytics>(),
            SecureRandom::instance());
        return bloc;
    }
    // Call it after tab(), whose first load is the request answered here.
    void loaded(QList<MedicalReport> reports)
    {
        ASSERT_TRUE(repo->answer<QList<MedicalReport>>(u"list"_s, std::move(reports)));
        medicalReportTabSettle();
    }
    // Null when no modal is open and also when the modal holds something other than a composer.
    MedicalReportComposer* composer() const
    {
        ResponsiveModal* modal = ResponsiveModal::current(&window);
        return modal ? qobject_cast<MedicalReportComposer*>(modal->content()) : nullptr;
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

    QWidget window;
    MedicalReportScope* scope = nullptr;
    std::shared_ptr<test::HandReports> repo = std::make_shared<test::HandReports>();
    std::shared_ptr<MedicalReportBloc> bloc;
};

// Each tab gets the same list, with reports from visits 10, 9 and 10, and picks from it. The live
// view of visit 10 keeps 1 and 3, past visit 9 keeps 2, and a tab with no visit keeps the three.
TEST_F(MedicalReportTabTest, ShowsTheReportsOfTheVisitInView)
{
    const QList<MedicalReport> all{medicalReportTabReport(1, 10), medicalReportTabReport(2, 9, ReportStatus::signed_), medicalReportTabReport(3, 10)};
    struct Case {
        const char* name;
        TabInputs in;
        bool compose;
        QString caption;
        QList<qint64> shown;
        QString empty;
        QString hint;
    };
    const QString liveHint = u"Generate an AI-assisted report from this patient's visit data."_s;
    const std::vector<Case> cases{
        {"live", {10, std::nullopt, false}, true, u"REPORTS"_s, {1, 3}, {}, {}},
        {"live, read-only", {10, std::nullopt, true}, false, u"REPORTS"_s, {1, 3}, {}, {}},
        {"live without a visit", {std::nullopt, std::nullopt, false}, false, u"REPORTS"_s, {1, 2, 3}, {}, {}},
        {"a past visit", {10, 9, true}, false, u"REPORTS FOR THIS VISIT"_s, {2}, {}, {}},
        {"a past visit without reports", {10, 8, true}, false, {}, {}, u"No reports for this visit"_s, {}},
        {"live, a visit without reports", {7, std::nullopt, false}, true, {}, {}, u"No reports yet"_s, liveHint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MedicalReportTab* t = tab(c.in);
        EXPECT_EQ(t->section(), MedicalReportTab::Section::loading);
        loaded(all);
        EXPECT_EQ(t->section(), MedicalReportTab::Section::content);
        // Composing needs both a current visit and an editable tab, so a missing visit or the
        // read-only flag removes the button.
        EXPECT_EQ(t->composeButton() != nullptr, c.compose);
        EXPECT_EQ(t->caption(), c.caption);
        EXPECT_EQ(medicalReportTabIds(t->cards()), c.shown);
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(t->countText(), u"· %1"_s.arg(c.shown.size()));
        }
        EXPECT_EQ(t->emptyTitle(), c.empty);
        EXPECT_EQ(t->emptyHint(), c.hint);
    }
    // Read-only: the cards still open their reports.
    MedicalReportTab* t = tab({10, std::nullopt, true});
    loaded(all);
    click(t->cards()[0]);
    medicalReportTabSettle();
    ASSERT_TRUE(composer());
    EXPECT_EQ(composer()->currentReport()->id, 1);
    // The tab's read-only flag reaches the composer: the report opens, but its title is locked.
    EXPECT_TRUE(composer()->titleField()->input()->isReadOnly());
}

TEST_F(MedicalReportTabTest, ComposeOpensANewReportAndASaveListsItFirst)
{
    MedicalReportTab* t = tab({10, std::nullopt, false});
    loaded({medicalReportTabReport(1, 10)});
    click(t->composeButton());
    medicalReportTabSettle();
    ASSERT_TRUE(composer());
    EXPECT_EQ(composer()->phase(), MedicalReportComposer::Phase::configure);
    // Added to the bloc directly instead of through the composer's fields, so this checks that the
    // tab follows the bloc. The answer carries id 4, which must come before report 1.
    bloc->add(MedicalReportSaveRequested{kMedicalReportTabPatient, 10, u"New"_s, ReportLanguage::en, u"b"_s});
    ASSERT_TRUE(repo->answer<MedicalReport>(u"save"_s, medicalReportTabReport(4, 10)));
    medicalReportTabSettle();
    EXPECT_EQ(medicalReportTabIds(t->cards()), (QList<qint64>{4, 1}));
    // The log holds the first list request and no second, so the new card came from the save's own
    // answer.
    EXPECT_EQ(repo->log.filter(u"list"_s).size(), 1) << "no reload";
}

TEST_F(MedicalReportTabTest, ABusyCardShowsARingAndIgnoresPresses)
{
    MedicalReportTab* t = tab({10, std::nullopt, false});
    loaded({medicalReportTabReport(1, 10), medicalReportTabReport(3, 10)});
    // Left unanswered, which keeps report 1 busy for the rest of the test.
    bloc->add(MedicalReportUpdateRequested{1, u"x"_s, u"y"_s});
    medicalReportTabSettle();
    ASSERT_EQ(t->cards().size(), 2);
    EXPECT_TRUE(t->cards()[0]->isBusy());
    EXPECT_FALSE(t->cards()[1]->isBusy());
    click(t->cards()[0]);
    medicalReportTabSettle();
    EXPECT_FALSE(composer());
    // The same press on the other card does open its report, so the check above didn't pass merely
    // because presses go nowhere.
    click(t->cards()[1]);
    medicalReportTabSettle();
    ASSERT_TRUE(composer());
    EXPECT_EQ(composer()->currentReport()->id, 3);
}

// A failure becomes the error state while no list has been loaded. Once reports are shown, a
// failed reload leaves them and the section as they are.
TEST_F(MedicalReportTabTest, AFailedFirstLoadOffersARetry)
{
    MedicalReportTab* t = tab({10, std::nullopt, false});
    ASSERT_TRUE(repo->answer<QList<MedicalReport>>(u"list"_s, fail(Failure::network())));
    medicalReportTabSettle();
    ASSERT_EQ(t->section(), MedicalReportTab::Section::error);
    EXPECT_EQ(t->errorState()->titleLabel()->text(), u"Couldn't load reports"_s);
    EXPECT_EQ(t->errorState()->messageLabel()->text(), u"Couldn't load reports"_s);
    click(t->errorState()->retryButton());
    medicalReportTabSettle();
    // The press sent a new list request that is still open, so the next check sees the tab in the
    // middle of the retry.
    EXPECT_TRUE(repo->isOpen(u"list"_s));
    EXPECT_EQ(t->section(), MedicalReportTab::Section::error) << "no ring while the retry runs";
    loaded({medicalReportTabReport(1, 10)});
    EXPECT_EQ(t->section(), MedicalReportTab::Section::content);
    // A failed reload over a shown list changes nothing.
    bloc->add(MedicalReportListRefreshed{kMedicalReportTabPatient});
    ASSERT_TRUE(repo->answer<QList<MedicalReport>>(u"list"_s, fail(Failure::network())));
    medicalReportTabSettle();
    EXPECT_EQ(t->section(), MedicalReportTab::Section::content);
    EXPECT_EQ(medicalReportTabIds(t->cards()), QList<qint64>{1});
}

TEST_F(MedicalReportTabTest, CardsShowTheirBadgesAndTheDateWhenItReads)
{
    // Dates are the local day of the service's time (UTC when it names no zone).
    const test::ScopedTimeZone baghdad("Asia/Baghdad");
    struct Case {
        const char* name;
        QLocale ui;
        ReportStatus status;
        ReportLanguage language;
        QString createdAt;
        QStringList badges;
        QString date;
    };
    // In the first case 23:30 at two hours behind UTC is 01:30 UTC on 6 March, 04:30 in Baghdad.
    // The zone-less 23:30 is taken as UTC and gives 02:30 on the 6th. An empty or unreadable time
    // leaves the date empty, while the badges stay.
    const std::vector<Case> cases{
        {"signed Arabic", QLocale(QLocale::English), ReportStatus::signed_, ReportLanguage::ar,
         u"2025-03-05T23:30:00-02:00"_s, {u"Signed"_s, u"Arabic"_s}, u"6 Mar 2025"_s},
        {"draft English, zone-less", QLocale(QLocale::English), ReportStatus::unsigned_, ReportLanguage::en,
         u"2025-03-05T23:30:00"_s, {u"Draft"_s, u"English"_s}, u"6 Mar 2025"_s},
        {"00:30 in Baghdad", QLocale(QLocale::English), ReportStatus::signed_, ReportLanguage::en,
         u"2025-03-04T21:30:00Z"_s, {u"Signed"_s, u"English"_s}, u"5 Mar 2025"_s},
        {"no date", QLocale(QLocale::English), ReportStatus::unsigned_, ReportLanguage::en, u""_s,
         {u"Draft"_s, u"English"_s}, u""_s},
        {"unreadable date", QLocale(QLocale::English), ReportStatus::unsigned_, ReportLanguage::en, u"yesterday"_s,
         {u"Draft"_s, u"English"_s}, u""_s},
        {"in Arabic", QLocale(QLocale::Arabic), ReportStatus::signed_, ReportLanguage::en, u"2025-03-05T10:00:00Z"_s,
         {u"موقّع"_s, u"الإنجليزية"_s}, u"\u200e٥ مارس ٢٠٢٥\u200e"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the tab is built, so its cards are made in this language from the start.
        window.setLocale(c.ui);
        MedicalReportTab* t = tab({10, std::nullopt, false});
        MedicalReport r = medicalReportTabReport(1, 10, c.status);
        r.language = c.language;
        r.createdAt = c.createdAt;
        loaded({r});
        ASSERT_EQ(t->cards().size(), 1);
        EXPECT_EQ(t->cards()[0]->badgeTexts(), c.badges);
        // The Arabic date stands between two left-to-right marks (U+200E), which can't be seen but
        // count in the comparison.
        EXPECT_EQ(t->cards()[0]->dateText(), c.date);
    }
    // Arabic digits in the count, which reads right to left: the separator, then the count.
    window.setLayoutDirection(Qt::RightToLeft);
    MedicalReportTab* t = tab({10, std::nullopt, false});
    loaded({medicalReportTabReport(1, 10), medicalReportTabReport(2, 10)});
    // A right-to-left mark and the Arabic comma come first, then the digit between left-to-right
    // marks.
    EXPECT_EQ(t->countText(), u"\u200f، \u200e٢\u200e"_s);
    // Direction and language go back first, because the dates below are expected in English.
    window.setLayoutDirection(Qt::LeftToRight);
    window.setLocale(QLocale(QLocale::English));
    // Times from a shared list, each paired with the day its card must show; the Baghdad zone set
    // at the top still applies.
    for (const auto& edge : test::localDayEdges()) {
        SCOPED_TRACE(edge.wire);
        MedicalReportTab* edgeTab = tab({10, std::nullopt, false});
        MedicalReport r = medicalReportTabReport(1, 10);
        r.createdAt = QString::fromLatin1(edge.wire);
        loaded({r});
        ASSERT_EQ(edgeTab->cards().size(), 1);
        EXPECT_EQ(edgeTab->cards()[0]->dateText(),
                  DateTimeLocalization::toLocalized(edge.day, QLocale(QLocale::English), u"d MMM yyyy"));
    }
}

} // namespace
} // namespace orv
