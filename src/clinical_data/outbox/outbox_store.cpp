/*
 * Moves recorded values through a persistent upload queue and publishes live views of it. An entry
 * comes in through enqueue and is picked up by dueEntries; after that accept removes it,
 * deferRetry sets a later attempt, or reject parks it. A rejected entry returns through requeue or
 * is deleted by discardRejected. Writes and watches name the same table set, which is what links a
 * change to the views. Queries that return entries share one column list and one row reader.
 */
#include "clinical_data/outbox/outbox_store.h"

#include "clinical_data/errors.h"
#include "clinical_data/store/column_codecs.h"

namespace orv::clinical {

using db::Connection;

// Whatever is not rejected is written as "pending", so a new status needs its own name both here
// and in readStatus.
QString outboxStatusName(OutboxStatus status)
{
    return status == OutboxStatus::rejected ? QStringLiteral("rejected") : QStringLiteral("pending");
}

namespace {

// The column order fixes the indexes used in readEntry, so change the two together. The trailing
// space lets a WHERE clause be appended directly.
constexpr const char* kEntryColumns =
    R"(SELECT "id", "user_id", "clinic_id", "patient_id", "component_id", "component_version", "property_key",)"
    R"( "value", "quality_tier", "client_visit_id", "recorded_at", "status", "attempts", "rejection_code",)"
    R"( "rejection_detail", "rejection_status" FROM "outbox_entries" )";

// An unknown name throws rather than falling back to pending, which would put the row back in line
// for upload.
OutboxStatus readStatus(const QString& name)
{
    if (name == QLatin1String("pending"))
        return OutboxStatus::pending;
    if (name == QLatin1String("rejected"))
        return OutboxStatus::rejected;
    throw ClinicalFormatError(QStringLiteral("unknown outbox status: ") + name);
}

OutboxEntry readEntry(const db::Statement& q)
{
    // The values fill the fields of OutboxEntry in declaration order, so reordering that struct
    // breaks this list. A malformed JSON value, date or status throws, and that fails the whole
    // query, not just the one row.
    OutboxEntry e{q.text(0),
                  q.int64(1),
                  q.int64(2),
                  q.int64(3),
                  q.text(4),
                  int(q.int64(5)),
                  q.text(6),
                  decodeJsonObject(q.text(7)),
                  q.text(8),
                  q.text(9),
                  decodeDateTime(q.text(10)),
                  readStatus(q.text(11)),
                  int(q.int64(12)),
                  std::nullopt};
    // The rejection columns are read only for rejected rows, which keeps `rejection` empty on
    // pending ones. A NULL HTTP status reads as 0.
    if (e.status == OutboxStatus::rejected)
        e.rejection = OutboxRejection{q.optText(13), q.optText(14), int(q.optInt64(15).value_or(0))};
    return e;
}

// `where` becomes part of the SQL text, so it must be a constant; variable data goes through
// `args`, bound to the question marks in order.
template <typename... Args>
QList<OutboxEntry> entries(const Connection& c, const char* where, const Args&... args)
{
    const std::string sql = std::string(kEntryColumns) + where;
    auto q = c.query(sql, args...);
    QList<OutboxEntry> out;
    while (q.step())
        out.push_back(readEntry(q));
    return out;
}

const db::TableSet kOutbox{OutboxDatabase::outboxEntries};

} // namespace

// The attempt count, next attempt and rejection columns are not written, so `attempts` and
// `rejection` in the given entry are ignored. A new pending row starts with 0 attempts and no next
// attempt time, and is therefore due at once.
QCoro::Task<> OutboxStore::enqueue(OutboxEntry entry, QDateTime queuedAt)
{
    return db_.write(kOutbox, [entry = std::move(entry), queuedAt](const Connection& c) {
        c.execute(R"(INSERT INTO "outbox_entries" ("id", "user_id", "clinic_id", "patient_id", "component_id",)"
                  R"( "component_version", "property_key", "value", "quality_tier", "client_visit_id", "recorded_at",)"
                  R"( "queued_at", "status") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))",
                  entry.idempotencyKey, entry.userId, entry.clinicId, entry.patientId, entry.componentId,
                  entry.componentVersion, entry.propertyKey, encodeJsonObject(entry.value), entry.qualityTier,
                  entry.clientVisitId, encodeDateTime(entry.recordedAt), encodeDateTime(queuedAt),
                  outboxStatusName(entry.status));
    });
}

QCoro::Task<QList<OutboxEntry>> OutboxStore::dueEntries(int limit, QDateTime now, qint64 authorId)
{
    return db_.read([=](const Connection& c) {
        // julianday compares instants, which plain text comparison would not:
        // "2026-01-01T09:00:00.000Z" and "2026-01-01T12:00:00.000 +03:00" are the same moment.
        // Entries queued at the same moment fall back to rowid, their order of insertion.
        return entries(c,
                       R"(WHERE "user_id" = ? AND "status" = 'pending' AND ("next_attempt_at" IS NULL)"
                       R"( OR julianday("next_attempt_at") <= julianday(?)) ORDER BY julianday("queued_at"), rowid LIMIT ?)",
                       authorId, encodeDateTime(now), limit);
    });
}

// Rows that were never deferred have no next attempt time and are left out, so an empty result
// does not mean an empty queue. The time returned may already have passed.
QCoro::Task<std::optional<QDateTime>> OutboxStore::nextRetryAt(qint64 authorId)
{
    return db_.read([authorId](const Connection& c) -> std::optional<QDateTime> {
        auto q = c.query(R"(SELECT "next_attempt_at" FROM "outbox_entries" WHERE "user_id" = ?)"
                         R"( AND "status" = 'pending' AND "next_attempt_at" IS NOT NULL)"
                         R"( ORDER BY julianday("next_attempt_at") LIMIT 1)",
                         authorId);
        if (!q.step())
            return std::nullopt;
        return decodeDateTime(q.text(0));
    });
}

// `attempts` is the new total, not an increment, so the caller must count. The status is left
// alone.
QCoro::Task<> OutboxStore::deferRetry(int attempts, QString idempotencyKey, QDateTime nextAttemptAt)
{
    return db_.write(kOutbox, [=](const Connection& c) {
        c.execute(R"(UPDATE "outbox_entries" SET "attempts" = ?, "next_attempt_at" = ? WHERE "id" = ?)", attempts,
                  encodeDateTime(nextAttemptAt), idempotencyKey);
    });
}

// Keeps the row and its attempt count but takes it out of dueEntries and nextRetryAt, which look
// only at pending rows.
QCoro::Task<> OutboxStore::reject(QString idempotencyKey, OutboxRejection rejection)
{
    return db_.write(kOutbox, [=](const Connection& c) {
        c.execute(R"(UPDATE "outbox_entries" SET "status" = 'rejected', "next_attempt_at" = NULL,)"
                  R"( "rejection_code" = ?, "rejection_detail" = ?, "rejection_status" = ? WHERE "id" = ?)",
                  rejection.code, rejection.detail, rejection.httpStatus, idempotencyKey);
    });
}

// Deletes the row whatever its status, unlike discardRejected, so call it only once the value no
// longer needs to be kept here.
QCoro::Task<> OutboxStore::accept(QString idempotencyKey)
{
    return db_.write(kOutbox, [=](const Connection& c) {
        c.execute(R"(DELETE FROM "outbox_entries" WHERE "id" = ?)", idempotencyKey);
    });
}

// With no attempts and no next attempt time the entry is due at once. Its id and "queued_at" stay,
// so it goes back to its old place in the order under the same idempotency key.
QCoro::Task<> OutboxStore::requeue(QString idempotencyKey)
{
    return db_.write(kOutbox, [=](const Connection& c) {
        c.execute(R"(UPDATE "outbox_entries" SET "status" = 'pending', "attempts" = 0, "next_attempt_at" = NULL,)"
                  R"( "rejection_code" = NULL, "rejection_detail" = NULL, "rejection_status" = NULL WHERE "id" = ?)",
                  idempotencyKey);
    });
}

QCoro::Task<> OutboxStore::discardRejected(QString idempotencyKey)
{
    return db_.write(kOutbox, [=](const Connection& c) {
        c.execute(R"(DELETE FROM "outbox_entries" WHERE "id" = ? AND "status" = 'rejected')", idempotencyKey);
    });
}

// Counts entries waiting for a later attempt as well as those already due.
Stream<int> OutboxStore::watchPendingCount(qint64 authorId) const
{
    return db_.watch(kOutbox, [authorId](const Connection& c) {
        auto q = c.query(R"(SELECT count(*) FROM "outbox_entries" WHERE "user_id" = ? AND "status" = 'pending')",
                         authorId);
        return q.step() ? int(q.int64(0)) : 0;
    });
}

// There is no status filter, so rejected entries appear among the pending ones, oldest queued
// first.
Stream<QList<OutboxEntry>> OutboxStore::watchForPatient(qint64 clinicId, qint64 patientId) const
{
    return db_.watch(kOutbox, [=](const Connection& c) {
        return entries(c, R"(WHERE "clinic_id" = ? AND "patient_id" = ? ORDER BY julianday("queued_at"), rowid)",
                       clinicId, patientId);
    });
}

Stream<OutboxByPatient> OutboxStore::watchForClinic(qint64 clinicId) const
{
    return db_.watch(kOutbox, [clinicId](const Connection& c) {
        OutboxByPatient byPatient;
        for (auto& e : entries(c, R"(WHERE "clinic_id" = ? ORDER BY julianday("queued_at"), rowid)", clinicId)) {
            // Searching the vector instead of using a map keeps patients in order of their oldest
            // entry. Rows for patients 7, 9, 7 give 7 with two entries, then 9 with one.
            auto it = std::find_if(byPatient.begin(), byPatient.end(),
                                   [&](const auto& p) { return p.first == e.patientId; });
            if (it == byPatient.end())
                it = byPatient.insert(byPatient.end(), {e.patientId, {}});
            it->second.push_back(std::move(e));
        }
        return byPatient;
    });
}

// Sorted by when the value was recorded, newest first, whereas the other lists go by queue time,
// oldest first.
Stream<QList<OutboxEntry>> OutboxStore::watchRejected(qint64 clinicId) const
{
    return db_.watch(kOutbox, [clinicId](const Connection& c) {
        return entries(c, R"(WHERE "clinic_id" = ? AND "status" = 'rejected' ORDER BY julianday("recorded_at") DESC, rowid)",
                       clinicId);
    });
}

} // namespace orv::clinical
