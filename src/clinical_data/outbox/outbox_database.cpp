/*
 * Opens the SQLite file that queues clinical values and defines its single table. The constructor
 * passes schema() to the database object, and the callback in it either creates the table or
 * refuses the stored version. openClinicalOutbox picks the folder and builds the object.
 */
#include "clinical_data/outbox/outbox_database.h"

#include "clinical_data/errors.h"
#include "core/platform/platform_info.h"

#include <QDir>

namespace orv::clinical {

db::Schema OutboxDatabase::schema()
{
    return db::Schema{schemaVersion, [](db::Connection& c, int stored) {
                          // Zero is the only stored version accepted. Before schemaVersion is
                          // raised, a branch for the older version has to be added here, or
                          // existing files will stop at this throw.
                          if (stored != 0)
                              throw ClinicalStateError(
                                  QStringLiteral("The outbox has no migration from v%1 to v%2. Add the step rather "
                                                 "than dropping the table — every row here exists nowhere else.")
                                      .arg(stored)
                                      .arg(schemaVersion));
                          // The primary key makes a second insert with the same id fail. The
                          // columns after "status" have a default or allow NULL, which lets
                          // enqueue leave them out.
                          c.executeScript(
                              R"(CREATE TABLE IF NOT EXISTS "outbox_entries" ("id" TEXT NOT NULL,)"
                              R"( "user_id" INTEGER NOT NULL, "clinic_id" INTEGER NOT NULL,)"
                              R"( "patient_id" INTEGER NOT NULL, "component_id" TEXT NOT NULL,)"
                              R"( "component_version" INTEGER NOT NULL, "property_key" TEXT NOT NULL,)"
                              R"( "value" TEXT NOT NULL, "quality_tier" TEXT NOT NULL,)"
                              R"( "client_visit_id" TEXT NOT NULL, "recorded_at" TEXT NOT NULL,)"
                              R"( "queued_at" TEXT NOT NULL, "status" TEXT NOT NULL,)"
                              R"( "attempts" INTEGER NOT NULL DEFAULT 0, "next_attempt_at" TEXT NULL,)"
                              R"( "rejection_code" TEXT NULL, "rejection_detail" TEXT NULL,)"
                              R"( "rejection_status" INTEGER NULL, PRIMARY KEY ("id")))");
                      }};
}

OutboxDatabase::OutboxDatabase(QString filePath) : db_(std::move(filePath), schema()) {}

// The snapshot database goes to the cache folder, but this file must not: clearing a cache would
// lose the queued rows.
std::unique_ptr<OutboxDatabase> openClinicalOutbox(const PlatformInfo& platform)
{
    return std::make_unique<OutboxDatabase>(QDir(platform.appSupportDir()).filePath(QLatin1String(OutboxDatabase::fileName)));
}

} // namespace orv::clinical
