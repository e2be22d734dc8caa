/*
 * Maps each sort order to request parameters, sorts profiles locally in the matching order, and
 * builds changed copies of the loaded state. PatientsBloc uses the parameters for page requests,
 * the local sort for search results and the copies for nearly every emit.
 */
#include "features/patients/presentation/state/patients_state.h"

#include <algorithm>

namespace orv {

// The default order gives no value here and none in patientsSortOrderDir, so the two are either
// both set or both absent.
std::optional<QString> patientsSortOrderBy(PatientsSort sort)
{
    switch (sort) {
    case PatientsSort::defaultOrder: return std::nullopt;
    case PatientsSort::nameAsc:
    case PatientsSort::nameDesc: return QStringLiteral("full_name");
    case PatientsSort::ageAsc:
    case PatientsSort::ageDesc: return QStringLiteral("age");
    case PatientsSort::lastVisitNewest:
    case PatientsSort::lastVisitOldest: return QStringLiteral("last_visit_at");
    }
    return std::nullopt;
}

std::optional<QString> patientsSortOrderDir(PatientsSort sort)
{
    switch (sort) {
    case PatientsSort::defaultOrder: return std::nullopt;
    case PatientsSort::nameAsc:
    case PatientsSort::ageAsc:
    case PatientsSort::lastVisitOldest: return QStringLiteral("asc");
    // Newest first is descending, because a later visit is the greater value.
    case PatientsSort::nameDesc:
    case PatientsSort::ageDesc:
    case PatientsSort::lastVisitNewest: return QStringLiteral("desc");
    }
    return std::nullopt;
}

namespace {

// Rows with the key first, in the direction asked; rows without it last.
template <typename Key>
void sortByOptional(QList<PatientProfile>& rows, Key key, bool ascending)
{
    // Ages 40, none, 25 become 25, 40, none ascending and 40, 25, none descending. Equal keys keep
    // their incoming order.
    std::stable_sort(rows.begin(), rows.end(), [&](const PatientProfile& a, const PatientProfile& b) {
        const auto ka = key(a);
        const auto kb = key(b);
        // Two rows without a key compare as equal, which the strict ordering of stable_sort
        // requires.
        if (!ka || !kb)
            return ka.has_value() && !kb.has_value();
        // Descending swaps the operands rather than negating the result, so ties stay equal.
        return ascending ? *ka < *kb : *kb < *ka;
    });
}

} // namespace

QList<PatientProfile> sortPatientProfiles(const QList<PatientProfile>& rows, PatientsSort sort)
{
    QList<PatientProfile> out = rows;
    // Ignores case. The key is always present, so an empty name counts as a value and comes first
    // when ascending.
    const auto name = [](const PatientProfile& p) { return std::optional<QString>(p.fullName.toLower()); };
    const auto age = [](const PatientProfile& p) { return p.age; };
    const auto visit = [](const PatientProfile& p) { return p.lastVisitAt; };
    switch (sort) {
    case PatientsSort::defaultOrder: break;
    case PatientsSort::nameAsc: sortByOptional(out, name, true); break;
    case PatientsSort::nameDesc: sortByOptional(out, name, false); break;
    case PatientsSort::ageAsc: sortByOptional(out, age, true); break;
    case PatientsSort::ageDesc: sortByOptional(out, age, false); break;
    case PatientsSort::lastVisitNewest: sortByOptional(out, visit, false); break;
    case PatientsSort::lastVisitOldest: sortByOptional(out, visit, true); break;
    }
    return out;
}

// Fields left unset in the changes keep their present value.
PatientsLoaded PatientsLoaded::copyWith(Changes c) const
{
    PatientsLoaded next = *this;
    if (c.patients)
        next.patients = std::move(*c.patients);
    if (c.total)
        next.total = *c.total;
    if (c.page)
        next.page = *c.page;
    if (c.isLoadingMore)
        next.isLoadingMore = *c.isLoadingMore;
    if (c.hasReachedEnd)
        next.hasReachedEnd = *c.hasReachedEnd;
    // An unset error means no change, so removing one needs clearLoadMoreError, which is applied
    // last and wins if both are given.
    if (c.loadMoreError)
        next.loadMoreError = std::move(c.loadMoreError);
    if (c.sort)
        next.sort = *c.sort;
    if (c.search)
        next.search = std::move(*c.search);
    if (c.searchMode)
        next.searchMode = *c.searchMode;
    if (c.clearLoadMoreError)
        next.loadMoreError.reset();
    return next;
}

} // namespace orv
