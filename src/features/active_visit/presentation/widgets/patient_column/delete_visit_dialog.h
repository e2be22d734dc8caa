#pragma once
#include "features/active_visit/presentation/entry/active_visit_state.h"
#include "features/active_visit/presentation/widgets/visit_dialog_card.h"

#include <QCoroTask>

class QLabel;

namespace orv {

class ActiveVisitBloc;
class Qv2RowButton;

// Asks before a visit is deleted, naming it by its title or date; locked
// while the deletion runs, open with the reason when it fails.
class DeleteVisitDialog : public VisitDialogCard {
    Q_OBJECT
public:
    DeleteVisitDialog(ActiveVisitBloc& bloc, Visit visit, QWidget* parent = nullptr);

    QLabel* visitName() const { return name_; }
    QLabel* errorBox() const { return error_; }
    Qv2RowButton* cancelButton() const { return cancel_; }
    VisitDangerButton* confirmButton() const { return confirm_; }
    bool isDeleting() const;

    // The error text for a failed deletion.
    static QString failureText(const std::optional<Failure>& failure, const QLocale& locale);

private:
    void confirm();
    void onState();
    void refresh();

    ActiveVisitBloc* bloc_;
    Visit visit_;
    QLabel* name_;
    QLabel* error_;
    Qv2RowButton* cancel_;
    VisitDangerButton* confirm_;
    bool submitting_ = false;
    bool showError_ = false;
    bool lastDeleting_ = false;
};

// The visit's trimmed title, or its creation day ("yMMMd") without one.
QString visitDisplayName(const Visit& visit, const QLocale& locale);

// Opens the dialog over the page; "Visit deleted" once the visit is gone.
QCoro::Task<> showDeleteVisitDialog(QWidget* context, ActiveVisitBloc& bloc, Visit visit);

} // namespace orv
