#pragma once
#include "features/patients/presentation/entry/patient_attachment_upload_cubit.h"
#include "features/queue/presentation/state/queue_v2_event.h"
#include "features/queue/presentation/state/queue_v2_state.h"
#include "features/queue/presentation/pages/queue_visit_door.h"
#include "features/queue/presentation/widgets/queue_card_v2.h"

#include "core/contact/contact_call_modal.h"
#include "core/contact/help_support_sheet.h"
#include "core/error/failure.h"
#include "core/widgets/app_snackbar.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace orv {

class ClinicalAttentionProvider;
class ClinicPreferencesService;
class Clock;
class DocumentPicker;
class EditPatientBasicInfoCubit;
class PatientAttachmentUploadCubit;
class PatientAttachmentUploadScope;
class QueuePageBodyV2;
class QueueSearchFieldV2;
class QueueV2Bloc;
class Qv2Hover;
class Qv2RefreshButton;
class SearchPatientsUseCase;
class AppLocalizations;

using QueuePatientFlow = std::function<QCoro::Task<>(QWidget* context, std::optional<qint64> patientId)>;

struct QueuePageDeps {
    // Each made once, when the page is built.
    std::function<std::shared_ptr<QueueV2Bloc>()> bloc;
    std::function<std::shared_ptr<PatientAttachmentUploadCubit>()> uploads;
    std::shared_ptr<ClinicPreferencesService> preferences;
    std::shared_ptr<SearchPatientsUseCase> search;
    // A new holder per opening of the edit form.
    std::function<std::shared_ptr<EditPatientBasicInfoCubit>()> editPatient;
    std::shared_ptr<DocumentPicker> picker;
    HelpSupportDeps help;
    ContactCallDeps contact;
    QueueEndVisitDeps endVisit;
    QueueNavigation navigation;
    std::shared_ptr<const Clock> clock;
    TimerSource* timers = nullptr;
    // The clinical flows; the record sheets by default.
    QueuePatientFlow promptCheckIn;
    QueuePatientFlow checkInSheet;
    QueuePatientFlow recordSheet;
};

// The Queue tab: the top bar (title and count, patient search, help,
// refresh, add) over the body of the page's holder state, and every action
// a card offers turned into a dialog, a flow or an event.
class QueueWindowsPageV2 : public QWidget {
    Q_OBJECT
public:
    QueueWindowsPageV2(bool dark, QueuePageDeps deps, QWidget* parent = nullptr);
    ~QueueWindowsPageV2() override;

    void setDark(bool dark);
    bool dark() const { return dark_; }

    QueueV2Bloc& bloc() const { return *bloc_; }
    PatientAttachmentUploadCubit& uploads() const { return *uploads_; }
    ClinicalAttentionProvider* attention() const { return attention_; }
    QueuePageBodyV2* body() const { return body_; }
    QueueSearchFieldV2* searchField() const { return search_; }
    QLabel* titleLabel() const { return title_; }
    // Null while the state is not loaded.
    QLabel* countLabel() const;
    // Shown while the live channel reconnects.
    QLabel* reconnectingLabel() const;
    Qv2RefreshButton* refreshButton() const { return refresh_; }
    QWidget* helpButton() const { return help_; }
    Qv2Hover* addButton() const { return add_; }

    void handleAction(QueueCardActionV2 action, const QueueEntry& entry);
    // "Add patient" and the search's create: the walk-in dialog, empty.
    void showNewPatientModal();
    // A found patient: the walk-in dialog filled with them.
    void handleResultTap(const Patient& patient);
    void showPaymentModal(const QueueEntry& entry, qint64 defaultFee);
    void showArriveRetryDialog(const QueueArriveRetry& retry);

    // The upload toast's variant and text of a finished batch.
    static std::pair<AppSnackbarVariant, QString> uploadResultMessage(int ok, int failed, const AppLocalizations& l10n,
                                                       const QLocale& locale);

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void buildTopBar();
    void onState();
    void onUploads();
    void refresh();
    void refreshTopBar();
    void refreshBody();
    QueueCardContext contextFor(const QueueEntry& entry) const;
    void send(const QueueV2Event& event);
    void clearSearch();
    void showModalCall(const QueueEntry& entry);
    void showRemoveModal(const QueueEntry& entry);
    void showRefundModal(const QueueEntry& entry);
    void showArriveExistingModal(const QueueEntry& entry);
    void showWalkInChooser(const QueueEntry& entry, const QList<Patient>& candidates, bool lookupFailed);
    void openWalkInModal(std::optional<Patient> seed);
    void showEditPatientBasicInfo(const QueueEntry& entry);
    QCoro::Task<> pickAndUploadDocuments(QueueEntry entry);
    QCoro::Task<> arriveAndPrompt(QueueEntry entry);
    QCoro::Task<> checkInContinuation(QueueEntry entry);
    QCoro::Task<> promptAfterArrival(std::optional<qint64> patientId);
    bool stillShown() const;
    void scheduleMinuteTick();

    bool dark_;
    QueuePageDeps deps_;
    std::shared_ptr<QueueV2Bloc> bloc_;
    std::shared_ptr<PatientAttachmentUploadCubit> uploads_;
    PatientAttachmentUploadScope* uploadScope_ = nullptr;
    ClinicalAttentionProvider* attention_ = nullptr;
    // The theme and language the top bar was last styled for.
    QString topBarLook_;
    bool wasForbidden_ = false;
    bool wasLoaded_ = false;
    std::optional<Failure> lastActionError_;
    std::optional<PatientUploadResult> lastUpload_;
    std::unique_ptr<ScopedTimer> minuteTick_;

    QWidget* topBar_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* reconnecting_ = nullptr;
    QueueSearchFieldV2* search_ = nullptr;
    QWidget* help_ = nullptr;
    Qv2RefreshButton* refresh_ = nullptr;
    QWidget* divider_ = nullptr;
    Qv2Hover* add_ = nullptr;
    QueuePageBodyV2* body_ = nullptr;
};

} // namespace orv
