/*
 * Describes what the queue page can be asked to do, as plain value structs joined in the variant
 * QueueV2Event, which QueueV2Bloc takes as its event type. Requests name entries and patients by
 * id rather than by pointer, so an event stays valid when the list changes before it is handled. A
 * new kind of request needs its struct and a place in the variant.
 */
#pragma once
#include "core/booking/queue_entry.h"

#include <QString>

#include <optional>
#include <variant>

namespace orv {

enum class QueueV2Action { call, complete };

struct QueueV2Started {};
struct QueueV2RefreshRequested {};
struct QueueV2NextPageRequested {};
struct QueueV2PayRequested {
    qint64 entryId = 0;
    qint64 amount = 0; // whole IQD
    QString description;
    PaymentMethod method = PaymentMethod::cash;
    // The dialog that asks: its retries go with one idempotency key.
    quint64 dialog = 0;
};
struct QueueV2RefundRequested {
    qint64 entryId = 0;
    qint64 amount = 0;
    QString description;
    PaymentMethod method = PaymentMethod::cash;
    // Must stay the same across retries from one dialog, so that they share one idempotency key.
    quint64 dialog = 0;
};
struct QueueV2RefundErrorDismissed {};
struct QueueV2EntryActionRequested {
    qint64 entryId = 0;
    // An event built with only an entry id asks for a call; completing has to be named.
    QueueV2Action action = QueueV2Action::call;
};
struct QueueV2EntryRemoveRequested {
    qint64 entryId = 0;
};
struct QueueV2RemoveErrorDismissed {};
struct QueueV2ArriveRequested {
    qint64 entryId = 0;
};
struct QueueV2NewPatientSubmitted {
    qint64 doctorId = 0;
    QString fullName;
    QString phone; // international form
    std::optional<QString> gender;
    // Leave unset when no existing patient is meant: a stored 0 would still count as a given id.
    std::optional<qint64> patientId;
};
// Brings only the gender; the name and phone that patientFor() also takes are not supplied here.
struct QueueV2ArriveWithDetailsSubmitted {
    qint64 entryId = 0;
    QString gender;
};
struct QueueV2LinkExistingPatientAndArrive {
    qint64 entryId = 0;
    qint64 patientId = 0;
};
struct QueueV2NewPatientErrorDismissed {};
struct QueueV2ArriveRetryRequested {
    qint64 entryId = 0;
    qint64 patientId = 0;
};
struct QueueV2ArriveRetryDismissed {};
struct QueueV2WalkInDisambiguationConsumed {};
struct QueueV2ActionErrorDismissed {};
struct QueueV2PayErrorDismissed {};
struct QueueV2CompletedToggled {};
struct QueueV2RetryRequested {};
// Positions in the waiting group; newIndex is where the entry ends up.
struct QueueV2WaitingReordered {
    // In A, B, C, D, moving 0 to 2 gives B, C, A, D.
    int oldIndex = 0;
    int newIndex = 0;
};
// Keyed by patient, not by entry, so one patch can concern several entries.
struct QueueV2PatientInfoPatched {
    qint64 patientId = 0;
    QString fullName;
    QString phone;
    std::optional<int> age;
    QString gender;
};
struct QueueV2SearchChanged {
    QString query;
};
struct QueueV2SearchCleared {};

using QueueV2Event =
    std::variant<QueueV2Started, QueueV2RefreshRequested, QueueV2NextPageRequested, QueueV2PayRequested,
                 QueueV2RefundRequested, QueueV2RefundErrorDismissed, QueueV2EntryActionRequested,
                 QueueV2EntryRemoveRequested, QueueV2RemoveErrorDismissed, QueueV2ArriveRequested,
                 QueueV2NewPatientSubmitted, QueueV2ArriveWithDetailsSubmitted, QueueV2LinkExistingPatientAndArrive,
                 QueueV2NewPatientErrorDismissed, QueueV2ArriveRetryRequested, QueueV2ArriveRetryDismissed,
                 QueueV2WalkInDisambiguationConsumed, QueueV2ActionErrorDismissed, QueueV2PayErrorDismissed,
                 QueueV2CompletedToggled, QueueV2RetryRequested, QueueV2WaitingReordered, QueueV2PatientInfoPatched,
                 QueueV2SearchChanged, QueueV2SearchCleared>;

} // namespace orv
