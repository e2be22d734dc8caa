/*
 * Defines the inputs of the notes page as plain values in one variant; edits and deletes carry no
 * note id, because the handler takes it from the note it holds.
 */
#pragma once
#include <QString>

#include <optional>
#include <variant>

namespace orv {

struct VisitNotesBound {
    qint64 patientId = 0;
    // Absent when there is no visit to load for.
    std::optional<qint64> visitId;
    std::optional<qint64> currentDoctorId;
};
struct VisitNotesRefreshed {};
struct VisitNotesCreated {
    QString body;
};
struct VisitNotesEdited {
    QString body;
};
struct VisitNotesDeleted {};
struct VisitNotesActionStatusReset {};

using VisitNotesEvent = std::variant<VisitNotesBound, VisitNotesRefreshed, VisitNotesCreated, VisitNotesEdited,
                                     VisitNotesDeleted, VisitNotesActionStatusReset>;

} // namespace orv
