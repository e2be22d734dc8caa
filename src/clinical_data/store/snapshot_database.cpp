/*
 * Defines and opens the local cache of clinic blueprints, patients, visits, their properties and
 * sync marks. Every primary key starts with the clinic id, so the same patient or visit id can
 * exist under two clinics. The schema callback does not migrate: it drops the tables of any
 * earlier version and creates them again, empty. openClinicalSnapshot places the file in the cache
 * folder, which suits data that can be fetched again.
 */
#include "clinical_data/store/snapshot_database.h"

#include "core/platform/platform_info.h"

#include <QDir>

namespace orv::clinical {

namespace {

// In creation order; dropped in reverse.
constexpr const char* kCreate[] = {
    R"(CREATE TABLE IF NOT EXISTS "stage_rows" ("clinic_id" INTEGER NOT NULL, "stage" TEXT NOT NULL,)"
    R"( "label_en" TEXT NOT NULL, "label_ar" TEXT NOT NULL, "position" INTEGER NOT NULL,)"
    R"( PRIMARY KEY ("clinic_id", "stage")))",
    R"(CREATE TABLE IF NOT EXISTS "component_rows" ("clinic_id" INTEGER NOT NULL, "stage" TEXT NOT NULL,)"
    R"( "component_id" TEXT NOT NULL, "version" INTEGER NOT NULL, "property_key" TEXT NOT NULL,)"
    R"( "collection" TEXT NOT NULL, "group_id" TEXT NULL, "position" INTEGER NOT NULL,)"
    R"( PRIMARY KEY ("clinic_id", "stage", "component_id")))",
    R"(CREATE TABLE IF NOT EXISTS "patient_rows" ("clinic_id" INTEGER NOT NULL, "patient_id" INTEGER NOT NULL,)"
    R"( "in_working_set" INTEGER NOT NULL DEFAULT 0 CHECK ("in_working_set" IN (0, 1)),)"
    R"( "stale" INTEGER NOT NULL DEFAULT 0 CHECK ("stale" IN (0, 1)), "fetched_at" TEXT NULL,)"
    R"( PRIMARY KEY ("clinic_id", "patient_id")))",
    R"(CREATE TABLE IF NOT EXISTS "patient_property_rows" ("clinic_id" INTEGER NOT NULL,)"
    R"( "patient_id" INTEGER NOT NULL, "property_key" TEXT NOT NULL, "value" TEXT NULL,)"
    R"( "quality_tier" TEXT NULL, "recorded_at" TEXT NULL,)"
    R"( "readable" INTEGER NOT NULL DEFAULT 1 CHECK ("readable" IN (0, 1)),)"
    R"( PRIMARY KEY ("clinic_id", "patient_id", "property_key")))",
    R"(CREATE TABLE IF NOT EXISTS "visit_rows" ("clinic_id" INTEGER NOT NULL, "visit_id" INTEGER NOT NULL,)"
    R"( "patient_id" INTEGER NOT NULL, "created_at" TEXT NOT NULL, "closed_at" TEXT NULL,)"
    R"( PRIMARY KEY ("clinic_id", "visit_id")))",
    R"(CREATE TABLE IF NOT EXISTS "visit_property_rows" ("clinic_id" INTEGER NOT NULL,)"
    R"( "visit_id" INTEGER NOT NULL, "property_key" TEXT NOT NULL, "value" TEXT NULL,)"
    R"( "quality_tier" TEXT NULL, "recorded_at" TEXT NULL,)"
    R"( "readable" INTEGER NOT NULL DEFAULT 1 CHECK ("readable" IN (0, 1)),)"
    R"( PRIMARY KEY ("clinic_id", "visit_id", "property_key")))",
    R"(CREATE TABLE IF NOT EXISTS "clinic_sync_rows" ("clinic_id" INTEGER NOT NULL,)"
    R"( "blueprint_etag" TEXT NULL, "blueprint_fetched_at" TEXT NULL,)"
    R"( "working_set_generated_at" TEXT NULL, "current_visits_generated_at" TEXT NULL,)"
    R"( PRIMARY KEY ("clinic_id")))",
};

// Must name each table in kCreate. One left out would survive a version change with its old
// columns, because CREATE TABLE IF NOT EXISTS skips a table that is there. A table later removed
// from kCreate should stay listed here, so that older files lose it too. The sync marks go
// together with the data, so no stored blueprint etag outlives the blueprint it belongs to.
constexpr const char* kDropReversed[] = {
    R"(DROP TABLE IF EXISTS "clinic_sync_rows")",   R"(DROP TABLE IF EXISTS "visit_property_rows")",
    R"(DROP TABLE IF EXISTS "visit_rows")",         R"(DROP TABLE IF EXISTS "patient_property_rows")",
    R"(DROP TABLE IF EXISTS "patient_rows")",       R"(DROP TABLE IF EXISTS "component_rows")",
    R"(DROP TABLE IF EXISTS "stage_rows")",
};

} // namespace

db::Schema SnapshotDatabase::schema()
{
    return db::Schema{schemaVersion, [](db::Connection& c, int stored) {
                          // Everything here comes from the service again with the next sync.
                          if (stored != 0) {
                              // The stored version is compared only with zero, so an older and a
                              // newer file are treated alike: both are emptied. Changing a table
                              // therefore takes a higher schemaVersion and an edit to kCreate,
                              // with no conversion step.
                              for (const char* sql : kDropReversed)
                                  c.executeScript(sql);
                          }
                          // Runs for a new file and after the drops alike, so both end up with the
                          // same empty tables.
                          for (const char* sql : kCreate)
                              c.executeScript(sql);
                      }};
}

SnapshotDatabase::SnapshotDatabase(QString filePath) : db_(std::move(filePath), schema()) {}

std::unique_ptr<SnapshotDatabase> openClinicalSnapshot(const PlatformInfo& platform)
{
    return std::make_unique<SnapshotDatabase>(QDir(platform.cacheDir()).filePath(QLatin1String(SnapshotDatabase::fileName)));
}

} // namespace orv::clinical
