#pragma once
#include "features/patients/domain/entities/patient.h"
#include "features/queue/domain/repositories/queue_repository.h"

#include "core/error/failure.h"

#include <QList>
#include <QSet>

#include <functional>
#include <optional>
#include <variant>

namespace orv {

// A failed check-in that can be tried again with the same patient.
struct QueueArriveRetry {
    qint64 entryId = 0;
    qint64 patientId = 0;
    std::optional<Failure> failure;

    QueueArriveRetry withoutError() const { return {entryId, patientId, std::nullopt}; }
};

// What the walk-in chooser offers: patients with the same national phone
// digits, none when the search failed.
struct QueueWalkInDisambiguation {
    qint64 entryId = 0;
    QList<Patient> candidates;
    bool lookupFailed = false;
};

struct QueueSearchIdle {};
struct QueueSearchLoading {};
struct QueueSearchResults {
    QString query;
    QList<Patient> patients;
};
struct QueueSearchError {};
using QueueSearchState = std::variant<QueueSearchIdle, QueueSearchLoading, QueueSearchResults, QueueSearchError>;

// Unset keeps a field; a set one yields the new value, none included.
template <typename T>
using QueueV2Reset = std::function<std::optional<T>()>;

template <typename T>
QueueV2Reset<T> queueV2Set(std::optional<T> value)
{
    return [value = std::move(value)] { return value; };
}

struct QueueV2LoadedChanges {
    std::optional<QList<QueueEntry>> entries;
    std::optional<qint64> total;
    std::optional<int> page;
    std::optional<bool> isLoadingMore;
    std::optional<bool> hasReachedEnd;
    std::optional<QSet<qint64>> mutatingIds;
    QueueV2Reset<Failure> actionError;
    QueueV2Reset<Failure> removeError;
    std::optional<bool> loadMoreError;
    std::optional<bool> isCompletedExpanded;
    std::optional<QueueSearchState> search;
    std::optional<bool> isCreatingNewPatient;
    QueueV2Reset<Failure> newPatientError;
    QueueV2Reset<qint64> newPatientEntryId;
    QueueV2Reset<QueueWalkInDisambiguation> walkInDisambiguation;
    QueueV2Reset<QueueArriveRetry> arriveRetry;
    QueueV2Reset<Failure> payError;
    QueueV2Reset<Failure> refundError;
    std::optional<QueueConnectionStatus> connectionStatus;
};

struct QueueV2Initial {};
struct QueueV2Loading {};
struct QueueV2ClinicForbidden {};
struct QueueV2Error {
    Failure failure;
};

// The list's three groups in their order, pointing into a state's entries
// (so valid while it lives) for a reader that only looks.
struct QueueV2Groups {
    QList<const QueueEntry*> active, waiting, done;
};

// The queue page's working state: the store's list plus what only the page
// knows.
struct QueueV2Loaded {
    QList<QueueEntry> entries;
    qint64 total = 0;
    int page = 1;
    bool isLoadingMore = false;
    bool hasReachedEnd = false;
    // Entries with a request in flight; replaced, never changed in place.
    QSet<qint64> mutatingIds;
    std::optional<Failure> actionError;
    std::optional<Failure> removeError;
    bool loadMoreError = false;
    bool isCompletedExpanded = false;
    QueueSearchState search = QueueSearchIdle{};
    bool isCreatingNewPatient = false;
    std::optional<Failure> newPatientError;
    std::optional<qint64> newPatientEntryId;
    std::optional<QueueWalkInDisambiguation> walkInDisambiguation;
    std::optional<QueueArriveRetry> arriveRetry;
    std::optional<Failure> payError;
    std::optional<Failure> refundError;
    QueueConnectionStatus connectionStatus = QueueConnectionStatus::reconnecting;

    // Built from a state of the live store when the page was not loaded.
    static QueueV2Loaded fresh(const QueueStreamState& stream);
    QueueV2Loaded copyWith(const QueueV2LoadedChanges& changes) const;

    // By call order; equal call orders keep the store's order.
    QueueV2Groups groups() const;
    QList<QueueEntry> waitingEntries() const;
    const QueueEntry* entry(qint64 id) const;
};

// Only the three single values compare equal, so emitting one of them again
// changes nothing while every loaded state or error reaches the views.
struct QueueV2State
    : std::variant<QueueV2Initial, QueueV2Loading, QueueV2Loaded, QueueV2Error, QueueV2ClinicForbidden> {
    using variant::variant;
    friend bool operator==(const QueueV2State& a, const QueueV2State& b)
    {
        if (a.index() != b.index())
            return false;
        return std::holds_alternative<QueueV2Initial>(a) || std::holds_alternative<QueueV2Loading>(a) ||
               std::holds_alternative<QueueV2ClinicForbidden>(a);
    }
};

} // namespace orv
