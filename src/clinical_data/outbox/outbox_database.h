#pragma once
#include "core/db/database.h"

namespace orv {
class PlatformInfo;
}

namespace orv::clinical {

// The durable queue of values recorded on this machine. Its rows exist
// nowhere else, so an unknown stored schema fails the opening instead of
// dropping anything.
class OutboxDatabase {
public:
    static constexpr int schemaVersion = 1;
    static constexpr const char* fileName = "clinical_outbox.sqlite";
    static inline const QString outboxEntries = QStringLiteral("outbox_entries");

    explicit OutboxDatabase(QString filePath);
    db::Database& db() { return db_; }

    static db::Schema schema();

private:
    db::Database db_;
};

// The outbox file in the application-support folder; opened on first use.
std::unique_ptr<OutboxDatabase> openClinicalOutbox(const PlatformInfo& platform);

} // namespace orv::clinical
