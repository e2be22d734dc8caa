#pragma once
#include <QString>

#include <optional>

namespace orv {

// The patient as a queue entry shows them, handed to the visit page: the
// page falls back on it when the patient file is refused to this user, and
// the active-visit route takes the patient id from it.
struct VisitPatientSeed {
    qint64 patientId = 0;
    qint64 clinicId = 0;
    QString fullName;
    QString phone;
    QString gender;
    // The entry's age text read as a whole number.
    std::optional<int> age;

    friend bool operator==(const VisitPatientSeed&, const VisitPatientSeed&) = default;
};

} // namespace orv
