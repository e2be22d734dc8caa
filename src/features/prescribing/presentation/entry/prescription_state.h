#pragma once
#include "features/prescribing/domain/entities/prescription.h"
#include "features/medicine/domain/entities/medicine.h"

#include "core/error/failure.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace orv {

enum class PrescriptionActionStatus { idle, inProgress, success, error };
enum class PrescriptionOp { save, sign, amend, revoke, send };

// The replacement of an optional field in a copy: absent keeps the field,
// `cleared<T>()` empties it, a value sets it.
template <typename T>
using Replacement = std::optional<std::optional<T>>;

template <typename T>
Replacement<T> cleared()
{
    return Replacement<T>(std::in_place);
}

struct PrescriptionStateChanges;

struct PrescriptionState {
    // The selected visit's prescription as the service last returned it.
    std::optional<Prescription> prescription;
    PrescriptionActionStatus actionStatus = PrescriptionActionStatus::idle;
    // The action actionStatus and actionError refer to.
    std::optional<PrescriptionOp> lastOp;
    std::optional<Failure> actionError;
    // Among the catalogue drugs of the edited lines.
    QList<DrugInteraction> interactions;
    bool ddiLoading = false;
    // The last check failed; `interactions` is then what was found before
    // for the same drugs, or empty.
    bool ddiFailed = false;
    // When the last send was accepted, or refused as too soon after one.
    std::optional<QDateTime> lastSentAt;
    bool amending = false;
    // The replacement an amend created, until its signing succeeds.
    std::optional<Prescription> amendCreated;
    // The current amend has revoked the held prescription.
    bool amendVoided = false;

    // Draft when nothing is held.
    PrescriptionStatus status() const;
    PrescriptionState copyWith(const PrescriptionStateChanges& changes) const;

    friend bool operator==(const PrescriptionState&, const PrescriptionState&) = default;
};

struct PrescriptionStateChanges {
    Replacement<Prescription> prescription;
    std::optional<PrescriptionActionStatus> actionStatus;
    Replacement<PrescriptionOp> lastOp;
    Replacement<Failure> actionError;
    std::optional<QList<DrugInteraction>> interactions;
    std::optional<bool> ddiLoading;
    std::optional<bool> ddiFailed;
    Replacement<QDateTime> lastSentAt;
    std::optional<bool> amending;
    Replacement<Prescription> amendCreated;
    std::optional<bool> amendVoided;
};

} // namespace orv
