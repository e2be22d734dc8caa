#pragma once
#include "features/medical_reports/domain/entities/medical_report.h"
#include "features/medical_reports/presentation/state/medical_report_state.h"
#include "features/medical_reports/presentation/widgets/report_form_parts.h"
#include "features/medical_reports/presentation/widgets/medical_report_scope.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orv {

class AnimatedValue;
class LeaveGuard;
class MedicalReportBloc;
class Qv2Spinner;
class ReportErrorBanner;
class ReportOutlinedButton;
class ReportPrimaryButton;
class ReportSegmented;
class ReportTextField;
class ReportToggleRow;
class TemplateCubit;

struct MedicalReportComposerArgs {
    qint64 patientId = 0;
    // The visit a new report is saved to.
    qint64 visitId = 0;
    std::optional<MedicalReport> existing;
    // For printing only.
    QString patientName;
    std::optional<int> patientAge;
    std::optional<QString> patientGender;
    // An unsigned report is shown, not edited; a signed one can be printed.
    bool readOnly = false;
};

// Opens the composer over the window with the report holder of the scope
// above context; completes when it closes. A click outside closes it, after
// a question while it holds unsaved text.
QCoro::Task<> showMedicalReportComposer(QWidget* context, MedicalReportComposerArgs args);

// The dialog in which one report is described, generated, edited, saved or
// signed, and printed once signed. Every request goes through the report
// holder, and the composer follows only the outcomes of the requests it made.
class MedicalReportComposer final : public QWidget {
    Q_OBJECT
public:
    enum class Phase { configure, draft, share };
    static constexpr int kMaxWidth = 560;

    MedicalReportComposer(MedicalReportBloc& bloc, MedicalReportServices services, MedicalReportComposerArgs args,
                          QWidget* parent = nullptr);
    ~MedicalReportComposer() override;

    Phase phase() const { return phase_; }
    bool busy() const;
    bool generated() const { return generated_; }
    bool pendingSign() const { return pendingSign_; }
    bool printing() const { return printing_; }
    ReportLanguage language() const { return language_; }
    VisitNotesBreadth notesBreadth() const { return notesBreadth_; }
    std::optional<MedicalReport> currentReport() const { return current_; }
    std::optional<QString> publicLink() const { return publicLink_; }
    ReportGenerationOptions options() const;
    std::optional<QString> errorText() const;
    TemplateCubit* templates() const { return templates_.get(); }

    QLabel* heading() const { return heading_; }
    QWidget* closeButton() const { return close_; }
    // Configure phase (made when first shown).
    ReportTextField* promptField() const { return prompt_; }
    QLabel* promptError() const { return promptError_; }
    QWidget* manageButton() const { return manage_; }
    QList<QWidget*> templateChips() const { return chips_; }
    QLabel* noTemplatesText() const { return noTemplates_; }
    QWidget* templateSpinner() const { return chipSpinner_; }
    QList<ReportToggleRow*> toggles() const { return toggles_; }
    ReportSegmented* notesControl() const { return notes_; }
    ReportSegmented* languageControl() const { return languageControl_; }
    ReportPrimaryButton* generateButton() const { return generate_; }
    ReportOutlinedButton* backToDraftButton() const { return backToDraft_; }
    // Draft phase.
    ReportTextField* titleField() const { return title_; }
    ReportTextField* bodyField() const { return body_; }
    QLabel* titleError() const { return titleError_; }
    QLabel* bodyError() const { return bodyError_; }
    ReportOutlinedButton* regenerateButton() const { return regenerate_; }
    ReportOutlinedButton* saveButton() const { return save_; }
    ReportPrimaryButton* signButton() const { return sign_; }
    // The banner of the phase in view.
    ReportErrorBanner* errorBanner() const;
    // Share phase.
    QLabel* shareMessage() const { return shareMessage_; }
    ReportPrimaryButton* printButton() const { return print_; }
    ReportOutlinedButton* doneButton() const { return done_; }

    void generate();
    void persist(bool sign);
    void confirmAndSign();
    void insertTemplateTitle(const QString& title);
    void regenerate() { switchTo(Phase::configure); }
    void backToDraft() { switchTo(Phase::draft); }
    void print();
    void manageTemplates();
    void closeComposer();
    // The close control, a click outside and Escape: at once while nothing
    // typed differs from the stored report (none: empty), else after the
    // user chose to discard it.
    void requestClose();
    bool hasUnsavedText() const;

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* e) override;

