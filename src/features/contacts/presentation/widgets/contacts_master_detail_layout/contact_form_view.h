#pragma once
#include "features/contacts/domain/entities/contact.h"

#include "core/phone/phone_country.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace orv {

class ContactButton;
class ContactsBloc;
class CountryDialChip;
class LimitedPhoneInputFilter;

// The start values of the form for a contact: its country and national
// number when the stored number splits, else Iraq and the number in local
// form; everything empty when adding.
struct ContactFormStart {
    PhoneCountry country;
    QString phone;
};
ContactFormStart contactFormStart(const std::optional<Contact>& contact);

// What a Save sends: the number in international form, else the phone text
// trimmed; the other texts trimmed.
struct ContactFormValues {
    QString name;
    QString phone;
    QString specialty;
    QString notes;
};
// The messages of the four fields by key ("name", "phone"); empty when valid.
QHash<QString, QString> validateContactForm(const QLocale& locale, const QString& name, const QString& phone,
                                            const PhoneCountry& country);
ContactFormValues contactFormValues(const QString& name, const QString& phone, const PhoneCountry& country,
                                    const QString& specialty, const QString& notes);

// Adds a contact, or edits one, in the detail side. Messages show only after
// Save was pressed; both buttons are inactive while a change is saved.
class ContactFormView : public QWidget {
    Q_OBJECT
public:
    ContactFormView(ContactsBloc& bloc, std::optional<Contact> contact, std::function<void()> onCancel,
                    QWidget* parent = nullptr);

    bool isEdit() const { return contact_.has_value(); }
    QLineEdit* nameField() const { return name_; }
    QLineEdit* phoneField() const { return phone_; }
    QLineEdit* specialtyField() const { return specialty_; }
    QPlainTextEdit* notesField() const { return notes_; }
    ContactButton* saveButton() const { return save_; }
    ContactButton* cancelButton() const { return cancel_; }
    const PhoneCountry& country() const { return country_; }
    // The shown message of a field ("name", "phone"), empty when none.
    QString errorOf(const QString& field) const { return errors_.value(field); }

    void submit();
    // What the country picker answered; none leaves everything as it is.
    void selectCountry(const std::optional<PhoneCountry>& country);

protected:
    void changeEvent(QEvent* e) override;

private:
    void pickCountry();
    void validate();
    void refresh();
    void onBlocState();

    ContactsBloc* bloc_;
    std::optional<Contact> contact_;
    std::function<void()> onCancel_;
    PhoneCountry country_;
    bool attempted_ = false;
    QHash<QString, QString> errors_;

    QLabel* title_;
    QLabel* nameLabel_;
    QLineEdit* name_;
    QLabel* nameError_;
    QLabel* phoneLabel_;
    QWidget* phoneBox_;
    CountryDialChip* chip_;
    QLineEdit* phone_;
    LimitedPhoneInputFilter* phoneFilter_;
    QLabel* phoneError_;
    QLabel* specialtyLabel_;
    QLineEdit* specialty_;
    QLabel* notesLabel_;
    QPlainTextEdit* notes_;
    ContactButton* cancel_;
    ContactButton* save_;
};

} // namespace orv
