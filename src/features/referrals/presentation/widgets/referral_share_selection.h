#pragma once
#include "features/patients/domain/entities/patient.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>
#include <utility>

namespace orv {

// Which visits and visit files a new referral shares. Visits and each
// visit's files keep the order they were first chosen in, and the ids sent
// follow it: visit after visit, file after file.
class ReferralShareSelection {
public:
    // Selected with all of its files (a selected visit without files is whole).
    bool isWhole(const Visit& visit) const;
    // Not whole, and the visit or one of its files is selected.
    bool isPartial(const Visit& visit) const;
    bool isFileSelected(qint64 visitId, qint64 fileId) const;
    bool isExpanded(qint64 visitId) const { return expanded_.contains(visitId); }

    // On: the visit and all its files; off: neither.
    void selectWholeVisit(const Visit& visit, bool on);
    // A whole visit is unselected with its files; any other becomes whole.
    void toggleVisit(const Visit& visit) { selectWholeVisit(visit, !isWhole(visit)); }
    // Adds or removes the file alone: the visit's record is shared only
    // when the visit itself is ticked, and stays shared when its last file
    // is removed.
    void toggleAttachment(const Visit& visit, qint64 fileId);
    void toggleExpanded(qint64 visitId);

    // Nothing chosen, then the current visit whole when there is one.
    void reset(const std::optional<Visit>& current);
    // Exactly the current visit, whole, and no other file; nothing without
    // a current visit.
    bool isDefault(const std::optional<Visit>& current) const;
    // A current visit shared whole stays whole when its number of files
    // changes; one the user trimmed keeps the user's choice.
    void followCurrentVisit(const std::optional<Visit>& before, const std::optional<Visit>& after);

    QList<qint64> sharedVisitIds() const { return visits_; }
    QList<qint64> sharedFileIds() const;

private:
    const QList<qint64>* filesOf(qint64 visitId) const;
    QList<qint64>& filesFor(qint64 visitId);

    QList<qint64> visits_;
    QList<std::pair<qint64, QList<qint64>>> files_;
    QList<qint64> expanded_;
};

// What a send shares, for the line above the send control: "Will share: "
// with the number of visit records and of files, or the nothing-shared line.
QString referralShareSummary(const ReferralShareSelection& share, const QLocale& locale);

// The entry of visits with that id; none without an id or a match.
std::optional<Visit> currentVisitIn(const QList<Visit>& visits, std::optional<qint64> currentVisitId);

} // namespace orv
