/*
 * Holds what a referral shares as three lists: ticked visit ids, file ids grouped by visit, and
 * unfolded visit ids. Visits and files are kept apart, so a file can be shared without its visit's
 * record, and whole or partial is worked out on demand against the visit handed in.
 * selectWholeVisit() writes both sides together, toggleAttachment() the files alone.
 */
#include "features/referrals/presentation/widgets/referral_share_selection.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"

namespace orv {

namespace {
// A file listed twice is one file.
qsizetype distinctFiles(const Visit& visit)
{
    QList<qint64> ids;
    for (const VisitAttachment& file : visit.attachments)
        if (!ids.contains(file.id))
            ids.append(file.id);
    return ids.size();
}
} // namespace

// Null when the visit has no entry; toggleAttachment() can also leave an entry with an empty list,
// and the callers treat the two alike.
const QList<qint64>* ReferralShareSelection::filesOf(qint64 visitId) const
{
    for (const auto& [id, files] : files_)
        if (id == visitId)
            return &files;
    return nullptr;
}

// A new entry goes to the end, which fixes the visit's place in sharedFileIds(). The reference is
// good until files_ next changes.
QList<qint64>& ReferralShareSelection::filesFor(qint64 visitId)
{
    for (auto& [id, files] : files_)
        if (id == visitId)
            return files;
    files_.append(std::pair<qint64, QList<qint64>>(visitId, QList<qint64>()));
    return files_.last().second;
}

bool ReferralShareSelection::isWhole(const Visit& visit) const
{
    if (!visits_.contains(visit.id))
        return false;
    const QList<qint64>* files = filesOf(visit.id);
    // Counts are compared, not ids: attachments 5, 5 and 8 make two files, so two stored ids are
    // whole. No entry counts as zero, which makes a ticked visit without files whole.
    return (files ? files->size() : 0) == distinctFiles(visit);
}

bool ReferralShareSelection::isPartial(const Visit& visit) const
{
    if (isWhole(visit))
        return false;
    const QList<qint64>* files = filesOf(visit.id);
    // An unticked visit with all its files ticked is partial too, since isWhole() asks for the
    // visit itself.
    return visits_.contains(visit.id) || (files && !files->isEmpty());
}

bool ReferralShareSelection::isFileSelected(qint64 visitId, qint64 fileId) const
{
    const QList<qint64>* files = filesOf(visitId);
    return files && files->contains(fileId);
}

void ReferralShareSelection::selectWholeVisit(const Visit& visit, bool on)
{
    if (!on) {
        visits_.removeAll(visit.id);
        files_.removeIf([&](const auto& entry) { return entry.first == visit.id; });
        return;
    }
    if (!visits_.contains(visit.id))
        visits_.append(visit.id);
    QList<qint64>& files = filesFor(visit.id);
    // Starts over, so the files follow the attachment order and ids the visit no longer has drop
    // out.
    files.clear();
    for (const VisitAttachment& file : visit.attachments)
        if (!files.contains(file.id))
            files.append(file.id);
}

void ReferralShareSelection::toggleAttachment(const Visit& visit, qint64 fileId)
{
    QList<qint64>& files = filesFor(visit.id);
    if (!files.removeOne(fileId))
        files.append(fileId);
}

void ReferralShareSelection::toggleExpanded(qint64 visitId)
{
    if (!expanded_.removeOne(visitId))
        expanded_.append(visitId);
}

void ReferralShareSelection::reset(const std::optional<Visit>& current)
{
    visits_.clear();
    files_.clear();
    expanded_.clear();
    if (current)
        selectWholeVisit(*current, true);
}

bool ReferralShareSelection::isDefault(const std::optional<Visit>& current) const
{
    // A file ticked and unticked again leaves an empty entry, so those are passed over. The
    // current visit's own files are left to isWhole() below.
    for (const auto& [id, files] : files_)
        if (!files.isEmpty() && (!current || id != current->id))
            return false;
    if (!current)
        return visits_.isEmpty();
    return visits_ == QList<qint64>{current->id} && isWhole(*current);
}

void ReferralShareSelection::followCurrentVisit(const std::optional<Visit>& before, const std::optional<Visit>& after)
{
    // The stored ids still match the old list, so wholeness is asked of before: when 2 stored
    // files become 3, isWhole(*after) is already false.
    if (before && after && distinctFiles(*before) != distinctFiles(*after) && isWhole(*before))
        selectWholeVisit(*after, true);
}

QList<qint64> ReferralShareSelection::sharedFileIds() const
{
    QList<qint64> out;
    for (const auto& [id, files] : files_)
        out << files;
    return out;
}

QString referralShareSummary(const ReferralShareSelection& share, const QLocale& locale)
{
    const AppLocalizations& l10n = AppLocalizations::of(locale);
    const qsizetype visits = share.sharedVisitIds().size();
    const qsizetype files = share.sharedFileIds().size();
    if (visits == 0 && files == 0)
        return l10n.referralShareSummaryNothing();
    QStringList parts;
    if (visits > 0)
        parts << l10n.referralShareSummaryVisits(int(visits));
    if (files > 0)
        parts << l10n.referralShareSummaryFiles(int(files));
    const QString line = l10n.referralShareSummaryLead() + parts.join(numberSeparator(locale));
    // A sentence, not a number: its digits localized, its direction the page's.
    return locale.language() == QLocale::Arabic ? arabicizeDigits(line) : line;
}

std::optional<Visit> currentVisitIn(const QList<Visit>& visits, std::optional<qint64> currentVisitId)
{
    if (!currentVisitId)
        return std::nullopt;
    for (const Visit& visit : visits)
        if (visit.id == *currentVisitId)
            return visit;
    return std::nullopt;
}

} // namespace orv
