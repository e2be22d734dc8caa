// The visit page holder's attachment handlers and operations over scripted
// patient data, in virtual time; the grouping of patient documents.
#include "features/active_visit/active_visit_fakes.h"
#include "features/active_visit/presentation/state/patient_document_grouping.h"
#include "support/scoped_time_zone.h"
#include "support/task_runner.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;
using namespace test::visit;
using VisitAttachmentsTest = ActiveVisitFixture;

// Builds a file as the picker would hand it over, still queued. The path fills both the first and
// the third field, and later events name the file by that path. The size is 1000 plus the name's
// length in bytes, so "a.png" gives 1005 and can be recognised in the recorded upload.
PendingAttachment picked(const char* name)
{
    const QString path = QStringLiteral("/home/doc/") + QString::fromUtf8(name);
    return {path, QString::fromUtf8(name), path, 1000 + qint64(qstrlen(name)), AttachmentUploadStatus::queued};
}

using Names = std::vector<std::string>;

// Keeps the page's order, which the tests rely on to see which upload landed first.
Names fileNames(const QList<VisitAttachment>& files)
{
    Names out;
    for (const auto& f : files)
        out.push_back(f.fileName.toStdString());
    return out;
}

// Writes each pending file as name and status, such as "c.doc:failed", so one comparison covers
// order, names and states. A status that is neither queued nor uploading is written as failed.
Names pendingOf(const ActiveVisitLoaded& page)
{
    Names out;
    for (const auto& p : page.pendingAttachments) {
        const char* status = p.status == AttachmentUploadStatus::queued ? "queued"
            : p.status == AttachmentUploadStatus::uploading              ? "uploading"
                                                                         : "failed";
        out.push_back(p.fileName.toStdString() + ':' + status);
    }
    return out;
}

TEST_F(VisitAttachmentsTest, UploadsRunTogetherLandInAnswerOrderAndAFailureRetries)
{
    patients->files = {file({visit(1, kNine)})};
    start();
    // The delays put the answers in another order than the picks: b.pdf at 100 ms, c.doc at 200
    // and a.png at 300.
    patients->uploadDelay = {{QStringLiteral("a.png"), 300ms}, {QStringLiteral("b.pdf"), 100ms}, {QStringLiteral("c.doc"), 200ms}};
    patients->failUploads = {QStringLiteral("c.doc")};
    bloc.add(ActiveVisitAttachmentsAdded{{picked("a.png"), picked("b.pdf"), picked("c.doc")}});
    // With a visit open the files start uploading as soon as they are added, together and not one
    // after another.
    EXPECT_EQ(pendingOf(page()), (Names{"a.png:uploading", "b.pdf:uploading", "c.doc:uploading"}));
    ASSERT_EQ(patients->uploads.size(), 3);
    EXPECT_EQ(patients->uploads[0].visitId, 1);
    EXPECT_EQ(patients->uploads[0].path, QStringLiteral("/home/doc/a.png"));
    EXPECT_EQ(patients->uploads[0].size, 1005);

    // By now the three answers are in. b.pdf and a.png follow the stored scan.pdf in the order
    // they answered, and the failed c.doc stays in the pending list.
    time.advance(300ms);
    EXPECT_EQ(fileNames(page().attachments), (Names{"scan.pdf", "b.pdf", "a.png"}));
    EXPECT_EQ(pendingOf(page()), (Names{"c.doc:failed"}));

    // The failure is lifted before the retry; the 200 ms delay for c.doc still holds.
    patients->failUploads.clear();
    bloc.add(ActiveVisitAttachmentUploadRequested{QStringLiteral("/home/doc/c.doc")});
    EXPECT_EQ(pendingOf(page()), (Names{"c.doc:uploading"}));
    time.advance(200ms);
    // Three first attempts and one retry: the files that had succeeded are not sent again.
    EXPECT_EQ(patients->uploads.size(), 4);
    EXPECT_TRUE(page().pendingAttachments.isEmpty());
    EXPECT_EQ(fileNames(page().attachments), (Names{"scan.pdf", "b.pdf", "a.png", "c.doc"}));
}

