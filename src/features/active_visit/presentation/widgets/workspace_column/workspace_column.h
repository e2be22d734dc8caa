#pragma once
#include "features/active_visit/presentation/entry/active_visit_state.h"
#include "features/active_visit/presentation/entry/visit_tab_hosts.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

class QVBoxLayout;

namespace orv {

class HistoryBanner;
class PhysicianRequiredBanner;
class WorkspaceNotice;
class WorkspaceTabBar;

// The tabs the capabilities let the user read, in tab order; Clinical always.
QList<VisitTab> permittedVisitTabs(const ClinicCapabilities& capabilities);

// The centre column of the visit page: the tab bar, the banner of a past
// visit and the hosted bodies inside the per-patient scopes. Every live body
// once shown stays mounted (hidden when another tab, a past visit or the
// locked notice is in front), so no tab switch loses unsaved work.
class WorkspaceColumn : public QWidget {
    Q_OBJECT
public:
    WorkspaceColumn(const ActiveVisitLoaded& page, const VisitTabHosts* hosts, PrescriptionBloc* prescriptions,
                    std::function<void(VisitTab)> onTab, bool dark, QWidget* parent = nullptr);

    // Follows a new page state of the same patient.
    void setPage(const ActiveVisitLoaded& page);

    QList<VisitTab> tabs() const { return tabs_; }
    VisitTab shownTab() const { return shown_; }
    bool isLocked() const { return locked_; }
    bool isHistoryMode() const { return history_; }

    WorkspaceTabBar* tabBar() const { return tabBar_; }
    HistoryBanner* banner() const { return banner_; }
    WorkspaceNotice* lockedPlaceholder() const { return locked_ ? lockedNotice_ : nullptr; }
    // A mounted live body (inside its physician banner wrapper, if any); none when not made.
    QWidget* liveBody(VisitTab tab) const;
    // The physician banner above a live send-only body; none when not blocked.
    PhysicianRequiredBanner* physicianBanner(VisitTab tab) const;
    // Whether the live bodies are painted (not behind history or the locked notice).
    bool liveShown() const;
    // The body of the past visit; none outside history mode.
    QWidget* historyBody() const { return historyBody_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    struct Live {
        QWidget* layer = nullptr; // the wrapper shown and hidden
        QWidget* body = nullptr;
        PhysicianRequiredBanner* banner = nullptr;
    };

    const VisitTabHost& hostOf(VisitTab tab) const;
    VisitTabBodyArgs liveArgs(VisitTab tab) const;
    VisitTabBodyArgs historyArgs(VisitTab tab) const;
    QList<Visit> liveReferralVisits() const;
    void mountLive(VisitTab tab);
    void refreshHistory();
    void followNotes();
    void updateLive();

    const VisitTabHosts* hosts_;
    PrescriptionBloc* prescriptions_;
    std::function<void(VisitTab)> onTab_;
    bool dark_;
    VisitTabHost standIn_;
    ActiveVisitLoaded page_;

    QList<VisitTab> tabs_;
    VisitTab shown_ = VisitTab::clinical;
    bool locked_ = false;
    bool history_ = false;

    QVBoxLayout* innerColumn_ = nullptr;
    WorkspaceTabBar* tabBar_ = nullptr;
    HistoryBanner* banner_ = nullptr;
    QWidget* bodyArea_ = nullptr;
    QWidget* liveLayer_ = nullptr;
    QWidget* historyLayer_ = nullptr;
    WorkspaceNotice* lockedNotice_ = nullptr;
    std::set<VisitTab> visited_{VisitTab::prescription};
    std::map<VisitTab, Live> live_;
    QWidget* historyBody_ = nullptr;
    std::optional<std::pair<VisitTab, qint64>> historyKey_;
    QPointer<QObject> notesFollowed_;
};

} // namespace orv
