/*
 * Defines the inputs of ActiveVisitBloc as plain value structs, gathered in the variant
 * ActiveVisitEvent. One event holds exactly one alternative, and its fields carry just the ids,
 * text or files its handler works from. The variant stands last because it stores its alternatives
 * by value, so they must be complete types first.
 */
#pragma once
#include "features/prescribing/domain/entities/prescription.h"
#include "features/queue/domain/entities/visit_patient_seed.h"
#include "features/active_visit/presentation/entry/active_visit_state.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace orv {

// The queue entry and seed may be absent, while patientId is a plain number whose default of 0
// cannot be told from an unset one.
struct ActiveVisitStarted {
    std::optional<qint64> queueEntryId;
    qint64 patientId = 0;
    bool openedFromPatientVisits = false;
    std::optional<VisitPatientSeed> seed;
};
struct ActiveVisitWaitingCountChanged {
    int count = 0;
};
struct ActiveVisitTabChanged {
    VisitTab tab = VisitTab::clinical;
};
struct ActiveVisitHistoryViewed {
    qint64 visitId = 0;
};
struct ActiveVisitReturnedToCurrent {};
struct ActiveVisitPrescriptionUpserted {
    Prescription prescription;
};
struct ActiveVisitHistoryRetried {
    qint64 visitId = 0;
};
struct ActiveVisitVisitsRefreshed {};
// An absent title stays distinct from an empty string, so handlers must not merge the two
// unknowingly.
struct ActiveVisitVisitTitleEdited {
    qint64 visitId = 0;
    std::optional<QString> title;
};
struct ActiveVisitVisitTitleRestoreRequested {
    qint64 visitId = 0;
};
struct ActiveVisitPresentingComplaintAccepted {};
struct ActiveVisitVisitTitleNoticeDismissed {};
struct ActiveVisitVisitClosed {
    qint64 visitId = 0;
};
struct ActiveVisitVisitDeleted {
    qint64 visitId = 0;
};
struct ActiveVisitAttachmentsAdded {
    QList<PendingAttachment> files;
};
struct ActiveVisitPendingAttachmentRemoved {
    QString key;
};
// ActiveVisitBloc::withStatus matches on such a key and updates every entry bearing it, so files
// sharing a key change status together.
struct ActiveVisitAttachmentUploadRequested {
    QString key;
};
// Handled synchronously with no result; the awaitable deletion is the separate call
// deleteAttachment.
struct ActiveVisitAttachmentRemoved {
    qint64 attachmentId = 0;
};
struct ActiveVisitPatientAttachmentRemoved {
    QString uuid;
};

using ActiveVisitEvent =
    std::variant<ActiveVisitStarted, ActiveVisitWaitingCountChanged, ActiveVisitTabChanged, ActiveVisitHistoryViewed,
                 ActiveVisitReturnedToCurrent, ActiveVisitPrescriptionUpserted, ActiveVisitHistoryRetried,
                 ActiveVisitVisitsRefreshed, ActiveVisitVisitTitleEdited, ActiveVisitVisitTitleRestoreRequested,
                 ActiveVisitPresentingComplaintAccepted, ActiveVisitVisitTitleNoticeDismissed, ActiveVisitVisitClosed,
                 ActiveVisitVisitDeleted, ActiveVisitAttachmentsAdded, ActiveVisitPendingAttachmentRemoved,
                 ActiveVisitAttachmentUploadRequested, ActiveVisitAttachmentRemoved,
                 ActiveVisitPatientAttachmentRemoved>;

} // namespace orv
