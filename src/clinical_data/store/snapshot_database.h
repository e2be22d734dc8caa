#pragma once
#include "core/db/database.h"

namespace orv {
class PlatformInfo;
}

namespace orv::clinical {

// The rebuildable local copy of the service's clinical data: blueprints,
// patients, visits and their properties, and the per-clinic sync stamps.
// A stored schema other than the current one is dropped and created anew.
class SnapshotDatabase {
public:
    static constexpr int schemaVersion = 1;
    static constexpr const char* fileName = "clinical_snapshot.sqlite";

    explicit SnapshotDatabase(QString filePath);
    db::Database& db() { return db_; }

    static db::Schema schema();

private:
    db::Database db_;
};

// The snapshot file in the application-cache folder; opened on first use.
std::unique_ptr<SnapshotDatabase> openClinicalSnapshot(const PlatformInfo& platform);

namespace tables {
inline const QString stageRows = QStringLiteral("stage_rows");
inline const QString componentRows = QStringLiteral("component_rows");
inline const QString patientRows = QStringLiteral("patient_rows");
inline const QString patientPropertyRows = QStringLiteral("patient_property_rows");
inline const QString visitRows = QStringLiteral("visit_rows");
inline const QString visitPropertyRows = QStringLiteral("visit_property_rows");
inline const QString clinicSyncRows = QStringLiteral("clinic_sync_rows");
} // namespace tables

} // namespace orv::clinical
