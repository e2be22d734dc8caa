/*
 * Holds the rules the prescription editor applies to its working lines, plus the choice of message
 * after an action. Submitting, the dosing check and change detection all skip lines with a blank
 * name. Change detection reduces both sides to one trimmed value type and compares the lists, so
 * spaces around a text and the marks of a catalogue choice do not count as edits. The functions
 * keep no state and, apart from addLoadedLines(), leave the lists they are given unchanged.
 */
#include "features/prescribing/presentation/state/prescription_editing.h"

#include "core/l10n/app_localizations.h"

#include <algorithm>

namespace orv {

namespace {

// The common ground of a working line and a saved drug. The defaulted == goes over every member,
// so a field added here takes part in change detection at once. A line's key and id are left out
// because they identify the line and do not describe the drug.
struct Compared {
    QString name;
    std::optional<qint64> drugId;
    QString dose;
    DrugFormValue form;
    DrugFrequencyValue frequency;
    QString duration;
    QString notes;
    friend bool operator==(const Compared&, const Compared&) = default;
};

Compared compared(const DrugFormData& l)
{
    // The values are matched to the members of Compared by position, and the trimming must agree
    // with the overload below, or an untouched line would look changed.
    return {l.name.trimmed(), l.drugId, l.dose.trimmed(), l.form, l.frequency, l.duration.trimmed(), l.notes.trimmed()};
}

Compared compared(const PrescriptionDrug& d)
{
    return {d.name.trimmed(), d.drugId, d.dose.trimmed(), d.form, d.frequency, d.duration.trimmed(), d.notes.trimmed()};
}

QList<Compared> namedOf(const DrugLines& lines)
{
    QList<Compared> out;
    for (const auto& l : lines) {
        if (!l->isBlank())
            out << compared(*l);
    }
    return out;
}

// Case and outer spaces of the name are ignored but the dose is compared as typed: "Aspirin "
// matches "aspirin", while "500 mg" and "500mg" stay two lines. Duration and notes play no part.
bool sameLoadKey(const DrugFormData& a, const DrugFormData& b)
{
    return a.name.trimmed().toLower() == b.name.trimmed().toLower() && a.dose == b.dose && a.form == b.form
        && a.frequency == b.frequency;
}

bool failedWith(const PrescriptionState& s, std::initializer_list<const char*> codes)
{
    if (!s.actionError)
        return false;
    for (const char* c : codes) {
        if (s.actionError->code == QLatin1String(c))
            return true;
    }
    return false;
}

} // namespace

PrescriptionLineItem toLineItem(const DrugFormData& line)
{
    PrescriptionLineItem item;
    item.drugName = line.name.trimmed();
    item.drugId = line.drugId;
    if (!line.drugId)
        item.drugNameOverride = item.drugName;
    item.form = line.form;
    item.frequency = line.frequency;
    item.dose = line.dose.trimmed();
    item.duration = line.duration.trimmed();
    item.notes = line.notes.trimmed();
    return item;
}

bool canSubmitDrugs(const DrugLines& lines)
{
    return std::any_of(lines.begin(), lines.end(), [](const auto& l) { return !l->isBlank(); });
}

bool hasKnownDosing(const DrugLines& lines)
{
    // True for an empty or all-blank list as well, so it does not tell whether there is anything
    // to sign; canSubmitDrugs() answers that.
    return std::all_of(lines.begin(), lines.end(),
                       [](const auto& l) { return l->isBlank() || (l->form.isKnown() && l->frequency.isKnown()); });
}

QList<PrescriptionLineItem> submittableItems(const DrugLines& lines)
{
    QList<PrescriptionLineItem> out;
    for (const auto& l : lines) {
        if (!l->isBlank())
            out << toLineItem(*l);
    }
    return out;
}

bool linesDifferFromDrugs(const DrugLines& lines, const QList<PrescriptionDrug>& drugs)
{
    QList<Compared> saved;
    for (const auto& d : drugs)
        saved << compared(d);
    // Lists are compared by position, so the same two drugs in swapped order count as a change.
    return namedOf(lines) != saved;
}

bool linesDifferFromSnapshot(const DrugLines& lines, const DrugLines& snapshot)
{
    return namedOf(lines) != namedOf(snapshot);
}

QList<qint64> catalogueIdsOf(const DrugLines& lines)
{
    QList<qint64> ids;
    for (const auto& l : lines) {
        if (l->drugId && !ids.contains(*l->drugId))
            ids << *l->drugId;
    }
    // Sorting makes the result independent of the line order: ids 7, 3, 7 and ids 3, 7 both give
    // 3, 7.
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::optional<Prescription> latestOtherPrescription(const QHash<qint64, Prescription>& byVisit,
                                                    std::optional<qint64> selectedVisitId)
{
    // The hash has no order of its own: walk it by visit id so a tie is
    // decided the same way on every run.
    QList<qint64> visits = byVisit.keys();
    std::sort(visits.begin(), visits.end());
    std::optional<Prescription> best;
    for (const qint64 visit : visits) {
        const Prescription& p = byVisit[visit];
        // Skips by the prescription's own visitId, not by the hash key; with no visit selected
        // nothing is skipped.
        if (selectedVisitId && p.visitId == *selectedVisitId)
            continue;
        // Strictly later, so among equal times the lowest visit id stays: if visits 4 and 9 have
        // the same time, 4 is kept.
        if (!best || p.createdAt > best->createdAt)
            best = p;
    }
    return best;
}

void addLoadedLines(DrugLines& lines, const DrugLines& loaded)
{
    for (const auto& l : loaded) {
        const bool present = std::any_of(lines.begin(), lines.end(), [&](const auto& e) { return sameLoadKey(*e, *l); });
        // The pointer is appended, not a copy of the record, so a later edit in place shows in the
        // loaded list too.
        if (!present)
            lines.push_back(l);
    }
}

bool hasNonArabicLetter(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Digits, spaces and ordinary punctuation fall outside these ranges: "500" gives false,
        // "500 mg" gives true at the m.
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= 0x00C0 && u <= 0x024F)
            || (u >= 0x0370 && u <= 0x03FF) || (u >= 0x0400 && u <= 0x04FF))
            return true;
    }
    return false;
}

