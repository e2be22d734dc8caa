#pragma once
#include "features/patients/domain/entities/patient.h"

#include "core/error/failure.h"

#include <functional>
#include <optional>

namespace orv {

enum class VisitNoteLoadStatus { initial, loading, success, failure };
enum class VisitNoteActionStatus { idle, inProgress, success, error };
enum class VisitNoteOp { create, edit, remove };

struct VisitNotesStateChanges;

// The one clinical note of the bound visit. No equality: every emit is a
// new state for the listeners.
struct VisitNotesState {
    std::optional<qint64> patientId;
    // Absent when the patient has no open visit.
    std::optional<qint64> visitId;
    // The signed-in doctor; decides who may edit.
    std::optional<qint64> currentDoctorId;
    std::optional<VisitNote> note;
    VisitNoteLoadStatus loadStatus = VisitNoteLoadStatus::initial;
    std::optional<Failure> loadError;
    VisitNoteActionStatus actionStatus = VisitNoteActionStatus::idle;
    // The operation actionStatus speaks of, until the reset.
    std::optional<VisitNoteOp> lastOp;
    std::optional<Failure> actionError;

    VisitNotesState copyWith(const VisitNotesStateChanges& changes) const;
    // A note is held and the signed-in doctor wrote it: only then may it be
    // edited or deleted.
    bool isOwnNote() const { return note && currentDoctorId && note->author == *currentDoctorId; }
};

// Plain values keep the field when absent; the functions produce the new
// value of their field, so it can be set back to absent.
struct VisitNotesStateChanges {
    std::optional<qint64> patientId;
    std::optional<VisitNoteLoadStatus> loadStatus;
    std::optional<VisitNoteActionStatus> actionStatus;
    std::function<std::optional<qint64>()> visitId;
    std::function<std::optional<qint64>()> currentDoctorId;
    std::function<std::optional<VisitNote>()> note;
    std::function<std::optional<Failure>()> loadError;
    std::function<std::optional<VisitNoteOp>()> lastOp;
    std::function<std::optional<Failure>()> actionError;
};

} // namespace orv