TEST_F(VisitAttachmentsTest, APendingFileIsPickedOnceAndARemovalDropsItsLateAnswer)
{
    patients->files = {file({visit(1, kNine)})};
    start();
    patients->uploadDelay = {{QStringLiteral("x.png"), 100ms}, {QStringLiteral("y.png"), 200ms}};
    bloc.add(ActiveVisitAttachmentsAdded{{picked("x.png")}});
    // Scripted after the upload has begun, the failure still applies, because the fake settles the
    // outcome when the answer falls due.
    patients->failUploads = {QStringLiteral("x.png")};
    time.advance(100ms);
    // Pending in any status, the same path adds nothing.
    EXPECT_EQ(pendingOf(page()), (Names{"x.png:failed"}));
    bloc.add(ActiveVisitAttachmentsAdded{{picked("x.png")}});
    EXPECT_EQ(pendingOf(page()), (Names{"x.png:failed"}));
    patients->failUploads.clear();
    bloc.add(ActiveVisitAttachmentUploadRequested{QStringLiteral("/home/doc/x.png")});
    // Picked again while its retry is running, the file starts no third upload: the two recorded
    // are the first attempt and the retry.
    bloc.add(ActiveVisitAttachmentsAdded{{picked("x.png")}});
    EXPECT_EQ(pendingOf(page()), (Names{"x.png:uploading"}));
    EXPECT_EQ(patients->uploads.size(), 2);
    time.advance(100ms);
    EXPECT_EQ(fileNames(page().attachments), (Names{"scan.pdf", "x.png"}));
    // Stored already: picking it again uploads a second copy.
    bloc.add(ActiveVisitAttachmentsAdded{{picked("x.png"), picked("y.png")}});
    EXPECT_EQ(pendingOf(page()), (Names{"x.png:uploading", "y.png:uploading"}));
    // Removing the file takes it off the page but does not undo the upload already asked for. Its
    // answer at 200 ms finds nothing pending and adds no attachment.
    bloc.add(ActiveVisitPendingAttachmentRemoved{QStringLiteral("/home/doc/y.png")});
    time.advance(200ms);
    // Two uploads from before, then the second copy of x.png and the removed y.png.
    EXPECT_EQ(patients->uploads.size(), 4);
    EXPECT_TRUE(page().pendingAttachments.isEmpty());
    EXPECT_EQ(fileNames(page().attachments), (Names{"scan.pdf", "x.png", "x.png"}));
}

TEST_F(VisitAttachmentsTest, WithoutAnOpenVisitFilesWaitAndARetryDoesNothing)
{
    // The patient's one visit is closed, so the page has no current visit to attach files to.
    patients->files = {file({visit(1, kNine, true)})};
    start();
    ASSERT_FALSE(page().currentVisitId);
    bloc.add(ActiveVisitAttachmentsAdded{{picked("q.pdf")}});
    EXPECT_EQ(pendingOf(page()), (Names{"q.pdf:queued"}));
    // Neither the retry nor an empty pick may publish a new state, and the count of emitted states
    // shows it where comparing the lists would not.
    const int before = emits();
    bloc.add(ActiveVisitAttachmentUploadRequested{QStringLiteral("/home/doc/q.pdf")});
    bloc.add(ActiveVisitAttachmentsAdded{{}});
    time.advance(1s);
    EXPECT_EQ(emits(), before);
    EXPECT_TRUE(patients->uploads.isEmpty());
    // A waiting file can be removed although there is no open visit.
    bloc.add(ActiveVisitPendingAttachmentRemoved{QStringLiteral("/home/doc/q.pdf")});
    EXPECT_TRUE(page().pendingAttachments.isEmpty());
}

TEST_F(VisitAttachmentsTest, DeletionsAndAddressesAnswerAndChangeOnlyOnSuccess)
{
    // Before a page is loaded nothing is asked.
    EXPECT_FALSE(test::await(bloc.deleteAttachment(1, 10)));
    EXPECT_FALSE(test::await(bloc.resolveAttachmentUrl(1, 10)).has_value());
    EXPECT_FALSE(test::await(bloc.deletePatientAttachment(QStringLiteral("u1"))));
    EXPECT_FALSE(test::await(bloc.resolvePatientAttachmentUrl(QStringLiteral("u1"))).has_value());
    EXPECT_TRUE(patients->deletedFiles.isEmpty() && patients->fileUrlCalls.isEmpty());

    // The second visit is closed and thirty days older; its file's address can still be asked for
    // through its own visit id.
    patients->files = {file({visit(1, kNine), visit(2, kNine.addDays(-30), true)})};
    patients->documents = QList<PatientAttachment>{{.id = 1, .uuid = QStringLiteral("u1")}, {.id = 2, .uuid = QStringLiteral("u2")}};
    start();
    EXPECT_EQ(test::await(bloc.resolveAttachmentUrl(2, 20)), QStringLiteral("https://files.example/f"));
    EXPECT_EQ(test::await(bloc.resolveAttachmentUrl(2, 20)), QStringLiteral("https://files.example/f"));
    // The same address is requested twice and asked for twice, so the holder does not keep an
    // earlier one.
    EXPECT_EQ(patients->fileUrlCalls, (QList<std::pair<qint64, qint64>>{{2, 20}, {2, 20}}));
    EXPECT_EQ(test::await(bloc.resolvePatientAttachmentUrl(QStringLiteral("u2"))), QStringLiteral("https://files.example/d"));
    // A failed request answers with no address rather than an error the caller must handle.
    patients->fileUrl = fail(Failure::network());
    patients->documentUrl = fail(Failure::network());
    EXPECT_FALSE(test::await(bloc.resolveAttachmentUrl(1, 10)).has_value());
    EXPECT_FALSE(test::await(bloc.resolvePatientAttachmentUrl(QStringLiteral("u2"))).has_value());

    patients->fileDeletion = fail(Failure::network());
    patients->documentDeletion = fail(Failure::network());
    EXPECT_FALSE(test::await(bloc.deleteAttachment(1, 10)));
    EXPECT_FALSE(test::await(bloc.deletePatientAttachment(QStringLiteral("u1"))));
    // After the failed deletions the lists still hold what they held, so a file leaves the page
    // only once its deletion has succeeded.
    EXPECT_EQ(page().attachments.size(), 1);
    EXPECT_EQ(page().patientAttachments.size(), 2);

    // An empty result without a failure stands for success.
    patients->fileDeletion = Result<void>{};
    patients->documentDeletion = Result<void>{};
    EXPECT_TRUE(test::await(bloc.deleteAttachment(1, 10)));
    EXPECT_TRUE(page().attachments.isEmpty());
    EXPECT_TRUE(test::await(bloc.deletePatientAttachment(QStringLiteral("u1"))));
    ASSERT_EQ(page().patientAttachments.size(), 1);
    EXPECT_EQ(page().patientAttachments[0].uuid, QStringLiteral("u2"));
    // The pair is the visit's id and then the file's.
    EXPECT_EQ(patients->deletedFiles.last(), (std::pair<qint64, qint64>{1, 10}));
}

