#pragma once
#include "features/prescribing/domain/entities/prescription.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace orv {

// The visit page's newly selected visit's prescription.
struct PrescriptionLoaded {
    std::optional<Prescription> prescription;
};
struct PrescriptionDraftSaved {
    qint64 patientId = 0;
    qint64 visitId = 0;
    QList<PrescriptionLineItem> lineItems;
};
// Age and gender only feed the analytics properties.
struct PrescriptionSigned {
    qint64 patientId = 0;
    qint64 visitId = 0;
    QList<PrescriptionLineItem> lineItems;
    std::optional<int> patientAge;
    std::optional<QString> patientGender;
};
struct PrescriptionAmendStarted {};
struct PrescriptionAmendCancelled {};
// Re-issues the held signed prescription with the edited lines.
struct PrescriptionAmended {
    qint64 patientId = 0;
    qint64 visitId = 0;
    QList<PrescriptionLineItem> lineItems;
    std::optional<int> patientAge;
    std::optional<QString> patientGender;
};
struct PrescriptionRevoked {
    qint64 patientId = 0;
    qint64 visitId = 0;
};
struct PrescriptionSendRequested {
    qint64 patientId = 0;
    qint64 visitId = 0;
    std::optional<int> patientAge;
    std::optional<QString> patientGender;
};
struct PrescriptionActionErrorDismissed {};
// The catalogue drug ids of the edited lines, in any order, repeats allowed.
struct PrescriptionInteractionsRequested {
    QList<qint64> drugIds;
};
// Checks the ids of the last request again, after a failed check.
struct PrescriptionInteractionsRetried {};

using PrescriptionEvent =
    std::variant<PrescriptionLoaded, PrescriptionDraftSaved, PrescriptionSigned, PrescriptionAmendStarted,
                 PrescriptionAmendCancelled, PrescriptionAmended, PrescriptionRevoked, PrescriptionSendRequested,
                 PrescriptionActionErrorDismissed, PrescriptionInteractionsRequested, PrescriptionInteractionsRetried>;

} // namespace orv
