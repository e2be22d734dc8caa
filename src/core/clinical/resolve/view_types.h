#pragma once
#include "clinical_data/components/component_state.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace orv::clinical {

enum class SyncState {
    synced,   // the value shown comes from the service
    pending,  // a value recorded here waits for upload
    rejected, // the newest value recorded here was refused
};

// What the user may write and read in a clinic. The engine consults only
// stageWrite; unreadable values arrive from the service already hidden.
struct ClinicalPermissions {
    QSet<QString> stageWrite;
    QSet<QString> collectionRead;

    bool canWrite(const QString& stage) const { return stageWrite.contains(stage); }
    friend bool operator==(const ClinicalPermissions&, const ClinicalPermissions&) = default;
};

struct ComponentView {
    QString componentId;
    int version = 1;
    QString propertyKey;
    QString labelAr;
    QString labelEn;
    std::optional<QString> groupId;
    bool satisfied = false;
    bool readable = true;
    bool writable = false;
    ComponentMode mode = ComponentMode::input;
    SyncState syncState = SyncState::synced;
    bool supported = true;
    std::optional<Json> value;
    std::optional<QString> qualityTier;
    std::optional<QString> rejectionDetail;
    std::optional<QString> rejectionCode;

    friend bool operator==(const ComponentView&, const ComponentView&) = default;
};

struct StageView {
    QString stage;
    QString labelAr;
    QString labelEn;
    bool satisfied = true;
    bool writable = false;
    int unsupportedCount = 0;
    QList<ComponentView> components;

    // Components of one group drawn together: groups in the order of their
    // first member, members in blueprint order; no group id, a group alone.
    QList<QList<ComponentView>> renderGroups() const;
    friend bool operator==(const StageView&, const StageView&) = default;
};

struct StageLabel {
    QString labelEn;
    QString labelAr;
    friend bool operator==(const StageLabel&, const StageLabel&) = default;
};

// One refused reading for the unsent tray.
struct RejectedEntryView {
    QString idempotencyKey;
    QString componentId;
    QString labelAr;
    QString labelEn;
    Json value;
    QDateTime recordedAt;
    QString detail;
    std::optional<QString> code;
    bool canWrite = true;
    friend bool operator==(const RejectedEntryView&, const RejectedEntryView&) = default;
};

// A reading the service accepted.
struct AcceptedWrite {
    qint64 clinic = 0;
    qint64 patient = 0;
    QString property;

    QString toString() const;
    friend bool operator==(const AcceptedWrite&, const AcceptedWrite&) = default;
};

} // namespace orv::clinical
