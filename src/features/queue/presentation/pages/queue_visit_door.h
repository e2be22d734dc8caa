#pragma once
#include "features/queue/domain/entities/visit_patient_seed.h"

#include "core/booking/queue_entry.h"
#include "core/error/result.h"

#include <QCoroTask>

#include <any>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace orv {

class ClinicPreferencesService;
class Clock;
class CloseVisitUseCase;
class GetPatientProfileUseCase;
struct CompleteQueueEntryUseCase;

// Where the queue's flows lead: a page on top of the current one, or a
// location in place of it.
struct QueueNavigation {
    std::function<void(const QString& location, std::any extra)> push;
    std::function<void(const QString& location)> go;
};

// The patient of an entry as the visit page receives it; the age only when
// it is a whole number.
VisitPatientSeed queueVisitSeed(const QueueEntry& entry);

// The visit page of an entry: its live visit while in progress, else the
// patient's visits. Nothing for an entry without a patient.
void openVisitFromQueue(const QueueNavigation& navigation, const QueueEntry& entry);

struct QueueEndVisitDeps {
    std::shared_ptr<ClinicPreferencesService> preferences;
    std::shared_ptr<GetPatientProfileUseCase> getProfile;
    std::shared_ptr<CloseVisitUseCase> closeVisit;
    std::shared_ptr<CompleteQueueEntryUseCase> completeEntry;
    std::shared_ptr<const Clock> clock;
};

// The visit to close for an entry: none without a patient, without
// "visit.close" or without an open visit (then the entry is completed). A
// patient file that fails to load is the failure, so the confirmation shows
// it and can be tried again instead of completing the entry.
QCoro::Task<Result<std::optional<qint64>>> openVisitIdFor(QueueEndVisitDeps deps, QueueEntry entry);

// The confirmation's action: closes the open visit, or else completes the
// entry.
QCoro::Task<Result<void>> endQueueVisit(QueueEndVisitDeps deps, QueueEntry entry);

// "End visit" on a card: the confirmation, then "Visit ended" when it
// succeeded and context is still shown.
QCoro::Task<> confirmEndQueueVisit(QWidget* context, QueueEndVisitDeps deps, QueueEntry entry);

// "Access changed": blocks the window until "Choose a clinic", which leads
// to the clinic picker in place of the current location.
QWidget* showQueueClinicForbiddenDialog(QWidget* context, bool dark, std::function<void()> chooseClinic);

} // namespace orv
