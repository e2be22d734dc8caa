/*
 * Stands in for the patient repository and the document picker, so that a test decides when and
 * how a call ends. Patient document uploads queue up and stay suspended until settle answers the
 * oldest one; the other repository operations fail at once. A derived repository holds page and
 * profile search calls as well, under a text key made from their arguments. The helpers at the end
 * build rows and pages with predictable ids and reduce rows to ids for comparison.
 */
#pragma once
#include "features/patients/domain/repositories/patient_repository.h"
#include "features/patients/presentation/entry/document_picker.h"
#include "support/held_calls.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <deque>
#include <memory>
#include <stdexcept>

namespace orv::test {

// A repository whose every operation fails with "unexpected", except the
// document upload: each call waits until the test settles it.
class FakePatientRepository : public PatientRepository {
public:
    struct PendingUpload {
        qint64 patientId = 0;
        QString fileName;
        // Shared between the queue entry and the suspended upload, so it stays alive after settle
        // has removed the entry.
        std::shared_ptr<QPromise<bool>> promise;
    };

    std::deque<PendingUpload> pending;

    // Finishes the oldest pending upload.
    void settle(bool ok)
    {
        // Needs at least one pending upload; front() on an empty queue is undefined. The entry is
        // removed before the promise finishes, so code that resumes and starts another upload
        // finds the queue already up to date.
        auto next = pending.front();
        pending.pop_front();
        next.promise->addResult(ok);
        next.promise->finish();
    }

    QCoro::Task<Result<void>> uploadPatientAttachment(qint64 patientId, QString fileName, QString, qint64) override
    {
        auto promise = std::make_shared<QPromise<bool>>();
        promise->start();
        QFuture<bool> future = promise->future();
        pending.push_back({patientId, std::move(fileName), promise});
        // Suspends here until settle delivers the result. False becomes a network failure, which a
        // test can tell from the "unexpected" of the other operations.
        const bool ok = co_await future;
        if (!ok)
            co_return fail(Failure::network());
        co_return Result<void>{};
    }

    QCoro::Task<Result<PatientsPage>> getPatients(int, std::optional<QString>, std::optional<QString>) override { co_return no(); }
    QCoro::Task<Result<QList<Patient>>> search(QString) override { co_return no(); }
    QCoro::Task<Result<QList<PatientProfile>>> searchProfiles(QString) override { co_return no(); }
    QCoro::Task<Result<Patient>> create(QString, QString, QString, std::optional<int>) override { co_return no(); }
    QCoro::Task<Result<PatientProfile>> updateBasicInfo(qint64, std::optional<QString>, std::optional<QString>,
                                                        std::optional<QString>) override
    {
        co_return no();
    }
    QCoro::Task<Result<PatientFullProfile>> getPatientProfile(qint64) override { co_return no(); }
    QCoro::Task<Result<Visit>> closeVisit(qint64, qint64, QDateTime) override { co_return no(); }
    QCoro::Task<Result<Visit>> updateVisitTitle(qint64, qint64, std::optional<QString>) override { co_return no(); }
    QCoro::Task<Result<void>> deleteVisit(qint64, qint64) override { co_return no(); }
    QCoro::Task<Result<VisitAttachment>> uploadVisitAttachment(qint64, qint64, QString, QString, qint64) override
    {
        co_return no();
    }
    QCoro::Task<Result<void>> deleteVisitAttachment(qint64, qint64, qint64) override { co_return no(); }
    QCoro::Task<Result<QString>> getVisitAttachmentUrl(qint64, qint64, qint64) override { co_return no(); }
    QCoro::Task<Result<QList<PatientAttachment>>> getPatientAttachments(qint64) override { co_return no(); }
    QCoro::Task<Result<void>> deletePatientAttachment(qint64, QString) override { co_return no(); }
    QCoro::Task<Result<QString>> getPatientAttachmentUrl(qint64, QString) override { co_return no(); }

private:
    // An unexpected value without a result type converts to whichever Result the caller returns,
    // so one helper serves them all.
    static std::unexpected<Failure> no() { return fail(Failure::unexpected()); }
};

// A file browser that answers what the test set, or fails.
class FakeDocumentPicker final : public DocumentPicker {
public:
    QList<PickedDocument> answer;
    bool broken = false;
    int opened = 0;

    QCoro::Task<QList<PickedDocument>> pickDocuments(QWidget*) override
    {
        // Counted before the failure, so an attempt that throws is included. As this is a
        // coroutine, the exception surfaces where the task is awaited.
        ++opened;
        if (broken)
            throw std::runtime_error("no file dialog on this desktop");
        QList<PickedDocument> out = answer;
        co_return out;
    }
};

// List and search answers wait for the test.
class HeldPatientRepository final : public FakePatientRepository {
public:
    test::HeldCalls<PatientsPage> pages;
    test::HeldCalls<QList<PatientProfile>> searches;

    QCoro::Task<Result<PatientsPage>> getPatients(int page, std::optional<QString> by, std::optional<QString> dir) override
    {
        // Page 2 sorted by last_visit_at descending gets the key "2 last_visit_at desc"; without
        // sorting, page 1 is "1 - -".
        return pages.call(QString::number(page) + u' ' + by.value_or(QStringLiteral("-")) + u' '
                          + dir.value_or(QStringLiteral("-")));
    }
    QCoro::Task<Result<QList<PatientProfile>>> searchProfiles(QString query) override { return searches.call(query); }
};

inline PatientProfile row(qint64 id, QString name = {}, std::optional<qint64> age = std::nullopt,
                   std::optional<QDateTime> lastVisit = std::nullopt)
{
    PatientProfile p;
    p.id = id;
    // Row 7 without a name becomes "Patient 7".
    p.fullName = name.isEmpty() ? QStringLiteral("Patient %1").arg(id) : name;
    p.age = age;
    p.lastVisitAt = lastVisit;
    return p;
}

// Rows first..first+count-1 as page `page` of `total`.
inline PatientsPage pageOf(qint64 page, qint64 total, int count, qint64 first, qint64 pageSize = 20)
{
    // Filled by position, so the order must match the fields of PatientsPage. The count is not
    // checked against total or page size: pageOf(2, 25, 5, 21) gives ids 21 to 25.
    PatientsPage p{total, page, pageSize, {}};
    for (int i = 0; i < count; ++i)
        p.results << row(first + i);
    return p;
}

inline QList<qint64> ids(const QList<PatientProfile>& rows)
{
    QList<qint64> out;
    for (const auto& r : rows)
        out << r.id;
    return out;
}

} // namespace orv::test
