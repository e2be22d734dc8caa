/*
 * Runs the upload cubit over a fake repository that holds every upload in `pending` until a test
 * settles it, so the state can be checked between two files of a batch. The fixture records each
 * published state, and the tests compare the number of publications with the batches started and
 * finished. The last tests cover picking: first through a fake picker, then through a real
 * QFileDialog that the test closes itself.
 */
#include "features/patients/presentation/entry/patient_attachment_upload_cubit.h"
#include "features/patients/presentation/entry/patient_attachment_upload_context.h"
#include "features/patients/presentation/entry/document_picker.h"

#include "core/auth/log_capture.h"
#include "features/patients/patient_fakes.h"
#include "support/task_runner.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace orv;

namespace {

// Name and size both follow the index, so no two entries compare equal: docs(2) is 0.pdf with size
// 100 and 1.pdf with size 101. The paths are made up, as nothing here creates them on disk.
QList<PickedDocument> docs(int count)
{
    QList<PickedDocument> out;
    for (int i = 0; i < count; ++i)
        out << PickedDocument{QStringLiteral("/scans/%1.pdf").arg(i), QStringLiteral("%1.pdf").arg(i), 100 + i};
    return out;
}

class UploadCubitTest : public ::testing::Test {
protected:
    // Answers the oldest waiting upload, then runs the event loop so that whatever the answer set
    // going, such as sending the next file, is done before the caller checks. A failed assertion
    // leaves only this helper, not the test that called it.
    void settle(bool ok)
    {
        ASSERT_FALSE(repository->pending.empty());
        repository->settle(ok);
        QCoreApplication::processEvents();
    }

    std::shared_ptr<test::FakePatientRepository> repository = std::make_shared<test::FakePatientRepository>();
    // Must stay below `repository`, since members are initialised in the order of declaration and
    // the use case takes the pointer here.
    PatientAttachmentUploadCubit cubit{std::make_shared<UploadPatientAttachmentUseCase>(repository)};
    QList<PatientAttachmentUploadState> published;
    QMetaObject::Connection watch = QObject::connect(&cubit, &StateHolderBase::stateChanged, &cubit,
                                                     [this] { published << cubit.state(); });
};

} // namespace

TEST_F(UploadCubitTest, ABatchGoesUpOneFileAtATimeAndCountsItsFailures)
{
    auto batch = cubit.upload(7, docs(3));
    // The start is published before upload() returns, with no event loop run in between.
    ASSERT_EQ(published.size(), 1);
    EXPECT_TRUE(cubit.state().isUploading(7));
    ASSERT_EQ(repository->pending.size(), 1u) << "one file at a time";
    EXPECT_EQ(repository->pending.front().fileName, QStringLiteral("0.pdf"));
    settle(true);
    ASSERT_EQ(repository->pending.size(), 1u);
    EXPECT_EQ(repository->pending.front().fileName, QStringLiteral("1.pdf"));
    settle(false);
    settle(true);
    EXPECT_TRUE(batch.isReady());
    EXPECT_FALSE(cubit.state().isUploading(7));
    // The result holds the seq, the patient, the files that went up and the files that failed. The
    // answers true, false, true give 2 and 1, so a failure in the middle does not stop the batch.
    EXPECT_EQ(cubit.state().lastResult, (PatientUploadResult{1, 7, 2, 1}));
    // One state for the start and one for the end; single files publish nothing.
    EXPECT_EQ(published.size(), 2);

    auto failing = cubit.upload(7, docs(2));
    settle(false);
    settle(false);
    EXPECT_EQ(cubit.state().lastResult, (PatientUploadResult{2, 7, 0, 2}));

    // Same counts again: a new seq, so a watcher sees a change.
    auto again = cubit.upload(7, docs(2));
    settle(false);
    settle(false);
    EXPECT_EQ(cubit.state().lastResult, (PatientUploadResult{3, 7, 0, 2}));
    EXPECT_EQ(published.size(), 6);
}

TEST_F(UploadCubitTest, BatchesOfTwoPatientsRunTogetherAndARepeatIsIgnored)
{
    auto first = cubit.upload(7, docs(2));
    // Patient 7 still has a batch running, so this call finishes at once and its five files are
    // never queued. The count of two pending uploads below depends on that.
    auto ignored = cubit.upload(7, docs(5));
    EXPECT_TRUE(ignored.isReady());
    // An empty list is also done at once, and it publishes nothing: the four states counted at the
    // end leave no room for it.
    auto empty = cubit.upload(9, {});
    EXPECT_TRUE(empty.isReady());
    auto second = cubit.upload(8, docs(1));
    EXPECT_EQ(cubit.state().uploading, (QSet<qint64>{7, 8}));
    ASSERT_EQ(repository->pending.size(), 2u);

    settle(true); // 7's first file; its second now waits behind 8's
    ASSERT_EQ(repository->pending.front().patientId, 8);
    settle(true);
    EXPECT_EQ(cubit.state().uploading, (QSet<qint64>{7}));
    // The seq is handed out when a batch ends, across patients. Patient 8 started second but
    // finishes first, so it gets 1 and patient 7 gets 2.
    EXPECT_EQ(cubit.state().lastResult, (PatientUploadResult{1, 8, 1, 0}));
    settle(true);
    EXPECT_TRUE(cubit.state().uploading.isEmpty());
    EXPECT_EQ(cubit.state().lastResult, (PatientUploadResult{2, 7, 2, 0}));
    EXPECT_EQ(published.size(), 4) << "start 7, start 8, end 8, end 7";
}

