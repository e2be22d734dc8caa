/*
 * Checks the report bloc and the template cubit against repositories whose answers the test holds
 * back. The bloc is driven by events given to add(), the cubit by methods that return tasks. Since
 * an answer comes only when the test gives it, a second action can be sent while the first one
 * runs, or a save can finish between a list's request and its answer, with the state checked at
 * each point. The repository's log shows which actions got past the holder.
 */
#include "features/medical_reports/presentation/state/medical_report_bloc.h"
#include "features/medical_reports/presentation/state/template_cubit.h"

#include "features/medical_reports/domain/usecases/medical_report_use_cases.h"

#include "features/medical_reports/hand_report_repositories.h"
#include "support/recording_analytics.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace Qt::StringLiterals;
using Status = ReportActionStatus;

// Unless told otherwise, reports share one title, so a changed title shows that a row was
// replaced.
MedicalReport report(qint64 id, const char* title = "Leave")
{
    MedicalReport r;
    r.id = id;
    r.visitId = 11010;
    r.patientId = 1101;
    r.title = QString::fromLatin1(title);
    return r;
}

// Keeps the list's order, so comparisons check the place of a report as well as its presence.
QList<qint64> ids(const QList<MedicalReport>& reports)
{
    QList<qint64> out;
    for (const auto& r : reports)
        out << r.id;
    return out;
}

class MedicalReportBlocTest : public ::testing::Test {
public:
    std::shared_ptr<test::HandReports> repo = std::make_shared<test::HandReports>();
    std::shared_ptr<test::RecordingAnalytics> analytics = std::make_shared<test::RecordingAnalytics>();
    // Built from the two members above, which therefore have to come first.
    MedicalReportBloc bloc{std::make_shared<GetPatientReportsUseCase>(repo), std::make_shared<GenerateReportUseCase>(repo),
                           std::make_shared<SaveReportUseCase>(repo), std::make_shared<UpdateReportUseCase>(repo),
                           std::make_shared<SignReportUseCase>(repo), analytics, SecureRandom::instance()};
    const MedicalReportState& state() const { return bloc.state(); }

    // Brings the bloc to a loaded list. A failed ASSERT in here leaves this helper only; the
    // calling test goes on.
    void loaded(QList<MedicalReport> reports)
    {
        bloc.add(MedicalReportStarted{1101, 40, u"male"_s});
        ASSERT_TRUE(repo->answer<QList<MedicalReport>>(u"list"_s, std::move(reports)));
    }
    // Leaves the call open; the test still has to answer "save".
    void save() { bloc.add(MedicalReportSaveRequested{1101, 11010, u"Leave"_s, ReportLanguage::en, u"body"_s}); }
};

TEST_F(MedicalReportBlocTest, OneActionAtATimeWithTheBusyReport)
{
    loaded({report(1), report(2)});
    bloc.add(MedicalReportUpdateRequested{1, u"New"_s, u"b"_s});
    EXPECT_EQ(state().busyReportId, 1);
    // With update 1 open, the sign, the generation and the save are dropped rather than queued:
    // the log gains no entry and the update stays the current action.
    bloc.add(MedicalReportSignRequested{2});
    bloc.add(MedicalReportGenerateRequested{1101, {}});
    save();
    EXPECT_EQ(repo->log, (QStringList{u"list"_s, u"update 1"_s}));
    EXPECT_EQ(state().busyReportId, 1);
    EXPECT_EQ(state().lastOp, ReportOp::update);

    // An update whose answer is not listed still ends in success.
    ASSERT_TRUE(repo->answer<MedicalReport>(u"update 1"_s, report(9, "Other")));
    EXPECT_EQ(state().actionStatus, Status::success);
    // The answer has id 9, which matches neither row, so the list and its titles stay as they were
    // while the outcome still carries 9.
    EXPECT_EQ(ids(state().reports), (QList<qint64>{1, 2}));
    EXPECT_EQ(state().reports[0].title, u"Leave"_s);
    EXPECT_EQ(state().lastMutated->id, 9);
    EXPECT_FALSE(state().busyReportId);

    bloc.add(MedicalReportSignRequested{2});
    ASSERT_TRUE(repo->answer<MedicalReport>(u"sign 2"_s, fail(Failure::network())));
    EXPECT_EQ(state().actionStatus, Status::error);
    EXPECT_FALSE(state().busyReportId);
    // The failure freed the bloc, so the same report can be signed again.
    bloc.add(MedicalReportSignRequested{2});
    MedicalReport signedTwo = report(2);
    signedTwo.status = ReportStatus::signed_;
    ASSERT_TRUE(repo->answer<MedicalReport>(u"sign 2"_s, signedTwo));
    // The answer replaces the row with its own id, here the second one.
    EXPECT_EQ(state().reports[1].status, ReportStatus::signed_);
    EXPECT_TRUE(analytics->calls.isEmpty()) << "only a generation is captured";
}

