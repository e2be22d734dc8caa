#pragma once
#include "core/phone/phone_country.h"
#include "features/patients/domain/entities/patient.h"

#include <QCoroTask>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;

namespace orv {

class CountryDialChip;
class EditPatientBasicInfoCubit;
class LimitedPhoneInputFilter;
class MobileModalSheet;
class ModalGenderPicker;
class ModalActions;
class ModalFormField;
class ModalInlineError;
class ModalShell;

// The "Edit patient" form: name, phone with its country, gender. Messages
// show from the first Save on and follow every edit after it; Save sends
// only what changed, and nothing changed closes it.
class EditPatientBasicInfoForm : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        qint64 patientId = 0;
        QString fullName;
        QString phone;
        std::optional<QString> gender;
        bool dark = false;
        std::function<void(PatientProfile)> onSaved;
        std::function<void()> onCancel;
    };

    EditPatientBasicInfoForm(EditPatientBasicInfoCubit& cubit, Inputs inputs, QWidget* parent = nullptr);

    void submit();
    bool saving() const;
    const PhoneCountry& country() const { return country_; }
    void setCountry(PhoneCountry country);
    const QMap<QString, QString>& errors() const { return errors_; }

    // Parts, for tests.
    QLineEdit* nameInput() const { return name_; }
    QLineEdit* phoneInput() const { return phone_; }
    CountryDialChip* countryChip() const { return chip_; }
    ModalGenderPicker* genderPicker() const { return gender_; }
    ModalFormField* nameField() const { return nameBox_; }
    ModalFormField* phoneField() const { return phoneBox_; }
    // The service's refusal, or null.
    ModalInlineError* failureBox() const { return failure_; }
    ModalActions* actions() const { return actions_; }

private:
    void onFieldChanged();
    void pickCountry();
    void computeErrors();
    void showErrors();
    void follow();
    void applyCountry();

    EditPatientBasicInfoCubit* cubit_;
    Inputs inputs_;
    QString origName_;
    QString origPhoneE164_;
    std::optional<QString> origGender_;
    PhoneCountry country_;
    QString chosenGender_;
    QMap<QString, QString> errors_;
    bool showErrors_ = false;
    bool savedOnce_ = false;

    QLineEdit* name_;
    QLineEdit* phone_;
    LimitedPhoneInputFilter* filter_;
    CountryDialChip* chip_;
    ModalGenderPicker* gender_;
    ModalFormField* nameBox_;
    ModalFormField* phoneBox_;
    QWidget* failureSlot_;
    ModalInlineError* failure_ = nullptr;
    ModalActions* actions_;
};

// The form in its frame: a bottom sheet titled "Edit patient" below 600
// wide, else the kit's dialog at most 440 wide. It refuses to close while
// saving.
class EditPatientBasicInfoModal : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 440;

    EditPatientBasicInfoModal(std::shared_ptr<EditPatientBasicInfoCubit> cubit, EditPatientBasicInfoForm::Inputs inputs,
                              bool sheet, std::function<void()> close, QWidget* parent = nullptr);
    ~EditPatientBasicInfoModal() override;

    EditPatientBasicInfoForm* form() const { return form_; }
    bool isSheet() const { return sheet_ != nullptr; }
    ModalShell* shell() const { return shell_; }
    void cancel();
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<EditPatientBasicInfoCubit> cubit_;
    std::function<void()> close_;
    EditPatientBasicInfoForm* form_;
    MobileModalSheet* sheet_ = nullptr;
    ModalShell* shell_ = nullptr;
};

// Opens the form for a patient over the window with its own new state
// holder; completes when it closes. onSaved runs once, after the modal has
// closed, then the toast names the patient as the service returned it.
QCoro::Task<> showEditPatientBasicInfoModal(QWidget* context, std::shared_ptr<EditPatientBasicInfoCubit> cubit,
                                            QString fullName, std::optional<QString> gender,
                                            std::function<void(PatientProfile)> onSaved, qint64 patientId,
                                            QString phone);

} // namespace orv
