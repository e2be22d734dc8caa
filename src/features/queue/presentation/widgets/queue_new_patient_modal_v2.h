#pragma once
#include "features/patients/domain/entities/patient.h"
#include "features/queue/presentation/state/queue_v2_state.h"

#include "core/booking/queue_entry.h"
#include "core/phone/phone_country.h"
#include "core/services/clinic_preferences_service.h"
#include "core/widgets/modal_kit/modal_shell.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
#include <QMenu>

namespace orv {

class CountryDialChip;
class LimitedPhoneInputFilter;
class ModalGenderPicker;
class ModalActions;
class ModalFormField;
class ModalInlineError;
class QueueV2Bloc;

// The doctor a walk-in is booked with: the chosen name or a placeholder; a
// tap opens the list of the clinic's doctors under it.
class QueueDoctorDropdownV2 : public Qv2HoverBox {
    Q_OBJECT
public:
    QueueDoctorDropdownV2(std::optional<qint64> selected, QList<ClinicDoctor> doctors, bool dark,
                          std::function<void(qint64)> onSelected, QWidget* parent = nullptr);
    void setSelected(std::optional<qint64> id);
    void setError(bool error);
    // What the box shows: the doctor's name, or the placeholder.
    QString shownText() const;
    // The open list, or null.
    QMenu* menu() const { return menu_; }
    void openMenu();

private:
    std::optional<qint64> selected_;
    QList<ClinicDoctor> doctors_;
    bool dark_;
    bool error_ = false;
    std::function<void(qint64)> onSelected_;
    QPointer<QMenu> menu_;
};

// What a walk-in's modal is opened with for a patient found by the search.
struct NewPatientSeed {
    qint64 patientId = 0;
    QString name;
    QString phone;
    QString gender;
};

// "Create new patient": books a walk-in for today with a doctor, name, phone
// and gender, and hands the outcome to the page: the check-in retry, the
// chooser of patients sharing the phone, the created entry, or a close.
class NewPatientModalV2 : public ModalShell {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onClose;
        std::function<void(const QueueEntry&)> onCreated;
        std::function<void(const QueueEntry&, const QList<Patient>&, bool lookupFailed)> onDisambiguation;
        std::function<void(const QueueArriveRetry&)> onArriveRetry;
    };

    NewPatientModalV2(QueueV2Bloc* bloc, std::shared_ptr<ClinicPreferencesService> preferences, bool isDark,
                      Callbacks callbacks, std::optional<NewPatientSeed> seed = std::nullopt, QWidget* parent = nullptr);

    static constexpr int kMaxWidth = 460;

    // The validation messages by key ("doctor", "name", "phone", "gender").
    QHash<QString, QString> computeErrors() const;
    void submit();

    bool showsDoctorSelector() const;
    std::optional<qint64> effectiveDoctorId() const;
    const PhoneCountry& country() const { return country_; }
    void setCountry(const PhoneCountry& country);
    bool creating() const { return creating_; }

    QueueDoctorDropdownV2* doctorDropdown() const { return doctor_; }
    QLineEdit* nameField() const { return name_; }
    QLineEdit* phoneField() const { return phone_; }
    CountryDialChip* countryChip() const { return chip_; }
    ModalGenderPicker* genderPicker() const { return picker_; }
    ModalActions* actions() const { return actions_; }
    ModalInlineError* inlineError() const { return inlineError_; }
    // The shown message of a key, or none.
    std::optional<QString> shownError(const QString& key) const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void loadDoctors();
    void onFieldChanged();
    void showErrors(const QHash<QString, QString>& errors);
    void pickCountry();
    void close();
    void follow();
    void placeChip();
    QString phoneHint() const;

    QPointer<QueueV2Bloc> bloc_;
    std::shared_ptr<ClinicPreferencesService> preferences_;
    bool dark_;
    Callbacks callbacks_;
    std::optional<qint64> patientId_;
    PhoneCountry country_;
    QString gender_;
    QHash<QString, QString> errors_;
    bool submitted_ = false;
    QList<ClinicDoctor> doctors_;
    std::optional<qint64> selectedDoctorId_;
    bool doctorsLoaded_ = false;
    bool creating_ = false;
    // The previous loaded state's creating flag.
    bool lastLoadedCreating_ = false;
    bool ended_ = false;

    QWidget* body_ = nullptr;
    ModalFormField* doctorField_ = nullptr;
    QueueDoctorDropdownV2* doctor_ = nullptr;
    ModalFormField* nameField_ = nullptr;
    QLineEdit* name_ = nullptr;
    ModalFormField* phoneField_ = nullptr;
    QLineEdit* phone_ = nullptr;
    CountryDialChip* chip_ = nullptr;
    LimitedPhoneInputFilter* phoneFilter_ = nullptr;
    ModalFormField* genderField_ = nullptr;
    ModalGenderPicker* picker_ = nullptr;
    QWidget* errorSlot_ = nullptr;
    ModalInlineError* inlineError_ = nullptr;
    ModalActions* actions_ = nullptr;
};

} // namespace orv