TEST_F(UploadCubitTest, AClosedHolderFinishesItsUploadsButPublishesNothing)
{
    auto batch = cubit.upload(7, docs(2));
    cubit.close();
    settle(true);
    ASSERT_EQ(repository->pending.size(), 1u) << "the second file still goes up";
    settle(true);
    EXPECT_TRUE(batch.isReady());
    // The one state is the start, published before close(); the end of the batch adds none.
    EXPECT_EQ(published.size(), 1);
}

TEST_F(UploadCubitTest, CardsWatchTheirPatientThroughTheHolderAbove)
{
    QWidget page;
    auto* card = new QWidget(&page);
    int rebuilds = 0;
    // Of the three watch calls in this test only the last leaves a working watcher. If this one or
    // the one without a patient also counted, patient 7's start would raise `rebuilds` by more
    // than 1.
    EXPECT_FALSE(watchPatientUploading(card, 7, [&] { ++rebuilds; })) << "no holder above: false";

    new PatientAttachmentUploadScope(&cubit, &page);
    EXPECT_FALSE(watchPatientUploading(card, std::nullopt, [&] { ++rebuilds; }));
    EXPECT_FALSE(watchPatientUploading(card, 7, [&] { ++rebuilds; }));
    auto other = cubit.upload(8, docs(1));
    EXPECT_EQ(rebuilds, 0) << "another patient's batch changes nothing here";
    auto mine = cubit.upload(7, docs(1));
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(cubit.state().isUploading(7));
    // Patient 8's upload was queued first, so this ends the other batch and the next call ends
    // patient 7's. Only the second one rebuilds the card.
    settle(true);
    settle(true);
    EXPECT_EQ(rebuilds, 2);
}

TEST(DocumentPicking, CancelGivesNothingAndAFailingBrowserIsLoggedAndPassedOn)
{
    test::FakeDocumentPicker picker;
    // The fake's answer is still empty here, which stands for a cancelled dialog.
    EXPECT_TRUE(test::await(pickPatientDocuments(picker)).isEmpty());

    picker.answer = docs(2);
    EXPECT_EQ(test::await(pickPatientDocuments(picker)), docs(2));

    test::LogCapture log(QStringLiteral("PatientDocumentPicker"));
    picker.broken = true;
    EXPECT_THROW(test::await(pickPatientDocuments(picker)), std::runtime_error);
    ASSERT_EQ(log.records.size(), 1);
    EXPECT_EQ(log.records[0].level, LogLevel::Warning);
    EXPECT_EQ(log.records[0].message, QStringLiteral("file browser pick failed"));
    EXPECT_TRUE(log.records[0].error.value_or(QString()).contains(QLatin1String("no file dialog")));
}

// The system's file dialog answers through the task, with no event loop of
// its own: the files chosen, or nothing when cancelled.
TEST(DocumentPicking, TheFileDialogAnswersWhenItClosesWithTheFilesChosen)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("scan.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF");
    file.close();
    QWidget window;
    window.show();
    FileDialogDocumentPicker picker;
    // Searches the window's children anew on each call, so a null result after the answer shows
    // that the dialog no longer hangs on the window.
    const auto dialogOf = [&] { return window.findChild<QFileDialog*>(); };

    QCoro::Task<QList<PickedDocument>> cancelled = picker.pickDocuments(&window);
    ASSERT_NE(dialogOf(), nullptr);
    EXPECT_FALSE(cancelled.isReady());
    dialogOf()->reject();
    EXPECT_TRUE(test::await(std::move(cancelled)).isEmpty());
    EXPECT_EQ(dialogOf(), nullptr);

    QCoro::Task<QList<PickedDocument>> chosen = picker.pickDocuments(&window);
    QFileDialog* dialog = dialogOf();
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(dir.path());
    dialog->selectFile(QStringLiteral("scan.pdf"));
    // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
    // virtual, so the file dialog's own accept() still runs and gathers the selection.
    static_cast<QDialog*>(dialog)->accept();
    const QList<PickedDocument> picked = test::await(std::move(chosen));
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0].name, QStringLiteral("scan.pdf"));
    EXPECT_EQ(picked[0].size, 4);
}