TEST(PatientDocumentGroupingTest, DocumentsGoToTheNewestVisitBegunOnOrBeforeTheirLocalDay)
{
    // Baghdad is UTC+3: 21:00 UTC is already the next day there.
    const test::ScopedTimeZone baghdad("Asia/Baghdad");
    // Times are given in UTC within March 2026, and grouping has to turn them into local days
    // itself.
    const auto at = [](int day, int hour) { return QDateTime(QDate(2026, 3, day), QTime(hour, 0), Qt::UTC); };
    const auto doc = [](qint64 id, QDateTime t) { return PatientAttachment{.id = id, .uuid = QString::number(id), .createdAt = t}; };
    // Visits on the 10th (two, the later at 18:00 local) and the 20th.
    const QList<Visit> visits{visit(1, at(10, 9)), visit(3, at(20, 8)), visit(2, at(10, 15))};
    struct Case {
        const char* name;
        QDateTime created;
        qint64 visit; // 0: unassigned
    };
    // 20:00 UTC on the 9th is 23:00 local, before the first visit day; 22:00 UTC is 01:00 on the
    // 10th and belongs to that day. Of the two visits then, the later one, 2, wins. The day
    // decides and not the hour: 04:00 local on the 10th comes before both visits begin and still
    // goes to visit 2, and 03:00 on the 20th goes to visit 3, which begins at 11:00.
    const Case cases[] = {
        {"the day before the oldest", at(9, 20), 0},
        {"01:00 on the day of two visits, the UTC day before", at(9, 22), 2},
        {"early on the day of two visits", at(10, 1), 2},
        {"between two visit days", at(15, 12), 2},
        {"01:00 on the day of the newest, the UTC day before", at(19, 22), 3},
        {"the day of the newest, before it began", at(20, 0), 3},
        {"long after", at(28, 12), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto g = groupPatientDocuments({doc(7, c.created)}, visits);
        if (c.visit == 0) {
            EXPECT_EQ(g.unassigned.size(), 1);
            EXPECT_TRUE(g.byVisit.isEmpty());
        } else {
            EXPECT_TRUE(g.unassigned.isEmpty());
            // Looking up a missing visit gives an empty list, so a document under the wrong visit
            // shows here as a count of 0.
            EXPECT_EQ(g.byVisit.value(c.visit).size(), 1);
            EXPECT_EQ(g.byVisit.size(), 1);
        }
    }

    // Lists are newest first; without visits everything is unassigned.
    const auto all = groupPatientDocuments({doc(1, at(12, 8)), doc(2, at(14, 8)), doc(3, at(11, 8)), doc(4, at(5, 8)), doc(5, at(6, 8))}, visits);
    QList<qint64> ids;
    for (const auto& d : all.byVisit.value(2))
        ids << d.id;
    // These were made on the 14th, the 12th and the 11th, though passed in another order.
    EXPECT_EQ(ids, (QList<qint64>{2, 1, 3}));
    ASSERT_EQ(all.unassigned.size(), 2);
    EXPECT_EQ(all.unassigned[0].id, 5);
    // The unassigned list keeps the same order when there are no visits: the document of the 14th
    // comes before that of the 12th.
    const auto none = groupPatientDocuments({doc(1, at(12, 8)), doc(2, at(14, 8))}, {});
    ASSERT_EQ(none.unassigned.size(), 2);
    EXPECT_EQ(none.unassigned[0].id, 2);
}

} // namespace
} // namespace orv
