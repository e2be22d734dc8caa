/*
 * Builds the loaded queue page from a stream state, derives changed copies of it and answers
 * lookups on its entries. The entries stay in one flat list, and the groups are worked out from it
 * on each call, so there is no second list to keep in step. inStates() and entry() give pointers
 * into that list, which hold only while it lives unchanged; waitingEntries() returns copies
 * instead.
 */
#include "features/queue/presentation/state/queue_v2_state.h"

#include <algorithm>

namespace orv {

namespace {

QList<const QueueEntry*> inStates(const QList<QueueEntry>& entries, std::initializer_list<QueueEntryState> states)
{
    QList<const QueueEntry*> out;
    for (const QueueEntry& e : entries) {
        if (std::find(states.begin(), states.end(), e.state) != states.end())
            out << &e;
    }
    // Stable, so entries with equal callOrder keep their listed order: 3, 1, 1 becomes both 1s as
    // listed, then 3.
    std::stable_sort(out.begin(), out.end(),
                     [](const QueueEntry* a, const QueueEntry* b) { return a->callOrder < b->callOrder; });
    return out;
}

// Shared by groups() and waitingEntries(), so both see the same waiting entries in the same order.
constexpr std::initializer_list<QueueEntryState> kWaitingStates{QueueEntryState::pending, QueueEntryState::present,
                                                                  QueueEntryState::waiting};

QList<QueueEntry> copiesOf(const QList<const QueueEntry*>& entries)
{
    QList<QueueEntry> out;
    out.reserve(entries.size());
    for (const QueueEntry* e : entries)
        out << *e;
    return out;
}

} // namespace

QueueV2Loaded QueueV2Loaded::fresh(const QueueStreamState& stream)
{
    // Fields not set below keep their defaults; the bloc holds running requests and carried errors
    // apart from the page for this reason.
    QueueV2Loaded s;
    s.entries = stream.entries;
    s.total = stream.total;
    // With 20 of 45 entries more remain; 45 of 45, or 0 of 0, is the end.
    s.hasReachedEnd = stream.entries.size() >= stream.total;
    s.connectionStatus = stream.status;
    return s;
}

QueueV2Loaded QueueV2Loaded::copyWith(const QueueV2LoadedChanges& c) const
{
    QueueV2Loaded out = *this;
    if (c.entries)
        out.entries = *c.entries;
    if (c.total)
        out.total = *c.total;
    if (c.page)
        out.page = *c.page;
    if (c.isLoadingMore)
        out.isLoadingMore = *c.isLoadingMore;
    if (c.hasReachedEnd)
        out.hasReachedEnd = *c.hasReachedEnd;
    if (c.mutatingIds)
        out.mutatingIds = *c.mutatingIds;
    // Given as a function: none keeps the old error, while one returning an empty value clears it.
    if (c.actionError)
        out.actionError = c.actionError();
    if (c.removeError)
        out.removeError = c.removeError();
    if (c.loadMoreError)
        out.loadMoreError = *c.loadMoreError;
    if (c.isCompletedExpanded)
        out.isCompletedExpanded = *c.isCompletedExpanded;
    if (c.search)
        out.search = *c.search;
    if (c.isCreatingNewPatient)
        out.isCreatingNewPatient = *c.isCreatingNewPatient;
    if (c.newPatientError)
        out.newPatientError = c.newPatientError();
    if (c.newPatientEntryId)
        out.newPatientEntryId = c.newPatientEntryId();
    if (c.walkInDisambiguation)
        out.walkInDisambiguation = c.walkInDisambiguation();
    if (c.arriveRetry)
        out.arriveRetry = c.arriveRetry();
    if (c.payError)
        out.payError = c.payError();
    if (c.refundError)
        out.refundError = c.refundError();
    if (c.connectionStatus)
        out.connectionStatus = *c.connectionStatus;
    return out;
}

QueueV2Groups QueueV2Loaded::groups() const
{
    // An entry in none of these states is in no group, though entry() still finds it.
    return {inStates(entries, {QueueEntryState::inProgress}), inStates(entries, kWaitingStates),
            inStates(entries, {QueueEntryState::done})};
}

QList<QueueEntry> QueueV2Loaded::waitingEntries() const { return copiesOf(inStates(entries, kWaitingStates)); }

// Null when the id is not listed, so callers must check.
const QueueEntry* QueueV2Loaded::entry(qint64 id) const
{
    for (const QueueEntry& e : entries) {
        if (e.id == id)
            return &e;
    }
    return nullptr;
}

} // namespace orv