std::optional<PrescriptionToast> prescriptionResultToast(const PrescriptionState& s, const AppLocalizations& l)
{
    using Kind = PrescriptionToast::Kind;
    if (!s.lastOp)
        return std::nullopt;
    const PrescriptionOp op = *s.lastOp;
    if (s.actionStatus == PrescriptionActionStatus::success) {
        switch (op) {
        case PrescriptionOp::sign: return PrescriptionToast{Kind::success, l.rxToastSigned()};
        case PrescriptionOp::amend: return PrescriptionToast{Kind::success, l.rxToastAmended()};
        case PrescriptionOp::revoke: return PrescriptionToast{Kind::success, l.rxToastRevoked()};
        case PrescriptionOp::send: return PrescriptionToast{Kind::success, l.rxToastSent()};
        case PrescriptionOp::save: return PrescriptionToast{Kind::success, l.rxToastSaved()};
        }
    }
    // Idle and running states end here; below this point an error is being worded.
    if (s.actionStatus != PrescriptionActionStatus::error)
        return std::nullopt;
    // Send is handled first because it words shared codes its own way:
    // PRESCRIPTION_DOCTOR_REQUIRED gives the no-permission text here but the doctors-only text for
    // the other operations. Every path in this block returns.
    if (op == PrescriptionOp::send) {
        if (failedWith(s, {"PRESCRIPTION_SEND_RATE_LIMITED"}))
            return PrescriptionToast{Kind::warning, l.rxSendRateLimited()};
        if (failedWith(s, {"PRESCRIPTION_NOT_SIGNED"}))
            return PrescriptionToast{Kind::error, l.rxNotSignedYet()};
        if (failedWith(s, {"PRESCRIPTION_ALREADY_REVOKED"}))
            return PrescriptionToast{Kind::error, l.rxSendRevoked()};
        if (failedWith(s, {"PRESCRIPTION_TOKEN_EXPIRED"}))
            return PrescriptionToast{Kind::error, l.rxLinkExpired()};
        if (failedWith(s, {"PRESCRIPTION_DOCTOR_REQUIRED", "CLINIC_ACCESS_DENIED"}))
            return PrescriptionToast{Kind::error, l.rxSendNoPermission()};
        if (failedWith(s, {"PRESCRIPTION_NOT_FOUND", "VISIT_NOT_FOUND"}))
            return PrescriptionToast{Kind::error, l.rxNoLongerAvailable()};
        return PrescriptionToast{Kind::error, l.rxSendFailed()};
    }
    if (failedWith(s, {"PRESCRIPTION_ALREADY_SIGNED"}))
        return PrescriptionToast{Kind::error, l.rxAlreadySigned()};
    if (failedWith(s, {"PRESCRIPTION_DOCTOR_REQUIRED"}))
        return PrescriptionToast{Kind::error, l.rxDoctorsOnly()};
    if (failedWith(s, {"PRESCRIPTION_NOT_SIGNED"}))
        return PrescriptionToast{Kind::error, l.rxNotSignedYet()};
    switch (op) {
    case PrescriptionOp::sign: return PrescriptionToast{Kind::error, l.rxSignFailed()};
    case PrescriptionOp::revoke: return PrescriptionToast{Kind::error, l.rxRevokeFailed()};
    case PrescriptionOp::amend:
        return PrescriptionToast{Kind::error, s.amendVoided ? l.rxAmendVoidedFailed() : l.rxAmendFailed()};
    // Save takes the general text after the switch; send has already returned above and is listed
    // only so that the switch names it.
    case PrescriptionOp::save:
    case PrescriptionOp::send: break;
    }
    return PrescriptionToast{Kind::error, l.rxSaveFailed()};
}

} // namespace orv
