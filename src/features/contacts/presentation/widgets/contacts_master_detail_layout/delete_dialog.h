#pragma once
#include "features/contacts/domain/entities/contact.h"

#include <QWidget>

class QLabel;

namespace orv {

class ContactButton;
class ContactsBloc;
class ResponsiveModal;

// "Delete Contact": asks before a contact is removed. Closes itself when a
// change succeeds; a failed delete leaves it open, its buttons active again.
class ContactDeleteDialog : public QWidget {
    Q_OBJECT
public:
    ContactDeleteDialog(ContactsBloc& bloc, Contact contact, QWidget* parent = nullptr);

    // Opens the dialog over the window of context, as a modal that a tap
    // outside also dismisses.
    static ResponsiveModal* open(QWidget* context, ContactsBloc& bloc, const Contact& contact);

    ContactButton* cancelButton() const { return cancel_; }
    ContactButton* deleteButton() const { return delete_; }
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* e) override;

private:
    void refresh();
    void onBlocState();
    void close();

    ContactsBloc* bloc_;
    Contact contact_;
    QLabel* tile_;
    QLabel* title_;
    QLabel* message_;
    ContactButton* cancel_;
    ContactButton* delete_;
};

} // namespace orv
