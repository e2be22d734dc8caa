#pragma once
#include "features/active_visit/presentation/entry/active_visit_state.h"
#include "features/active_visit/presentation/widgets/visit_dialog_card.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class QLabel;
class QLineEdit;

namespace orv {

class ActiveVisitBloc;
class Qv2RowButton;

// Renames one visit: up to 200 characters, Enter saves; locked while its
// save runs, kept open with the typed text when the save fails.
class VisitTitleDialog : public VisitDialogCard {
    Q_OBJECT
public:
    VisitTitleDialog(ActiveVisitBloc& bloc, qint64 visitId, const QString& initialTitle, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    Qv2RowButton* saveButton() const { return save_; }
    Qv2RowButton* cancelButton() const { return cancel_; }
    QLabel* errorBox() const { return error_; }
    bool isSaving() const;

    static constexpr int kMaxLength = 200;

private:
    void submit();
    void onState();
    void refresh();

    ActiveVisitBloc* bloc_;
    qint64 visitId_;
    QLineEdit* field_;
    QLabel* error_;
    Qv2RowButton* cancel_;
    Qv2RowButton* save_;
    bool submitting_ = false;
    bool showError_ = false;
    VisitTitleStatus lastStatus_ = VisitTitleStatus::idle;
    bool lastLoaded_ = false;
};

// Opens the rename dialog over the page; completes when it closes.
QCoro::Task<> showVisitTitleDialog(QWidget* context, ActiveVisitBloc& bloc, QString title, qint64 visitId);

// Shows the title notices of the page's holder, one at a time: "title not
// changed" before "title not updated"; closing one clears both.
class VisitTitleNoticeListener : public QObject {
    Q_OBJECT
public:
    VisitTitleNoticeListener(ActiveVisitBloc& bloc, QWidget* context);

    bool isShowing() const { return showing_; }

private:
    void onState();
    QCoro::Task<> show(std::optional<qint64> restoreFailedVisit, QString title);

    ActiveVisitBloc* bloc_;
    QPointer<QWidget> context_;
    bool showing_ = false;
    bool lastLoaded_ = false;
    std::optional<qint64> lastLocked_;
    std::optional<qint64> lastRestoreFailed_;
};

} // namespace orv