private:
    void switchTo(Phase phase);
    void showPhase(Phase phase);
    void onActionState();
    void refresh();
    bool draftValid() const;
    bool owns(const MedicalReportState& s) const;
    // Sends an action; its id is kept when the holder took it.
    void request(MedicalReportEvent event);
    void setLink(const MedicalReport& report);
    void takeFocus();

    QWidget* buildHeader();
    QWidget* buildConfigure();
    QWidget* buildDraft();
    QWidget* buildShare();
    void refreshHeader();
    void refreshConfigure();
    void refreshChips();
    void refreshDraft();
    void refreshShare();

    static QCoro::Task<> signAfterConfirm(QPointer<MedicalReportComposer> self);
    static QCoro::Task<> printReport(QPointer<MedicalReportComposer> self);
    static QCoro::Task<> reloadAfterManage(QPointer<MedicalReportComposer> self);

    QPointer<MedicalReportBloc> bloc_;
    MedicalReportServices services_;
    MedicalReportComposerArgs args_;
    std::shared_ptr<TemplateCubit> templates_;

    Phase phase_ = Phase::configure;
    ReportLanguage language_ = ReportLanguage::en;
    bool patientBackground_ = true;
    VisitNotesBreadth notesBreadth_ = VisitNotesBreadth::recent1;
    bool vitalsHistory_ = false;
    bool activePrescriptions_ = false;
    bool labResults_ = false;
    std::optional<MedicalReport> current_;
    bool generated_ = false;
    bool pendingSign_ = false;
    bool showErrors_ = false;
    std::optional<QString> publicLink_;
    bool printing_ = false;
    bool confirming_ = false;
    LeaveGuard* guard_ = nullptr;
    QSet<quint64> ownIds_;
    ReportActionStatus shownStatus_ = ReportActionStatus::idle;

    QWidget* tile_ = nullptr;
    QLabel* heading_ = nullptr;
    QWidget* close_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* stage_ = nullptr;
    QWidget* views_[3] = {nullptr, nullptr, nullptr};
    AnimatedValue* fade_ = nullptr;
    QPointer<QWidget> leaving_;

    QLabel* templatesLabel_ = nullptr;
    QWidget* manage_ = nullptr;
    QWidget* chipArea_ = nullptr;
    QList<QWidget*> chips_;
    QLabel* noTemplates_ = nullptr;
    QWidget* chipSpinner_ = nullptr;
    QLabel* promptLabel_ = nullptr;
    ReportTextField* prompt_ = nullptr;
    QLabel* promptError_ = nullptr;
    QLabel* includeLabel_ = nullptr;
    QList<ReportToggleRow*> toggles_;
    QLabel* notesLabel_ = nullptr;
    ReportSegmented* notes_ = nullptr;
    QLabel* languageLabel_ = nullptr;
    ReportSegmented* languageControl_ = nullptr;
    ReportErrorBanner* configureBanner_ = nullptr;
    ReportPrimaryButton* generate_ = nullptr;
    ReportOutlinedButton* backToDraft_ = nullptr;

    QLabel* titleLabel_ = nullptr;
    ReportTextField* title_ = nullptr;
    QLabel* titleError_ = nullptr;
    QLabel* bodyLabel_ = nullptr;
    ReportTextField* body_ = nullptr;
    QLabel* bodyError_ = nullptr;
    ReportErrorBanner* draftBanner_ = nullptr;
    QWidget* divider_ = nullptr;
    ReportOutlinedButton* regenerate_ = nullptr;
    ReportOutlinedButton* save_ = nullptr;
    ReportPrimaryButton* sign_ = nullptr;

    QWidget* sentBanner_ = nullptr;
    QLabel* sentText_ = nullptr;
    QLabel* shareMessage_ = nullptr;
    ReportPrimaryButton* print_ = nullptr;
    ReportOutlinedButton* done_ = nullptr;
};

// "Sign this report?": true for "Sign & send", false for "Keep editing",
// none for a click outside.
QCoro::Task<std::optional<bool>> showReportSignConfirm(QWidget* context);

// The confirmation's content.
class ReportSignConfirm final : public ReportQuestionCard {
    Q_OBJECT
public:
    explicit ReportSignConfirm(QWidget* parent = nullptr);
    ReportOutlinedButton* keepEditingButton() const { return keep_; }
    ReportPrimaryButton* signButton() const { return sign_; }

private:
    void refresh() override;
    ReportOutlinedButton* keep_;
    ReportPrimaryButton* sign_;
};

} // namespace orv
