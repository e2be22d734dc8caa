/*
 * Places each patient document under one visit by comparing calendar days instead of exact times.
 * Visits are sorted newest first, so the first one whose day is not after the document's day is
 * the match. Documents without a match go to a separate list, and each resulting list is then
 * sorted newest first.
 */
#include "features/active_visit/presentation/state/patient_document_grouping.h"

#include "core/l10n/digit_localization.h"
#include <algorithm>

namespace orv {

namespace {

int dayNumber(const QDateTime& t)
{
    // The day the user lived it: a file added at 00:30 in Baghdad belongs to
    // that morning's visit, not to the UTC day before.
    const QDate d = DateTimeLocalization::localDay(t);
    // Packs the date into one integer that orders like the calendar: 7 March 2024 becomes
    // 20240307.
    return d.year() * 10000 + d.month() * 100 + d.day();
}

void newestFirst(QList<PatientAttachment>& documents)
{
    std::stable_sort(documents.begin(), documents.end(),
                     [](const PatientAttachment& a, const PatientAttachment& b) { return a.createdAt > b.createdAt; });
}

} // namespace

PatientDocumentGrouping groupPatientDocuments(const QList<PatientAttachment>& documents, const QList<Visit>& visits)
{
    QList<Visit> sorted = visits;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Visit& a, const Visit& b) { return a.createdAt > b.createdAt; });

    PatientDocumentGrouping out;
    for (const auto& doc : documents) {
        const int day = dayNumber(doc.createdAt);
        // Whole days are compared, so a document from 09:00 still goes with a visit that began at
        // 15:00 that day.
        const auto home = std::find_if(sorted.cbegin(), sorted.cend(),
                                       [day](const Visit& v) { return dayNumber(v.createdAt) <= day; });
        if (home == sorted.cend())
            out.unassigned.append(doc);
        else
            out.byVisit[home->id].append(doc);
    }
    for (auto& list : out.byVisit)
        newestFirst(list);
    newestFirst(out.unassigned);
    return out;
}

} // namespace orv
