#pragma once
#include "core/contact/contact_call_modal.h"
#include "core/contact/help_support_sheet.h"
#include "core/services/clinic_capabilities.h"

#include <QCoroTask>
#include <QFuture>
#include <QPointer>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orv {

class Clock;
class EditPatientBasicInfoCubit;
class PageBody;
class PatientCardList;
class PatientRowCard;
class PatientSkeletonCard;
class PatientsBloc;
class PatientsSearchBar;
class PatientsSearchBody;
class PatientsSearchModeScope;
class Qv2ErrorState;
class Qv2RefreshButton;
class Qv2Spinner;
class ScopedTimer;
class TimerSource;
struct PatientProfile;

struct PatientsPageDeps {
    // Makes the page's holder; called once, when the page is built.
    std::function<std::shared_ptr<PatientsBloc>()> bloc;
    // Read once; until it answers no row offers the patient file.
    std::function<ClinicCapabilities()> capabilities;
    // A new holder for each opening of the edit form.
    std::function<std::shared_ptr<EditPatientBasicInfoCubit>()> editCubit;
    // Opens a location above the shell; the future holds what it hands back.
    std::function<QFuture<std::any>(const QString& location)> push;
    HelpSupportDeps help;
    ContactCallDeps contact;
    std::shared_ptr<const Clock> clock;
    TimerSource* timers = nullptr;
};

// The Patients tab: the title bar with the count, help and Refresh; the
// search bar; and the list by the holder's state (placeholders, the error
// view, the empty view, or the rows with their footer), paged as it nears
// its end and refreshed by scrolling on past its top. In search mode the
// title bar and the list give way to the search results.
class PatientsTabPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSkeletonCount = 6;
    static constexpr int kPageWithin = 200;
    static constexpr int kPullSpinMs = 600;

    enum class Body { none, skeletons, error, empty, rows };

    PatientsTabPage(bool dark, PatientsPageDeps deps, QWidget* parent = nullptr);
    ~PatientsTabPage() override;

    // A theme change: everything is drawn again, the holder and the list stay.
    void setDark(bool dark);
    bool dark() const { return dark_; }

    PatientsBloc& bloc() const { return *bloc_; }
    bool canReadProfile() const { return canReadProfile_; }
    Body body() const { return bodyKind_; }

    // Parts, for tests.
    QWidget* topBar() const { return topBar_; }
    QLabel* countLabel() const { return count_; }
    Qv2RefreshButton* refreshButton() const { return refresh_; }
    Qv2Spinner* pullSpinner() const { return pullSpinner_; }
    PatientsSearchBar* searchBar() const { return searchBar_; }
    PatientsSearchBody* searchBody() const { return searchBody_; }
    PatientsSearchModeScope* scope() const { return scope_; }
    // The list's scroll area, or null while no list shows.
    QScrollArea* listScroll() const { return bodyKind_ == Body::rows ? scroll_ : nullptr; }
    QList<PatientRowCard*> rows() const;
    QList<PatientSkeletonCard*> skeletons() const;
    Qv2ErrorState* errorState() const;
    // The footer's spinner or its Retry, null unless shown.
    QWidget* footerSpinner() const;
    QWidget* footerRetry() const;

    // Scrolling on past the top of the list: a refresh, with the spinner.
    void pullToRefresh();

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTopBar();
    void onState();
    void onSearchMode(bool on);
    void refreshTopBar();
    void refreshCount();
    void refreshBody(bool force);
    void clearBody();
    void buildRowsBody();
    // The placeholder cards while the first page loads.
    QWidget* skeletonBody();
    void refreshFooter();
    void onScroll();
    void makePullable(QWidget* area);
    PatientRowCard* buildRow(const PatientProfile& profile, QWidget* parent);
    QCoro::Task<> openPatientFile(qint64 patientId, QPointer<PatientRowCard> card);

    bool dark_;
    PatientsPageDeps deps_;
    std::shared_ptr<PatientsBloc> bloc_;
    bool canReadProfile_ = false;
    double pulled_ = 0;
    std::unique_ptr<ScopedTimer> pullTimer_;

    PatientsSearchModeScope* scope_ = nullptr;
    QWidget* topBar_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* count_ = nullptr;
    QWidget* help_ = nullptr;
    Qv2Spinner* pullSpinner_ = nullptr;
    Qv2RefreshButton* refresh_ = nullptr;
    QWidget* gap_ = nullptr;
    PatientsSearchBar* searchBar_ = nullptr;
    PageBody* listHost_ = nullptr;
    PatientsSearchBody* searchBody_ = nullptr;
    Body bodyKind_ = Body::none;
    QWidget* body_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    PatientCardList* cards_ = nullptr;
    QWidget* footer_ = nullptr;
    int footerKind_ = 0;
};

} // namespace orv