TEST_F(MedicalReportBlocTest, ASaveAfterAFailedLoadPutsTheReportFirst)
{
    bloc.add(MedicalReportStarted{1101, std::nullopt, std::nullopt});
    ASSERT_TRUE(repo->answer<QList<MedicalReport>>(u"list"_s, fail(Failure::network())));
    EXPECT_EQ(state().listStatus, ReportLoadStatus::failure);
    // The failed load left no rows. The save alone turns the list status to success, with the
    // saved report as its one row.
    save();
    ASSERT_TRUE(repo->answer<MedicalReport>(u"save"_s, report(5)));
    EXPECT_EQ(state().listStatus, ReportLoadStatus::success);
    EXPECT_EQ(ids(state().reports), (QList<qint64>{5}));
    EXPECT_EQ(state().lastMutated->id, 5);

    // A refresh emits nothing until its answer; a list asked before a save
    // that lacks it keeps the saved report first.
    bloc.add(MedicalReportListRefreshed{1101});
    EXPECT_EQ(state().listStatus, ReportLoadStatus::success);
    save();
    ASSERT_TRUE(repo->answer<MedicalReport>(u"save"_s, report(6)));
    // This list was asked when only 5 had been saved, and 6 was saved before the answer. The
    // answer [5, 1] therefore gets 6 put in front.
    ASSERT_TRUE(repo->answer<QList<MedicalReport>>(u"list"_s, QList<MedicalReport>{report(5), report(1)}));
    EXPECT_EQ(ids(state().reports), (QList<qint64>{6, 5, 1}));
    bloc.add(MedicalReportListRefreshed{1101});
    // No save came between this request and its answer, so [1] replaces the rows and both 5 and 6
    // go.
    ASSERT_TRUE(repo->answer<QList<MedicalReport>>(u"list"_s, QList<MedicalReport>{report(1)}));
    EXPECT_EQ(ids(state().reports), (QList<qint64>{1})) << "a list asked after the save is the service's";
}

TEST_F(MedicalReportBlocTest, GenerationClearsTheDraftAndIsCaptured)
{
    loaded({});
    bloc.add(MedicalReportGenerateRequested{1101, {}});
    ASSERT_TRUE(repo->answer<ReportDraft>(u"generate"_s, ReportDraft{u"T"_s, u"B"_s}));
    EXPECT_EQ(state().lastDraft->title, u"T"_s);
    // The event carries the patient id but neither the title nor the body of the draft.
    EXPECT_EQ(analytics->calls,
              QStringList{uR"(capture medical_report_generated {"patient_id":1101})"_s});
    save();
    EXPECT_TRUE(state().lastDraft) << "a save keeps the draft";
    ASSERT_TRUE(repo->answer<MedicalReport>(u"save"_s, report(3)));
    bloc.add(MedicalReportGenerateRequested{1101, {}});
    // The old draft goes when the new generation starts, so the failure that follows has none to
    // leave behind.
    EXPECT_FALSE(state().lastDraft);
    ASSERT_TRUE(repo->answer<ReportDraft>(u"generate"_s, fail(Failure{FailureKind::Validation, u"REPORT_GENERATION_FAILED"_s})));
    EXPECT_FALSE(state().lastDraft);
    // Still the event of the first generation; the failed one adds none.
    EXPECT_EQ(analytics->calls.size(), 1);
}

TEST_F(MedicalReportBlocTest, AResetDuringAnActionKeepsThatAction)
{
    loaded({report(1)});
    save();
    ASSERT_TRUE(repo->answer<MedicalReport>(u"save"_s, report(2)));
    // The id stays in the state after the save has ended, until another action or a reset changes
    // it.
    const auto firstSave = state().actionRequestId;
    ASSERT_TRUE(firstSave);

    bloc.add(MedicalReportUpdateRequested{2, u"T"_s, u"B"_s});
    const auto update = state().actionRequestId;
    EXPECT_NE(update, firstSave);
    // The composer closes while the update runs.
    bloc.add(MedicalReportActionReset{});
    // A reset in the middle of an action keeps its status, operation, busy report and request id.
    // Clearing them would make the bloc look free while the update's answer is still to come.
    EXPECT_EQ(state().actionStatus, Status::inProgress);
    EXPECT_EQ(state().lastOp, ReportOp::update);
    EXPECT_EQ(state().busyReportId, 2);
    EXPECT_EQ(state().actionRequestId, update);
    EXPECT_FALSE(state().lastMutated) << "the earlier save's outcome is gone";
    // So no second action slips in beside it.
    bloc.add(MedicalReportSignRequested{2});
    EXPECT_FALSE(repo->isOpen(u"sign 2"_s));

    ASSERT_TRUE(repo->answer<MedicalReport>(u"update 2"_s, report(2, "T")));
    EXPECT_EQ(state().actionStatus, Status::success);
    // The outcome arrives under the id the update started with, so it can still be matched to that
    // update.
    EXPECT_EQ(state().actionRequestId, update);
    // With nothing running, the same event clears the status, the operation and the request id.
    bloc.add(MedicalReportActionReset{});
    EXPECT_EQ(state().actionStatus, Status::idle);
    EXPECT_FALSE(state().lastOp);
    EXPECT_FALSE(state().actionRequestId);
}

