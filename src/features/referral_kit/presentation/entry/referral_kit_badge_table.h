#pragma once
#include "features/referral_kit/presentation/entry/referral_kit_badges.h"

#include "core/l10n/app_localizations.h"

#include <span>

namespace orv {

using ReferralWords = QString (AppLocalizations::*)() const;

// One state of a kind of referral in words and tone.
template <typename State>
struct ReferralStateRow {
    State state;
    ReferralWords label;
    ReferralWords hint;
    ReferralTone tone;
};

// One kind of referral's states (a row each) and its three urgencies in words
// and tones. For the feature's own .cpp: the rows name the catalogue's texts.
// Both kinds name their urgencies low, normal and urgent. A state or urgency
// the service sent that this client does not know reads as the service wrote
// it (or the table's words for not known, when it wrote nothing) in the
// neutral tone: never as a known one.
template <typename State, typename Urgency>
struct ReferralBadgeTable {
    using StateRow = ReferralStateRow<State>;
    struct UrgencyWords {
        ReferralWords low;
        ReferralWords normal;
        ReferralWords urgent;
        ReferralWords unknown;
    };

    std::span<const StateRow> states;
    UrgencyWords urgencies;
    ReferralWords unknownState;
    ReferralWords unknownHint;

    QString stateLabel(const AppLocalizations& l10n, State s, const QString& asSent = {}) const
    {
        if (const StateRow* row = find(s))
            return (l10n.*row->label)();
        return asSent.trimmed().isEmpty() ? (l10n.*unknownState)() : asSent.trimmed();
    }
    QString stateHint(const AppLocalizations& l10n, State s) const
    {
        const StateRow* row = find(s);
        return (l10n.*(row ? row->hint : unknownHint))();
    }
    ReferralTone stateTone(State s) const
    {
        const StateRow* row = find(s);
        return row ? row->tone : ReferralTone::neutral;
    }
    Qv2Pill stateColors(State s, bool isDark) const { return referralToneColors(stateTone(s), isDark); }

    static ReferralUrgencyLevel level(Urgency u)
    {
        switch (u) {
        case Urgency::low: return ReferralUrgencyLevel::low;
        case Urgency::urgent: return ReferralUrgencyLevel::urgent;
        case Urgency::unknown: return ReferralUrgencyLevel::unknown;
        case Urgency::normal: break;
        }
        return ReferralUrgencyLevel::normal;
    }
    // Urgent reads in capitals.
    QString urgencyLabel(const AppLocalizations& l10n, Urgency u, const QString& asSent = {}) const
    {
        switch (level(u)) {
        case ReferralUrgencyLevel::low: return (l10n.*urgencies.low)();
        case ReferralUrgencyLevel::urgent: return (l10n.*urgencies.urgent)().toUpper();
        case ReferralUrgencyLevel::unknown:
            return asSent.trimmed().isEmpty() ? (l10n.*urgencies.unknown)() : asSent.trimmed();
        case ReferralUrgencyLevel::normal: break;
        }
        return (l10n.*urgencies.normal)();
    }
    Qv2Pill urgencyColors(Urgency u, bool isDark) const
    {
        return referralToneColors(referralUrgencyTone(level(u)), isDark);
    }

    ReferralBadgeLabel stateWords(State s, QString asSent = {}) const
    {
        return [this, s, asSent](const AppLocalizations& l10n) { return stateLabel(l10n, s, asSent); };
    }
    ReferralBadgeLabel urgencyWords(Urgency u, QString asSent = {}) const
    {
        return [this, u, asSent](const AppLocalizations& l10n) { return urgencyLabel(l10n, u, asSent); };
    }

private:
    const StateRow* find(State s) const
    {
        for (const StateRow& row : states) {
            if (row.state == s)
                return &row;
        }
        return nullptr;
    }
};

} // namespace orv
