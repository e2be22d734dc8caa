#pragma once
#include "features/medical_reports/domain/entities/medical_report.h"
#include "features/medical_reports/presentation/state/template_state.h"
#include "features/medical_reports/presentation/widgets/report_form_parts.h"

#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace orv {

class Qv2RowButton;
class Qv2Spinner;
class TemplateCubit;

// Creates a template, or edits `existing`, on the page's cubit. Completes
// when the dialog closes; a click outside closes it and the request runs on.
QCoro::Task<> showTemplateEditDialog(QWidget* context, TemplateCubit& cubit,
                                     std::optional<MedicalReportTemplate> existing = std::nullopt);
// Has the service turn a pasted report into a template.
QCoro::Task<> showTemplateFromSampleDialog(QWidget* context, TemplateCubit& cubit);
// True to delete, false for Cancel, none when closed by a click outside.
QCoro::Task<std::optional<bool>> showTemplateDeleteConfirm(QWidget* context);

// A one-line or multi-line input with a red border while its error is set.
class TemplateDialogField : public QWidget {
    Q_OBJECT
public:
    TemplateDialogField(bool multiLine, QWidget* parent = nullptr);
    QString text() const;
    void setText(const QString& text);
    void setHint(const QString& hint);
    void setError(bool error);
    bool hasError() const { return error_; }
    void setEditable(bool editable);
    QWidget* input() const;

Q_SIGNALS:
    void textChanged();

protected:
    void changeEvent(QEvent* e) override;

private:
    void restyle();
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* lines_ = nullptr;
    bool error_ = false;
};

// What the two form dialogs share: the cubit they follow, the banner of
// their own failures, the buttons and closing on their own success.
class TemplateFormDialog : public QWidget {
    Q_OBJECT
public:
    TemplateCubit* cubit() const { return cubit_; }
    bool busy() const;
    bool showsErrors() const { return showErrors_; }
    QLabel* banner() const { return banner_; }
    Qv2RowButton* cancelButton() const { return cancel_; }
    Qv2RowButton* submitButton() const { return submit_; }

protected:
    TemplateFormDialog(TemplateCubit& cubit, QWidget* parent);
    // Whether an outcome of this op belongs to the dialog.
    virtual bool ownsOp(TemplateOp op) const = 0;
    virtual QString successMessage(TemplateOp op) const = 0;
    virtual void refresh() = 0;
    void refreshCommon(const QString& submitLabel);
    void buildButtons(QLayout* into);
    void changeEvent(QEvent* e) override;

    bool showErrors_ = false;
    QLabel* heading_;
    QLabel* banner_;
    Qv2RowButton* cancel_ = nullptr;
    Qv2RowButton* submit_ = nullptr;

private:
    void onState();
    virtual void submit() = 0;
    QPointer<TemplateCubit> cubit_;
    TemplateActionStatus shownStatus_;
};

class TemplateEditDialog final : public TemplateFormDialog {
    Q_OBJECT
public:
    TemplateEditDialog(TemplateCubit& cubit, std::optional<MedicalReportTemplate> existing, QWidget* parent = nullptr);
    TemplateDialogField* titleField() const { return title_; }
    TemplateDialogField* bodyField() const { return body_; }
    QLabel* titleError() const { return titleError_; }
    QLabel* bodyError() const { return bodyError_; }
    void save();

private:
    bool ownsOp(TemplateOp op) const override { return op == this->op(); }
    QString successMessage(TemplateOp op) const override;
    void refresh() override;
    void submit() override { save(); }
    TemplateOp op() const { return existing_ ? TemplateOp::update : TemplateOp::create; }

    std::optional<MedicalReportTemplate> existing_;
    QLabel* titleLabel_;
    TemplateDialogField* title_;
    QLabel* titleError_;
    QLabel* bodyLabel_;
    TemplateDialogField* body_;
    QLabel* bodyError_;
};

class TemplateFromSampleDialog final : public TemplateFormDialog {
    Q_OBJECT
public:
    explicit TemplateFromSampleDialog(TemplateCubit& cubit, QWidget* parent = nullptr);
    TemplateDialogField* sampleField() const { return sample_; }
    QLabel* sampleError() const { return sampleError_; }
    QWidget* progress() const { return progress_; }
    void submitSample();

private:
    bool ownsOp(TemplateOp op) const override { return op == TemplateOp::fromSample; }
    QString successMessage(TemplateOp op) const override;
    void refresh() override;
    void submit() override { submitSample(); }

    QLabel* explanation_;
    QLabel* label_;
    TemplateDialogField* sample_;
    QLabel* sampleError_;
    QWidget* progress_;
    QLabel* progressText_;
};

// Filled with the red pill's foreground, a white bold label; always active.
class TemplateDangerButton final : public Qv2Hover {
    Q_OBJECT
public:
    TemplateDangerButton(std::function<void()> onTap, QWidget* parent = nullptr);
    void setLabel(QString label);
    QString label() const { return label_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString label_;
};

class TemplateDeleteConfirm final : public ReportQuestionCard {
    Q_OBJECT
public:
    explicit TemplateDeleteConfirm(QWidget* parent = nullptr);
    Qv2RowButton* cancelButton() const { return cancel_; }
    TemplateDangerButton* deleteButton() const { return delete_; }

private:
    void refresh() override;
    Qv2RowButton* cancel_;
    TemplateDangerButton* delete_;
};

} // namespace orv
