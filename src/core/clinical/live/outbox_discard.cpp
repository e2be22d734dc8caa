/*
 * Removes one refused entry from the outbox table within a database write; a key that matches no
 * rejected row deletes nothing.
 */
#include "core/clinical/live/outbox_discard.h"

#include "clinical_data/outbox/outbox_database.h"

namespace orv::clinical {

QCoro::Task<> discardRejected(OutboxDatabase& database, QString idempotencyKey)
{
    return database.db().write({OutboxDatabase::outboxEntries}, [key = std::move(idempotencyKey)](db::Connection& c) {
        c.execute(R"(DELETE FROM "outbox_entries" WHERE "id" = ? AND "status" = 'rejected')", key);
    });
}

} // namespace orv::clinical
