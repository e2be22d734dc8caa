/*
 * Derives what the visit page shows from its loaded state. copyWith produces the next state from a
 * set of changes, and the getters compute their answers from the stored fields on demand, so there
 * are no derived copies to keep in step. Current visit and selected visit are separate ids: the
 * current one leads to its own drugs, the selected one to the history shown when viewing a past
 * visit. The free functions at the end prepare visit and prescription lists.
 */
#include "features/active_visit/presentation/entry/active_visit_state.h"

#include "core/l10n/digit_localization.h"

#include <QLocale>

#include <algorithm>

namespace orv {

QString visitTabName(VisitTab tab)
{
    switch (tab) {
    case VisitTab::clinical: return QStringLiteral("clinical");
    case VisitTab::note: return QStringLiteral("note");
    case VisitTab::prescription: return QStringLiteral("prescription");
    case VisitTab::lab: return QStringLiteral("lab");
    case VisitTab::referral: return QStringLiteral("referral");
    case VisitTab::report: return QStringLiteral("report");
    }
    // Reached just for a value outside the enum; leaving out a default lets the compiler warn when
    // a new tab has no name.
    return {};
}

// Starts from a copy, so whatever the changes leave unset carries over and the original state
// stays untouched.
ActiveVisitLoaded ActiveVisitLoaded::copyWith(const ActiveVisitChanges& c) const
{
    ActiveVisitLoaded out = *this;
    if (c.patient)
        out.patient = *c.patient;
    if (c.activeTab)
        out.activeTab = *c.activeTab;
    if (c.attachments)
        out.attachments = *c.attachments;
    if (c.patientAttachments)
        out.patientAttachments = *c.patientAttachments;
    if (c.pendingAttachments)
        out.pendingAttachments = *c.pendingAttachments;
    if (c.queueRemaining)
        out.queueRemaining = *c.queueRemaining;
    if (c.prescriptionsByVisit)
        out.prescriptionsByVisit = *c.prescriptionsByVisit;
    if (c.visitTitleStatus)
        out.visitTitleStatus = *c.visitTitleStatus;
    if (c.visitDeleteStatus)
        out.visitDeleteStatus = *c.visitDeleteStatus;
    if (c.visitsRefreshStatus)
        out.visitsRefreshStatus = *c.visitsRefreshStatus;
    // From here on the fields can be empty themselves, so a change is a function: no function
    // keeps the old value, and a function returning nullopt clears it.
    if (c.currentVisitId)
        out.currentVisitId = c.currentVisitId();
    if (c.selectedVisitId)
        out.selectedVisitId = c.selectedVisitId();
    if (c.titleLockedNoticeVisitId)
        out.titleLockedNoticeVisitId = c.titleLockedNoticeVisitId();
    if (c.titleRestoreFailedVisitId)
        out.titleRestoreFailedVisitId = c.titleRestoreFailedVisitId();
    if (c.visitDeleteFailure)
        out.visitDeleteFailure = c.visitDeleteFailure();
    return out;
}

// Empty both when nothing is selected and when the selected id is no longer among the patient's
// visits.
std::optional<Visit> ActiveVisitLoaded::selectedVisit() const
{
    if (!selectedVisitId)
        return std::nullopt;
    for (const auto& v : patient.visits)
        if (v.id == *selectedVisitId)
            return v;
    return std::nullopt;
}

std::optional<Prescription> ActiveVisitLoaded::selectedPrescription() const
{
    // Checked with contains because value() would return a default-built prescription for a visit
    // that has none.
    if (!selectedVisitId || !prescriptionsByVisit.contains(*selectedVisitId))
        return std::nullopt;
    return prescriptionsByVisit.value(*selectedVisitId);
}

std::optional<Prescription> ActiveVisitLoaded::currentVisitPrescription() const
{
    if (!currentVisitId || !prescriptionsByVisit.contains(*currentVisitId))
        return std::nullopt;
    return prescriptionsByVisit.value(*currentVisitId);
}

namespace {
QList<PrescriptionDrug> drugsOf(const std::optional<Prescription>& prescription)
{
    return prescription ? prescriptionDrugsOf(prescription->lineItems) : QList<PrescriptionDrug>{};
}
} // namespace

QList<PrescriptionDrug> ActiveVisitLoaded::currentVisitDrugs() const { return drugsOf(currentVisitPrescription()); }

// Empty while the current visit is on show, even if it has a prescription; currentVisitDrugs
// covers that case.
QList<PrescriptionDrug> ActiveVisitLoaded::historyDrugs() const
{
    return viewingPastVisit() ? drugsOf(selectedPrescription()) : QList<PrescriptionDrug>{};
}

bool ActiveVisitLoaded::canReadHistory() const { return capabilities.has(QStringLiteral("patient.read_profile")); }

std::optional<QString> ActiveVisitLoaded::historyDate(const QLocale& locale) const
{
    if (!viewingPastVisit())
        return std::nullopt;
    // A past visit can be selected by id and still be absent from the list, so the date may be
    // missing here too.
    const auto visit = selectedVisit();
    if (!visit)
        return std::nullopt;
    return DateTimeLocalization::toLocalized(visit->createdAt, locale, u"d MMM yyyy");
}

HistoryLoadStatus ActiveVisitLoaded::historyLoadStatus() const
{
    return viewingPastVisit() ? HistoryLoadStatus::loaded : HistoryLoadStatus::idle;
}

QHash<qint64, PrescriptionStatus> ActiveVisitLoaded::visitRxStatus() const
{
    QHash<qint64, PrescriptionStatus> out;
    for (auto it = prescriptionsByVisit.cbegin(); it != prescriptionsByVisit.cend(); ++it)
        out.insert(it.key(), it.value().status());
    return out;
}

QList<Visit> ActiveVisitLoaded::visitHistory() const
{
    QList<Visit> out = patient.visits;
    // Newest first, sorting a copy so that patient.visits keeps its order. Being stable, the sort
    // leaves visits with equal times in the order they came.
    std::stable_sort(out.begin(), out.end(), [](const Visit& a, const Visit& b) { return a.createdAt > b.createdAt; });
    return out;
}

// Picks the latest created visit that isn't closed. With open visits from 1 and 3 May and a closed
// one from 5 May, the one from 3 May is returned; on equal times the first in the list wins.
std::optional<Visit> findResumableVisit(const QList<Visit>& visits)
{
    std::optional<Visit> best;
    for (const auto& v : visits) {
        if (v.closedAt)
            continue;
        if (!best || v.createdAt > best->createdAt)
            best = v;
    }
    return best;
}

QHash<qint64, Prescription> indexLatestByVisit(const QList<Prescription>& prescriptions)
{
    QHash<qint64, Prescription> out;
    for (const auto& p : prescriptions) {
        const auto it = out.constFind(p.visitId);
        // The input needs no particular order: a later prescription replaces the stored one, and
        // one with an equal time doesn't.
        if (it == out.cend() || p.createdAt > it->createdAt)
            out.insert(p.visitId, p);
    }
    return out;
}

// Takes just the title and its override time from fetched. Order, membership and other fields come
// from visits: a visit missing from fetched stays as it is, and an extra one there is ignored.
QList<Visit> withTitlesOf(const QList<Visit>& visits, const QList<Visit>& fetched)
{
    QHash<qint64, Visit> byId;
    for (const Visit& v : fetched)
        byId.insert(v.id, v);
    QList<Visit> out;
    out.reserve(visits.size());
    for (const Visit& v : visits) {
        const auto it = byId.constFind(v.id);
        if (it == byId.constEnd()) {
            out << v;
            continue;
        }
        const std::optional<QString> title = it->title;
        const std::optional<QDateTime> overridden = it->titleOverriddenAt;
        // Wrapped in functions so that an empty fetched title clears the old one instead of
        // reading as no change.
        out << v.copyWith({.title = [title] { return title; }, .titleOverriddenAt = [overridden] { return overridden; }});
    }
    return out;
}

} // namespace orv
