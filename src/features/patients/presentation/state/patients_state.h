#pragma once
#include "core/error/failure.h"
#include "features/patients/domain/entities/patient.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace orv {

// The seven orders of the patient list, with the texts the list request
// sends as "order_by" and "order_dir" (none for the service's own order).
enum class PatientsSort { defaultOrder, nameAsc, nameDesc, ageAsc, ageDesc, lastVisitNewest, lastVisitOldest };

std::optional<QString> patientsSortOrderBy(PatientsSort sort);
std::optional<QString> patientsSortOrderDir(PatientsSort sort);

// Search results in the result order of a sort: names compared lower-cased
// by character code; rows without the key last. A new list.
QList<PatientProfile> sortPatientProfiles(const QList<PatientProfile>& rows, PatientsSort sort);

struct PatientsSearchIdle {};
struct PatientsSearchLoading {};
struct PatientsSearchResults {
    QString query;
    QList<PatientProfile> results;
};
struct PatientsSearchFailure {
    QString query;
};
using PatientsSearchState =
    std::variant<PatientsSearchIdle, PatientsSearchLoading, PatientsSearchResults, PatientsSearchFailure>;

struct PatientsInitial {};
struct PatientsLoading {};
struct PatientsError {
    Failure failure;
};

struct PatientsLoaded {
    QList<PatientProfile> patients;
    qint64 total = 0;
    qint64 page = 0;
    bool isLoadingMore = false;
    bool hasReachedEnd = false;
    std::optional<Failure> loadMoreError;
    PatientsSort sort = PatientsSort::defaultOrder;
    PatientsSearchState search = PatientsSearchIdle{};
    bool searchMode = false;

    struct Changes {
        std::optional<QList<PatientProfile>> patients;
        std::optional<qint64> total;
        std::optional<qint64> page;
        std::optional<bool> isLoadingMore;
        std::optional<bool> hasReachedEnd;
        std::optional<Failure> loadMoreError;
        std::optional<PatientsSort> sort;
        std::optional<PatientsSearchState> search;
        std::optional<bool> searchMode;
        bool clearLoadMoreError = false;
    };
    // Absent changes keep the old value; clearLoadMoreError drops the
    // failure whatever else is passed.
    PatientsLoaded copyWith(Changes changes) const;
};

// The tab's state. Deliberately without value equality: every emit reaches
// the listeners, as the views expect.
struct PatientsState {
    std::variant<PatientsInitial, PatientsLoading, PatientsError, PatientsLoaded> value = PatientsInitial{};

    const PatientsLoaded* loaded() const { return std::get_if<PatientsLoaded>(&value); }
    template <typename T>
    bool is() const
    {
        return std::holds_alternative<T>(value);
    }
};

// The events of the patient list.
struct PatientsStarted {};
struct PatientsRefreshRequested {};
struct PatientsNextPageRequested {};
struct PatientsSortChanged {
    PatientsSort sort = PatientsSort::defaultOrder;
};
struct PatientsSearchChanged {
    QString query;
};
struct PatientsSearchCleared {};
struct PatientsSearchModeEntered {};
struct PatientsSearchModeExited {};
struct PatientsPatientUpdated {
    PatientProfile profile;
};
struct PatientsVisitRecorded {
    qint64 patientId = 0;
    QDateTime at;
};
using PatientsEvent =
    std::variant<PatientsStarted, PatientsRefreshRequested, PatientsNextPageRequested, PatientsSortChanged,
                 PatientsSearchChanged, PatientsSearchCleared, PatientsSearchModeEntered, PatientsSearchModeExited,
                 PatientsPatientUpdated, PatientsVisitRecorded>;

} // namespace orv
