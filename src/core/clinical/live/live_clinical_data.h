#pragma once
#include "core/clinical/live/clinical_data.h"
#include "core/time/clock.h"
#include "core/time/random_source.h"

#include <QHash>

namespace orv::clinical {

class SnapshotStore;
class ClinicalSync;
class OutboxStore;
class OutboxDrain;

// The one implementation of ClinicalData over the snapshot, the outbox, the
// drain, the sync and the resolver, plus what the session bridge drives:
// the author, the permissions, refreshes, invalidations and acceptances.
class LiveClinicalData final : public ClinicalData {
public:
    LiveClinicalData(SnapshotStore& snapshot, ClinicalSync& sync, OutboxStore& outbox, OutboxDrain& drain,
                     const Clock& clock, RandomSource& random);
    ~LiveClinicalData() override;

    Stream<QList<StageView>> watchStages(qint64 clinicId, qint64 patientId) override;
    Stream<QSet<qint64>> watchAttention(qint64 clinicId, QSet<QString> stages = {QStringLiteral("check_in")}) override;
    Stream<StageLabels> watchStageLabels(qint64 clinicId) override;
    Stream<int> watchPendingCount() override;
    Stream<QList<RejectedEntryView>> watchRejected(qint64 clinicId) override;
    Stream<bool> watchSending() override;
    Stream<bool> watchAppOutdated() override;
    QCoro::Task<> record(qint64 clinicId, qint64 patientId, QString componentId, int version, Json value) override;
    QCoro::Task<> dismissRejected(QString idempotencyKey) override;
    QCoro::Task<> resubmitRejected(QString idempotencyKey) override;

    // Session side.
    void startDraining(qint64 authorId);
    // Signed out: no author, so nothing is recorded or uploaded until the
    // next user is started.
    void stopDraining();
    std::optional<qint64> author() const { return author_; }
    void setPermissions(qint64 clinicId, ClinicalPermissions permissions);
    ClinicalPermissions permissionsOf(qint64 clinicId) const { return permissions_.value(clinicId); }
    QCoro::Task<> refreshAll(qint64 clinicId);
    QCoro::Task<> onInvalidated(qint64 clinicId, qint64 patientId);
    void onAccepted(qint64 clinicId, qint64 patientId, const QString& propertyKey);
    Stream<AcceptedWrite> accepted() const { return accepted_.stream(); }

    // 32 lowercase hex digits from eight 16-bit draws.
    static QString randomId(RandomSource& random);

private:
    SnapshotStore& snapshot_;
    ClinicalSync& sync_;
    OutboxStore& outbox_;
    OutboxDrain& drain_;
    const Clock& clock_;
    RandomSource& random_;
    std::optional<qint64> author_;
    QHash<qint64, ClinicalPermissions> permissions_;
    StreamController<int> permissionsChanged_;
    StreamController<AcceptedWrite> accepted_;
};

} // namespace orv::clinical
