#pragma once
#include "features/patients/domain/entities/patient.h"
#include "features/referrals/presentation/state/referral_state.h"
#include "features/referrals/presentation/widgets/referral_card.h"
#include "features/referral_kit/presentation/entry/referral_kit_tab.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class QLabel;

namespace orv {

class ReferralBloc;
class ReferralComposer;

// The referral tab of the visit workspace: the patient's doctor referrals as
// cards, "New referral" and the composer, and a snackbar for every action's
// outcome. History mode (a past visit) lists only the referrals that shared
// it, read only.
class ReferralTab final : public ReferralTabFrame {
    Q_OBJECT
public:

    ReferralTab(ReferralBloc& bloc, qint64 patientId, std::optional<qint64> currentVisitId, QList<Visit> visits,
                std::optional<qint64> viewedVisitId, bool readOnly, std::optional<int> age,
                std::optional<QString> gender, ReferralCardServices services, QWidget* parent = nullptr);
    ~ReferralTab() override;

    ReferralComposer* composer() const { return composer_; }
    QString emptyTitle() const;
    std::optional<QString> emptyLine() const;
    QString listHeading() const;
    QList<ReferralCard*> cards() const;
    ReferralCard* card(qint64 referralId) const { return cards_.value(referralId); }

    // The patient's visits as the workspace has them now.
    void setVisits(QList<Visit> visits);

protected:
    void changeEvent(QEvent* e) override;

private:
    void onState() override;
    void rebuild() override;
    void buildPage() override;
    void buildList(const ReferralTabState& s, const QList<Referral>& shown);
    void report(const ReferralTabState& s);
    void printSent(const ReferralTabState& s);
    QList<Referral> shownReferrals(const ReferralTabState& s) const;

    QPointer<ReferralBloc> bloc_;
    QList<Visit> visits_;
    std::optional<int> age_;
    std::optional<QString> gender_;
    ReferralCardServices services_;
    // Referrals whose sheet this tab has started printing after a send.
    QSet<qint64> printed_;

    ReferralComposer* composer_ = nullptr;
    ReferralCardShelf<ReferralCard> cards_;
};

} // namespace orv
