#pragma once
#include "core/clinical/live/clinical_data.h"

#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace orv::test {

// A scriptable engine for screens: every stream is a controller the test
// feeds (or leaves silent), and the three writes log their calls and throw
// what the test asks for.
class FakeClinicalData final : public clinical::ClinicalData {
public:
    struct RecordCall {
        qint64 clinicId = 0;
        qint64 patientId = 0;
        QString componentId;
        int version = 0;
        Json value;
        friend bool operator==(const RecordCall&, const RecordCall&) = default;
    };

    // Stages: one controller per (clinic, patient); `watchStagesCalls` counts.
    void emitStages(qint64 clinicId, qint64 patientId, const QList<clinical::StageView>& stages);
    void failStages(qint64 clinicId, qint64 patientId, std::exception_ptr error);
    int watchStagesCalls = 0;
    // Thrown by watchStages itself, for a lookup that fails at once.
    std::exception_ptr watchStagesThrows;
    std::size_t stageListeners(qint64 clinicId, qint64 patientId) const;

    // The flags and counters; a watch gives the current value first once one
    // was set, like the engine's value streams.
    void setSending(bool sending);
    void setPendingCount(int count);
    void setAppOutdated(bool outdated);
    void failAppOutdated(std::exception_ptr error);
    void setRejected(qint64 clinicId, const QList<clinical::RejectedEntryView>& entries);
    void setAttention(qint64 clinicId, const QSet<qint64>& patients);
    void setStageLabels(qint64 clinicId, const clinical::StageLabels& labels);
    std::size_t sendingListeners() const { return sending_.changes.listenerCount(); }

    // Writes. `recordThrows` is consumed per call in order (null: succeeds);
    // with `recordHangs` set, record never completes.
    QList<RecordCall> records;
    QList<std::exception_ptr> recordThrows;
    bool recordHangs = false;
    QList<QString> resubmitted;
    QList<QString> dismissed;
    std::exception_ptr writeThrows;

    Stream<QList<clinical::StageView>> watchStages(qint64 clinicId, qint64 patientId) override;
    Stream<QSet<qint64>> watchAttention(qint64 clinicId, QSet<QString> stages) override;
    Stream<clinical::StageLabels> watchStageLabels(qint64 clinicId) override;
    Stream<int> watchPendingCount() override;
    Stream<QList<clinical::RejectedEntryView>> watchRejected(qint64 clinicId) override;
    Stream<bool> watchSending() override;
    Stream<bool> watchAppOutdated() override;
    QCoro::Task<> record(qint64 clinicId, qint64 patientId, QString componentId, int version, Json value) override;
    QCoro::Task<> dismissRejected(QString idempotencyKey) override;
    QCoro::Task<> resubmitRejected(QString idempotencyKey) override;

    // Releases every record call left hanging, each with `error` or success.
    void releaseHangingRecords(std::exception_ptr error = {});

private:
    template <typename T>
    struct Latest {
        std::optional<T> value;
        StreamController<T> changes;
        Stream<T> stream() const;
        void set(const T& v)
        {
            value = v;
            changes.add(v);
        }
    };

    std::map<std::pair<qint64, qint64>, std::unique_ptr<StreamController<QList<clinical::StageView>>>> stages_;
    StreamController<QList<clinical::StageView>>& stagesOf(qint64 clinicId, qint64 patientId);
    Latest<bool> sending_;
    Latest<int> pending_;
    Latest<bool> outdated_;
    std::exception_ptr outdatedError_;
    std::map<qint64, std::unique_ptr<Latest<QList<clinical::RejectedEntryView>>>> rejected_;
    std::map<qint64, std::unique_ptr<Latest<QSet<qint64>>>> attention_;
    std::map<qint64, std::unique_ptr<Latest<clinical::StageLabels>>> labels_;
    QList<std::shared_ptr<std::function<void(std::exception_ptr)>>> hanging_;
};

// Fixture builders with the defaults of a writable, empty input component
// in a writable, unsatisfied stage.
clinical::ComponentView componentView(QString componentId, std::optional<Json> value = std::nullopt);
clinical::StageView stageView(QString key, QList<clinical::ComponentView> components);

// Common changes on a built component.
clinical::ComponentView collected(clinical::ComponentView c, Json value,
                                  clinical::SyncState sync = clinical::SyncState::synced,
                                  std::optional<QString> tier = std::nullopt);

} // namespace orv::test
