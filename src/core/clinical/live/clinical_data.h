#pragma once
#include "core/async/stream.h"
#include "core/clinical/resolve/view_types.h"

#include <QCoroTask>
#include <QSet>

#include <stdexcept>
#include <utility>
#include <vector>

namespace orv::clinical {

// An argument the engine cannot act on, named with its invalid value.
class ClinicalArgumentError : public std::invalid_argument {
public:
    ClinicalArgumentError(QString name, QString invalidValue, QString message);
    const QString& name() const { return name_; }
    const QString& invalidValue() const { return invalidValue_; }
    const QString& message() const { return message_; }

private:
    QString name_;
    QString invalidValue_;
    QString message_;
};

// Stage key to its labels, in blueprint order.
using StageLabels = std::vector<std::pair<QString, StageLabel>>;

// The engine as the record forms see it: live resolved stages and what
// needs attention, and the only way to record, resubmit or dismiss a value.
// Every watch returns a new stream per call; errors of the stores arrive on
// onError without ending it.
class ClinicalData {
public:
    virtual ~ClinicalData() = default;

    virtual Stream<QList<StageView>> watchStages(qint64 clinicId, qint64 patientId) = 0;
    // Patients that still need data in one of the stages.
    virtual Stream<QSet<qint64>> watchAttention(qint64 clinicId,
                                                QSet<QString> stages = {QStringLiteral("check_in")}) = 0;
    virtual Stream<StageLabels> watchStageLabels(qint64 clinicId) = 0;
    // The author's pending readings in every clinic.
    virtual Stream<int> watchPendingCount() = 0;
    // Newest recorded first.
    virtual Stream<QList<RejectedEntryView>> watchRejected(qint64 clinicId) = 0;
    virtual Stream<bool> watchSending() = 0;
    // Some stored blueprint component has no definition in this build.
    virtual Stream<bool> watchAppOutdated() = 0;

    // Validates and queues the value; completes once it is in the outbox.
    virtual QCoro::Task<> record(qint64 clinicId, qint64 patientId, QString componentId, int version,
                                 Json value) = 0;
    // Gives up a refused reading; one that is pending again stays.
    virtual QCoro::Task<> dismissRejected(QString idempotencyKey) = 0;
    virtual QCoro::Task<> resubmitRejected(QString idempotencyKey) = 0;
};

} // namespace orv::clinical
