#pragma once
#include "features/prescribing/domain/entities/prescription.h"
#include "features/patients/domain/entities/patient.h"

#include "core/error/failure.h"
#include "core/services/clinic_capabilities.h"

#include <QHash>
#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace orv {

// The workspace tabs, in their order; the name is the analytics value.
enum class VisitTab { clinical, note, prescription, lab, referral, report };
QString visitTabName(VisitTab tab);

enum class HistoryLoadStatus { idle, loaded };
enum class VisitTitleStatus { idle, saving, error };
enum class VisitDeleteStatus { idle, deleting, error };
enum class VisitsRefreshStatus { idle, refreshing, failed };
enum class AttachmentUploadStatus { queued, uploading, failed };

// A file picked for the open visit and not stored yet; matched by key (its
// full local path).
struct PendingAttachment {
    QString key;
    QString fileName;
    QString path;
    qint64 sizeBytes = 0;
    AttachmentUploadStatus status = AttachmentUploadStatus::queued;

    PendingAttachment copyWith(AttachmentUploadStatus newStatus) const
    {
        PendingAttachment out = *this;
        out.status = newStatus;
        return out;
    }
};

struct ActiveVisitInitial {};
struct ActiveVisitLoading {};

struct ActiveVisitLoadFailed {
    std::optional<qint64> queueEntryId;
    qint64 patientId = 0;
    Failure failure;
    bool openedFromPatientVisits = false;
};

struct ActiveVisitChanges;

// The shown page of one patient; every column reads it.
struct ActiveVisitLoaded {
    std::optional<qint64> queueEntryId;
    PatientFullProfile patient;
    VisitTab activeTab = VisitTab::clinical;
    QList<VisitAttachment> attachments;
    std::optional<int> queueRemaining;
    QList<PatientAttachment> patientAttachments;
    QList<PendingAttachment> pendingAttachments;
    std::optional<qint64> currentVisitId;
    std::optional<qint64> selectedVisitId;
    QHash<qint64, Prescription> prescriptionsByVisit;
    std::optional<qint64> doctorId;
    ClinicCapabilities capabilities;
    VisitTitleStatus visitTitleStatus = VisitTitleStatus::idle;
    std::optional<qint64> titleLockedNoticeVisitId;
    std::optional<qint64> titleRestoreFailedVisitId;
    VisitDeleteStatus visitDeleteStatus = VisitDeleteStatus::idle;
    std::optional<Failure> visitDeleteFailure;
    // Built from the queue's seed after the file was refused.
    bool seeded = false;
    VisitsRefreshStatus visitsRefreshStatus = VisitsRefreshStatus::idle;

    // The load-time fields (queue entry, doctor, capabilities, seeded) stay.
    ActiveVisitLoaded copyWith(const ActiveVisitChanges& changes) const;

    std::optional<Visit> selectedVisit() const;
    std::optional<Prescription> selectedPrescription() const;
    std::optional<Prescription> currentVisitPrescription() const;
    QList<PrescriptionDrug> currentVisitDrugs() const;
    QList<PrescriptionDrug> historyDrugs() const;
    bool canReadHistory() const;
    // The past visit's day as the interface's language writes it.
    std::optional<QString> historyDate(const QLocale& locale) const;
    HistoryLoadStatus historyLoadStatus() const;
    QHash<qint64, PrescriptionStatus> visitRxStatus() const;
    // Newest first.
    QList<Visit> visitHistory() const;
    bool viewingPastVisit() const { return selectedVisitId && selectedVisitId != currentVisitId; }
};

// What a copy replaces; absent keeps. The ids and the deletion failure are
// given as functions, so they can be set to none.
struct ActiveVisitChanges {
    std::optional<PatientFullProfile> patient;
    std::optional<VisitTab> activeTab;
    std::optional<QList<VisitAttachment>> attachments;
    std::optional<QList<PatientAttachment>> patientAttachments;
    std::optional<QList<PendingAttachment>> pendingAttachments;
    std::optional<std::optional<int>> queueRemaining;
    std::optional<QHash<qint64, Prescription>> prescriptionsByVisit;
    std::optional<VisitTitleStatus> visitTitleStatus;
    std::optional<VisitDeleteStatus> visitDeleteStatus;
    std::optional<VisitsRefreshStatus> visitsRefreshStatus;
    std::function<std::optional<qint64>()> currentVisitId;
    std::function<std::optional<qint64>()> selectedVisitId;
    std::function<std::optional<qint64>()> titleLockedNoticeVisitId;
    std::function<std::optional<qint64>()> titleRestoreFailedVisitId;
    std::function<std::optional<Failure>()> visitDeleteFailure;
};

// The page's state. States compare by identity: every emitted state reaches
// the page, also one equal to the last.
class ActiveVisitState {
public:
    using Value = std::variant<ActiveVisitInitial, ActiveVisitLoading, ActiveVisitLoadFailed, ActiveVisitLoaded>;

    ActiveVisitState() : ActiveVisitState(ActiveVisitInitial{}) {}
    template <typename T>
        requires std::is_constructible_v<Value, T>
    ActiveVisitState(T state) : value_(std::make_shared<const Value>(std::move(state)))
    {
    }

    const Value& value() const { return *value_; }
    template <typename T>
    const T* get() const
    {
        return std::get_if<T>(value_.get());
    }
    template <typename T>
    bool is() const
    {
        return std::holds_alternative<T>(*value_);
    }

    friend bool operator==(const ActiveVisitState& a, const ActiveVisitState& b) { return a.value_ == b.value_; }

private:
    std::shared_ptr<const Value> value_;
};

// The visits with the title and its override time of the fetched visit of
// the same id (the last of equal ids); visits not fetched stay as they are,
// fetched ones not in the list are not added.
QList<Visit> withTitlesOf(const QList<Visit>& visits, const QList<Visit>& fetched);

// Among the visits without a closing time, the latest created (the first in
// list order among equal times); none when all are closed.
std::optional<Visit> findResumableVisit(const QList<Visit>& visits);
// For every visit the prescription created last (the first in list order
// among equal times).
QHash<qint64, Prescription> indexLatestByVisit(const QList<Prescription>& prescriptions);

} // namespace orv
