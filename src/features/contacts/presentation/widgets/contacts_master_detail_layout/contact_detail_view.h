#pragma once
#include "features/contacts/domain/entities/contact.h"
#include "features/contacts/presentation/widgets/contacts_master_detail_layout/contact_visuals.h"

#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;

namespace orv {

class ContactIconButton;
class UrlLauncher;

// The number in local form and the UI's digits, left to right; a copy icon
// fades in while the pointer is over the row; then the WhatsApp button.
// Clicking the number or the icon copies the local form in Latin digits.
class ContactPhoneField : public QWidget {
    Q_OBJECT
public:
    ContactPhoneField(QString phone, UrlLauncher& launcher, QWidget* parent = nullptr);

    QLabel* numberLabel() const { return number_; }
    QWidget* copyButton() const { return copy_; }
    QWidget* whatsAppButton() const { return whatsApp_; }
    void copy();
    void openWhatsApp();

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* e) override;

private:
    void refresh();
    void fadeCopy(bool in);

    QString phone_;
    UrlLauncher* launcher_;
    QLabel* label_;
    QLabel* number_;
    ContactIconButton* copy_;
    QWidget* whatsApp_;
    QGraphicsOpacityEffect* copyOpacity_;
    QPropertyAnimation* copyFade_;
};

// The detail of one contact: avatar, name (selectable), source badge; edit
// and delete for clinic contacts only; then specialty, phone and notes.
class ContactDetailView : public QWidget {
    Q_OBJECT
public:
    ContactDetailView(Contact contact, UrlLauncher& launcher, std::function<void()> onEdit,
                      std::function<void()> onDelete, QWidget* parent = nullptr);

    const Contact& contact() const { return contact_; }
    QWidget* editButton() const { return edit_; }
    QWidget* deleteButton() const { return delete_; }
    QLabel* badge() const { return badge_; }
    ContactPhoneField* phoneField() const { return phone_; }
    // The labels of the rows under the divider, in order.
    QStringList fieldLabels() const;

protected:
    void changeEvent(QEvent* e) override;

private:
    void refresh();

    Contact contact_;
    QLabel* name_;
    QLabel* badge_;
    QWidget* edit_ = nullptr;
    QWidget* delete_ = nullptr;
    QWidget* divider_;
    QLabel* specialtyLabel_ = nullptr;
    QLabel* specialtyValue_ = nullptr;
    QLabel* notesLabel_ = nullptr;
    QLabel* notesValue_ = nullptr;
    QList<QLabel*> tiles_;
    ContactPhoneField* phone_;
};

// The detail side's prompt when no contact is shown.
class ContactsSelectPrompt : public QWidget {
    Q_OBJECT
public:
    explicit ContactsSelectPrompt(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* e) override;

private:
    void refresh();
    QLabel* tile_;
    QLabel* text_;
};

} // namespace orv
