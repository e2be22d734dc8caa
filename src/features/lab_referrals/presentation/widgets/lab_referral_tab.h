#pragma once
#include "features/lab_referrals/domain/entities/lab_referral.h"
#include "features/lab_referrals/presentation/state/lab_referral_state.h"
#include "features/patients/domain/entities/patient.h"
#include "features/referral_kit/presentation/entry/referral_kit_tab.h"

#include "core/attachments/attachment_viewer_deps.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace orv {

class Clock;
class LabComposer;
class LabReferralBloc;
class LabReferralCard;
class LabTestSearchCubit;

// One patient's lab state holders, made when first read by the factories
// the workspace's page factory hands down, and closed with the scope. The
// workspace keeps one per patient under key().
class LabReferralScope final : public QObject {
    Q_OBJECT
public:
    struct Factories {
        std::function<std::shared_ptr<LabReferralBloc>()> bloc;
        std::function<std::shared_ptr<LabTestSearchCubit>()> search;
    };
    // What the cards reach outside through.
    struct Services {
        AttachmentViewerDeps viewer;
        const Clock* clock = nullptr;
        // Keeps what the pointers above point at alive with the scope.
        std::shared_ptr<const void> keepAlive;
    };

    LabReferralScope(qint64 patientId, std::optional<int> patientAge, std::optional<QString> patientGender,
                     Factories factories, Services services, QObject* parent = nullptr);
    ~LabReferralScope() override;

    static QString keyFor(qint64 patientId) { return QStringLiteral("lab-scope-") + QString::number(patientId); }
    QString key() const { return keyFor(patientId_); }
    qint64 patientId() const { return patientId_; }
    // Made on the first call, which starts the load.
    LabReferralBloc& bloc();
    LabTestSearchCubit& search();
    const Services& services() const { return services_; }

    // The scope of the nearest scope host at or above the widget.
    static LabReferralScope* of(const QWidget* widget);

private:
    qint64 patientId_;
    std::optional<int> patientAge_;
    std::optional<QString> patientGender_;
    Factories factories_;
    Services services_;
    std::shared_ptr<LabReferralBloc> bloc_;
    std::shared_ptr<LabTestSearchCubit> search_;
};

// Holds one patient's scope for the widgets below it: the child fills it.
class LabReferralScopeHost final : public QWidget {
    Q_OBJECT
public:
    LabReferralScopeHost(LabReferralScope* scope, QWidget* child, QWidget* parent = nullptr);
    LabReferralScope* scope() const { return scope_; }

private:
    LabReferralScope* scope_;
};

// A group of the list: the current visit, a known visit, or the rest.
struct LabVisitGroup {
    std::optional<Visit> visit;
    bool isCurrent = false;
    QList<LabReferral> referrals;
};

// The current visit's referrals first, then known visits newest first, then
// the others (no visit, or one unknown here) by creation, newest first.
QList<LabVisitGroup> buildLabVisitGroups(const QList<LabReferral>& referrals, const QList<Visit>& visits,
                                         std::optional<qint64> currentVisitId);
QString labVisitGroupLabel(const LabVisitGroup& group, const QLocale& locale);

// The Lab tab: the patient's referrals grouped by visit, the composer and
// the button that opens it. History mode lists one past visit, read only.
class LabReferralTab final : public ReferralTabFrame {
    Q_OBJECT
public:

    LabReferralTab(LabReferralScope& scope, qint64 patientId, std::optional<qint64> currentVisitId, QList<Visit> visits,
                   std::optional<qint64> historyVisitId, bool readOnly, QWidget* parent = nullptr);
    ~LabReferralTab() override;

    LabComposer* composer() const { return composer_; }
    QString listHeading() const;
    QStringList groupHeaders() const;
    // The cards in their places, group by group.
    QList<LabReferralCard*> cards() const;
    LabReferralCard* card(qint64 referralId) const { return cards_.value(referralId); }
    // Opacity of each group's entrance, in order.
    QList<double> groupOpacities() const;

    // The patient's visits as the workspace has them now.
    void setVisits(QList<Visit> visits);

protected:
    void changeEvent(QEvent* e) override;

private:
    void onState() override;
    void rebuild() override;
    void buildPage() override;
    void buildList(const LabReferralState& s, const QList<LabReferral>& shown);
    // One visit's group of cards, with its header unless in history mode.
    QWidget* buildGroup(const LabReferralState& s, const LabVisitGroup& g, bool header, const Clock& clock);
    void feedback(const LabReferralState& s);
    QList<LabReferral> shownReferrals(const LabReferralState& s) const;
    void reportKept(const LabReferralState& s);

    LabReferralScope* scope_;
    QPointer<LabReferralBloc> bloc_;
    QList<Visit> visits_;

    QWidget* newReferralGap_ = nullptr;
    LabComposer* composer_ = nullptr;
    QList<QLabel*> headers_;
    QList<QWidget*> groups_;
    ReferralCardShelf<LabReferralCard> cards_;
    // Positions of groups that have had their entrance.
    int enteredGroups_ = 0;
};

} // namespace orv
