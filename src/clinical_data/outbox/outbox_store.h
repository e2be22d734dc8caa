#pragma once
#include "clinical_data/outbox/outbox_database.h"
#include "clinical_data/outbox/outbox_entry.h"

#include "core/async/stream.h"

#include <QCoroTask>
#include <QList>

#include <utility>
#include <vector>

namespace orv::clinical {

// Patient id to that patient's entries, patients in the order of their
// first entry.
using OutboxByPatient = std::vector<std::pair<qint64, QList<OutboxEntry>>>;

// The only reader and writer of the outbox. The drain's queue operations
// see one author's rows; the display watches see every author's.
class OutboxStore {
public:
    explicit OutboxStore(OutboxDatabase& database) : db_(database.db()) {}

    // Fails with SQLite's constraint error when the key is already stored.
    QCoro::Task<> enqueue(OutboxEntry entry, QDateTime queuedAt);
    QCoro::Task<QList<OutboxEntry>> dueEntries(int limit, QDateTime now, qint64 authorId);
    QCoro::Task<std::optional<QDateTime>> nextRetryAt(qint64 authorId);
    QCoro::Task<> deferRetry(int attempts, QString idempotencyKey, QDateTime nextAttemptAt);
    QCoro::Task<> reject(QString idempotencyKey, OutboxRejection rejection);
    QCoro::Task<> accept(QString idempotencyKey);
    QCoro::Task<> requeue(QString idempotencyKey);
    // Deletes the entry only while it is still rejected, in one statement,
    // so a tray that has not caught up cannot delete a reading resubmitted
    // meanwhile.
    QCoro::Task<> discardRejected(QString idempotencyKey);

    Stream<int> watchPendingCount(qint64 authorId) const;
    Stream<QList<OutboxEntry>> watchForPatient(qint64 clinicId, qint64 patientId) const;
    Stream<OutboxByPatient> watchForClinic(qint64 clinicId) const;
    Stream<QList<OutboxEntry>> watchRejected(qint64 clinicId) const;

private:
    db::Database& db_;
};

} // namespace orv::clinical