class TemplateCubitTest : public ::testing::Test {
public:
    std::shared_ptr<test::HandTemplates> repo = std::make_shared<test::HandTemplates>();
    // The five use cases share one repository, so its single log shows the order of calls across
    // them.
    TemplateCubit cubit{std::make_shared<GetTemplatesUseCase>(repo), std::make_shared<CreateTemplateUseCase>(repo),
                        std::make_shared<CreateTemplateFromSampleUseCase>(repo),
                        std::make_shared<UpdateTemplateUseCase>(repo), std::make_shared<DeleteTemplateUseCase>(repo)};
    const TemplateState& state() const { return cubit.state(); }
    static MedicalReportTemplate clinic(qint64 id, const char* title = "Own")
    {
        return MedicalReportTemplate{id, 11, QString::fromLatin1(title), u"body"_s};
    }
};

TEST_F(TemplateCubitTest, ChangesWaitForEachOtherAndClearTheirBusyIdAsWritten)
{
    // The task is kept but not awaited. QCoro tasks start running when called, so the repository
    // call is already open on the next line.
    auto load = cubit.load();
    ASSERT_TRUE(repo->answer<QList<MedicalReportTemplate>>(u"list"_s, QList{clinic(1), clinic(2)}));
    auto update = cubit.updateTemplate(u"b"_s, 1, u"New"_s);
    EXPECT_EQ(state().busyTemplateId, 1);
    // Both calls come while update 1 is open and end without reaching the repository.
    auto ignored = cubit.deleteTemplate(2);
    auto ignoredToo = cubit.createFromSample(u"s"_s);
    EXPECT_EQ(repo->log, (QStringList{u"list"_s, u"update 1"_s}));
    ASSERT_TRUE(repo->answer<MedicalReportTemplate>(u"update 1"_s, fail(Failure::network())));
    EXPECT_EQ(state().actionStatus, TemplateActionStatus::error);
    EXPECT_FALSE(state().busyTemplateId) << "a failed update clears it";

    // A failed create leaves the busy id alone (it is none then anyway).
    auto create = cubit.createTemplate(u"b"_s, u"Note"_s);
    ASSERT_TRUE(repo->answer<MedicalReportTemplate>(u"create Note"_s, fail(Failure::network())));
    EXPECT_EQ(state().lastOp, TemplateOp::create);
    EXPECT_FALSE(state().busyTemplateId);

    auto created = cubit.createTemplate(u"b"_s, u"Note"_s);
    ASSERT_TRUE(repo->answer<MedicalReportTemplate>(u"create Note"_s, clinic(3, "Note")));
    // A created template goes to the front of the list.
    EXPECT_EQ(state().templates.first().id, 3);
    EXPECT_EQ(state().lastMutated->id, 3);
    cubit.resetAction();
    // The reset drops the outcome but not the new row, which still counts in the size of 3 below.
    EXPECT_FALSE(state().lastMutated);

    // No row has id 99, yet the service's answer alone decides the outcome: the delete ends in
    // success and rows 1, 2 and 3 stay.
    auto unknown = cubit.deleteTemplate(99);
    ASSERT_TRUE(repo->answer<void>(u"delete 99"_s, {}));
    EXPECT_EQ(state().actionStatus, TemplateActionStatus::success);
    EXPECT_EQ(state().lastOp, TemplateOp::delete_);
    EXPECT_EQ(state().templates.size(), 3);
}

TEST_F(TemplateCubitTest, OverlappingLoadsApplyInArrivalOrder)
{
    auto first = cubit.load();
    // Unlike changes, a load is not refused while another one runs.
    auto second = cubit.load();
    EXPECT_EQ(repo->log, (QStringList{u"list"_s, u"list"_s}));
    ASSERT_TRUE(repo->answer<QList<MedicalReportTemplate>>(u"list"_s, QList{clinic(1)}));
    EXPECT_EQ(state().templates.size(), 1);
    // Whichever answer arrives last sets the rows, so the list goes from one row to two.
    ASSERT_TRUE(repo->answer<QList<MedicalReportTemplate>>(u"list"_s, QList{clinic(1), clinic(2)}));
    EXPECT_EQ(state().templates.size(), 2);
    auto failed = cubit.load();
    EXPECT_EQ(state().listStatus, TemplateLoadStatus::loading);
    ASSERT_TRUE(repo->answer<QList<MedicalReportTemplate>>(u"list"_s, fail(Failure::network())));
    EXPECT_EQ(state().listStatus, TemplateLoadStatus::failure);
    EXPECT_EQ(state().templates.size(), 2) << "a failed load keeps what was shown";
}

} // namespace
} // namespace orv
