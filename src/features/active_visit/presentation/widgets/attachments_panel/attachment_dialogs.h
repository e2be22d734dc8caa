#pragma once
#include "features/active_visit/presentation/widgets/visit_dialog_card.h"

#include <QCoroTask>

namespace orv {

class Qv2RowButton;

// "Delete attachment?" naming the file; answers true for "Delete".
class DeleteAttachmentConfirmDialog : public VisitDialogCard {
    Q_OBJECT
public:
    DeleteAttachmentConfirmDialog(const QString& fileName, QWidget* parent = nullptr);
    Qv2RowButton* cancelButton() const { return cancel_; }
    VisitDangerButton* deleteButton() const { return delete_; }

private:
    Qv2RowButton* cancel_;
    VisitDangerButton* delete_;
};

// Told when files are to be added while no visit is open.
class NoVisitAttachmentDialog : public VisitDialogCard {
    Q_OBJECT
public:
    explicit NoVisitAttachmentDialog(QWidget* parent = nullptr);
    Qv2RowButton* closeButton() const { return close_; }

    // Opens it over the page and completes when it closes.
    static QCoro::Task<> show(QWidget* context);

private:
    Qv2RowButton* close_;
};

// True only when the user chose "Delete"; the barrier or Escape count as Cancel.
QCoro::Task<bool> confirmAttachmentDeletion(QWidget* context, QString fileName);

} // namespace orv
