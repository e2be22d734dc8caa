#pragma once
#include "features/queue/domain/entities/visit_patient_seed.h"
#include "features/active_visit/presentation/entry/active_visit_state.h"

#include "core/attachments/attachment_viewer_deps.h"
#include "core/contact/contact_call_modal.h"
#include "core/contact/help_support_sheet.h"
#include "core/router/route.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace orv {

class ActiveVisitBloc;
class AnalyticsService;
class AttachmentsPanel;
class DocumentPicker;
class LeaveGuard;
class AppRouter;
class Clock;
class ClinicPreferencesService;
class CloseVisitUseCase;
class PatientColumn;
class PreviousVisitsReferenceSheet;
class UrlLauncher;
struct CompleteQueueEntryUseCase;
class PrescriptionBloc;
class ServiceLocator;
class VisitDraftRegistry;
class VisitNotesBloc;
class VisitNotesScope;
class VisitTabHosts;
class VisitsTableCubit;
class WorkspaceColumn;

// The page's arguments as its two routes give them.
struct ActiveVisitPageArgs {
    std::optional<qint64> queueEntryId;
    qint64 patientId = 0;
    bool openedFromPatientVisits = false;
    std::optional<VisitPatientSeed> seed;
};

// "active-visit": the entry id from the path and the required seed (the
// patient id is the seed's); "patient-visits": the patient id from the path,
// the seed when one was passed. None for anything else.
std::optional<ActiveVisitPageArgs> activeVisitPageArgs(const RouteState& route);

// What the page's end-visit flow and its back request use.
struct ActiveVisitPageServices {
    std::shared_ptr<CloseVisitUseCase> closeVisit;
    std::shared_ptr<CompleteQueueEntryUseCase> completeEntry;
    std::shared_ptr<Clock> clock;
    // Closes the page with a result (none: without one).
    std::function<void(std::optional<bool>)> close;
    // The hosts of the workspace tabs; none: every tab stands in.
    std::shared_ptr<const VisitTabHosts> tabHosts;
    // Makes the notes holder of the page's notes scope; none: no scope.
    std::function<std::shared_ptr<VisitNotesBloc>()> notesBloc;
    // The visit list's collapse; none: it starts expanded and is not stored.
    std::shared_ptr<ClinicPreferencesService> preferences;
    // The patient's contact modal (the launcher kept alive with the page).
    std::shared_ptr<UrlLauncher> launcher;
    ContactCallDeps contact;
    // The top bar's help button; none: the bar has only its end space.
    std::optional<HelpSupportDeps> help;
    std::shared_ptr<TimerSource> timers;
    // Makes the holder of the previous-visits table; none: no sheet.
    std::function<std::shared_ptr<VisitsTableCubit>()> visitsTable;
    std::shared_ptr<AnalyticsService> analytics;
    // The attachments panel: the open-file dialog and how files are opened
    // (pictures through the image cache); without a picker nothing can be added.
    std::shared_ptr<DocumentPicker> picker;
    AttachmentViewerDeps viewer;
};

// The full-screen page of one patient: a loading outline, the failed view,
// or the loaded layout of top bar and columns. It owns the page's draft
// registry, guards back requests while drafts exist and keeps the visit and
// prescription holders linked both ways.
class ActiveVisitWindowsPage : public QWidget {
    Q_OBJECT
public:
    ActiveVisitWindowsPage(ActiveVisitPageArgs args, std::shared_ptr<ActiveVisitBloc> bloc,
                           std::shared_ptr<PrescriptionBloc> prescriptions, ActiveVisitPageServices services, bool dark,
                           QWidget* parent = nullptr);
    ~ActiveVisitWindowsPage() override;

    const ActiveVisitPageArgs& args() const { return args_; }
    ActiveVisitBloc& bloc() const { return *bloc_; }
    PrescriptionBloc& prescriptions() const { return *prescriptions_; }
    VisitDraftRegistry* drafts() const { return drafts_; }
    // "skeleton", "failed" or "loaded".
    QString view() const { return view_; }
    QWidget* currentView() const { return current_; }
    // The loaded layout's workspace column; none in the other views.
    WorkspaceColumn* workspace() const;
    PatientColumn* patientColumn() const;
    // The loaded layout's previous-visits sheet; none without it.
    PreviousVisitsReferenceSheet* previousVisitsSheet() const;
    // The previous-visits table, made and loaded for the page's patient when
    // the sheet first asks for it; none when the page has no maker for it.
    VisitsTableCubit* visitsTable();

    // The system back: at once without drafts, else after the unsaved-work dialog.
    void requestBack();
    // The top bar's back of the loaded page.
    QCoro::Task<> leave(bool hasOpenVisit);
    // The actions column's End visit; offered (enabled) only where
    // mayEndVisit holds.
    QCoro::Task<> endVisit();
    static bool mayEndVisit(const ActiveVisitLoaded& page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closeHolders();
    void onState();
    void showView(QWidget* view, const QString& name);
    QWidget* skeleton();
    QWidget* failedView(const ActiveVisitLoadFailed& failed);
    QWidget* loadedLayout(const ActiveVisitLoaded& page);
    // The parts of the loaded layout that follow each state; the workspace keeps its bodies.
    void updateLoaded(const ActiveVisitLoaded& page);
    QWidget* topBar(const ActiveVisitLoaded& page, QWidget* parent);
    QWidget* actionsColumn(const ActiveVisitLoaded& page);
    QWidget* attachmentsArea(const ActiveVisitLoaded& page, QWidget* parent);
    QCoro::Task<> guardedBack();

    ActiveVisitPageArgs args_;
    std::shared_ptr<ActiveVisitBloc> bloc_;
    std::shared_ptr<PrescriptionBloc> prescriptions_;
    ActiveVisitPageServices services_;
    bool dark_;
    VisitDraftRegistry* drafts_;
    LeaveGuard* leaveGuard_;
    QStackedLayout* stack_;
    QWidget* current_ = nullptr;
    QString view_;
    QPointer<WorkspaceColumn> workspace_;
    QPointer<PatientColumn> patientColumn_;
    QPointer<VisitNotesScope> notesScope_;
    QPointer<PreviousVisitsReferenceSheet> sheet_;
    std::shared_ptr<VisitsTableCubit> visitsTable_;
    QPointer<QWidget> topBar_;
    QPointer<QWidget> actions_;
    // Kept across the column's rebuilds, so its cards keep their state.
    QPointer<QScrollArea> attachmentsArea_;
    QPointer<AttachmentsPanel> attachments_;
    QVBoxLayout* loadedColumn_ = nullptr;
    QHBoxLayout* loadedRow_ = nullptr;
    qint64 loadedPatient_ = 0;
    // Link 1: the selection last sent to the prescription holder.
    std::optional<std::optional<qint64>> sentSelection_;
    // Link 2: the last action status seen.
    int lastActionStatus_ = 0;
};

} // namespace orv
