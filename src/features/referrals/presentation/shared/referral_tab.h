#pragma once
#include "features/patients/domain/entities/patient.h"
#include "features/referrals/presentation/bloc/referral_state.h"
#include "features/referrals/presentation/shared/widgets/referral_card.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orv {

class ReferralBloc;
class ReferralComposer;
class VisitDraftReporter;

// The referral tab of the visit workspace: the patient's doctor referrals as
// cards, "New referral" and the composer, and a snackbar for every action's
// outcome. History mode (a past visit) lists only the referrals that shared
// it, read only.
class ReferralTab final : public QWidget {
    Q_OBJECT
public:
    enum class Section { loading, error, content };

    ReferralTab(ReferralBloc& bloc, qint64 patientId, std::optional<qint64> currentVisitId, QList<Visit> visits,
                std::optional<qint64> viewedVisitId, bool readOnly, std::optional<int> age,
                std::optional<QString> gender, ReferralCardServices services, QWidget* parent = nullptr);
    ~ReferralTab() override;

    Section section() const { return section_; }
    ReferralComposer* composer() const { return composer_; }
    QWidget* newReferralButton() const { return newReferral_; }
    QWidget* retryButton() const { return retry_; }
    QWidget* emptyState() const { return empty_; }
    QString emptyTitle() const;
    std::optional<QString> emptyLine() const;
    QWidget* refreshControl() const { return refreshControl_; }
    bool refreshSpinning() const { return refreshSpinning_; }
    QString listHeading() const;
    QList<ReferralCard*> cards() const;
    ReferralCard* card(qint64 referralId) const { return cards_.value(referralId); }

    void openComposer();
    // The patient's visits as the workspace has them now.
    void setVisits(QList<Visit> visits);

protected:
    void changeEvent(QEvent* e) override;

private:
    void onState();
    void rebuild();
    void buildPage();
    void buildList(const ReferralTabState& s, const QList<Referral>& shown);
    void report(const ReferralTabState& s);
    void printSent(const ReferralTabState& s);
    void closeComposer();
    QList<Referral> shownReferrals(const ReferralTabState& s) const;

    QPointer<ReferralBloc> bloc_;
    qint64 patientId_;
    std::optional<qint64> currentVisitId_;
    QList<Visit> visits_;
    std::optional<qint64> viewedVisitId_;
    bool readOnly_;
    std::optional<int> age_;
    std::optional<QString> gender_;
    ReferralCardServices services_;
    bool composing_ = false;
    ReferralActionStatus shownStatus_;
    // Referrals whose sheet this tab has started printing after a send.
    QSet<qint64> printed_;

    Section section_ = Section::loading;
    QScrollArea* scroll_;
    QWidget* page_ = nullptr;
    QVBoxLayout* pageColumn_ = nullptr;
    QWidget* loadingBox_ = nullptr;
    QWidget* errorBox_ = nullptr;
    QWidget* composerGap_ = nullptr;
    QWidget* listBox_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    QStringList listShape_;
    ReferralComposer* composer_ = nullptr;
    // The live tab's part of the referral slot: the doctor the holder keeps
    // chosen while no composer shows it.
    VisitDraftReporter* kept_ = nullptr;
    QWidget* newReferral_ = nullptr;
    QWidget* retry_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyLine_ = nullptr;
    QWidget* refreshControl_ = nullptr;
    bool refreshSpinning_ = false;
    QLabel* heading_ = nullptr;
    QHash<qint64, ReferralCard*> cards_;
    QList<qint64> placed_;
};

} // namespace orv
