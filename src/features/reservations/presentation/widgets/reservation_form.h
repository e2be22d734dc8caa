#pragma once
#include "features/reservations/domain/entities/reservation.h"

#include "core/error/failure.h"
#include "core/forms/date_input_field.h"
#include "core/phone/phone_country.h"
#include "core/services/clinic_preferences_service.h"
#include "core/widgets/modal_kit/modal_shell.h"

#include <QDate>
#include <QMap>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace orv {

class AnimatedValue;
class Clock;
class CountryDialChip;
class LimitedPhoneInputFilter;
class ModalGenderPicker;
class ModalActions;
class ModalFormField;
class ModalInlineError;
class ReservationBloc;
class ResponsiveModal;

// The doctor of a new booking: the chosen doctor's name, or the muted
// placeholder; a click opens a menu of the clinic's doctors.
class ReservationDoctorDropdown : public QWidget {
    Q_OBJECT
public:
    ReservationDoctorDropdown(QList<ClinicDoctor> doctors, bool dark, std::function<void(qint64)> onChosen,
                              QWidget* parent = nullptr);
    void setChosen(std::optional<qint64> id);
    void setHasError(bool hasError);
    // The name shown, or the placeholder while no listed doctor is chosen.
    QString shownText() const;
    bool showsPlaceholder() const;
    const QList<ClinicDoctor>& doctors() const { return doctors_; }
    // Runs the menu's choice of the doctor at this index.
    void choose(int index);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void openMenu();

    QList<ClinicDoctor> doctors_;
    bool dark_;
    std::function<void(qint64)> onChosen_;
    std::optional<qint64> chosen_;
    bool hasError_ = false;
};

// The day of a new booking: the date in the language's digits beside a
// calendar icon, or the muted hint; a click opens the calendar from today to
// 365 days on, starting at the day shown.
class ReservationDateField : public QWidget {
    Q_OBJECT
public:
    ReservationDateField(QString date, QDate today, bool dark, std::function<void(const QString&)> onPicked,
                         QWidget* parent = nullptr);
    void setHasError(bool hasError);
    void setDatePicker(DatePicker picker) { picker_ = std::move(picker); }
    QString shownText() const;
    bool showsPlaceholder() const { return date_.isEmpty(); }
    QDate firstDate() const { return today_; }
    QDate lastDate() const { return today_.addDays(365); }
    void pick();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    QString date_;
    QDate today_;
    bool dark_;
    std::function<void(const QString&)> onPicked_;
    DatePicker picker_;
    bool hasError_ = false;
};

// The band along the bottom of the fields that tells more lie below; its
// button scrolls on.
class ReservationScrollHintArrow : public QWidget {
    Q_OBJECT
public:
    ReservationScrollHintArrow(bool dark, std::function<void()> onTap, QWidget* parent = nullptr);
    void setShown(bool shown);
    bool shown() const { return shown_; }
    double opacity() const;
    QWidget* button() const { return button_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    bool dark_;
    bool shown_ = false;
    QWidget* button_;
    AnimatedValue* fade_;
};

// The form's fields in a vertical scroll area of their natural height (the
// card limits it), with the hint arrow while more than 8 px remain below.
class ReservationScrollableFields : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kHintThreshold = 8;

    ReservationScrollableFields(QWidget* fields, bool dark, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    ReservationScrollHintArrow* hint() const { return hint_; }
    bool hintShown() const { return hintShown_; }
    // Scrolls on by 80 % of the visible height.
    void scrollMore();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recompute();
    void recomputeLater();
    void placeHint();

    ReservationScrollHintArrow* hint_;
    AnimatedValue* scroll_;
    bool hintShown_ = false;
};

// The booking form: create mode without a reservation, edit mode with one.
// It validates, sends the holder its request and finishes on the holder's
// busy flag falling back.
class ReservationCreateForm : public QWidget {
    Q_OBJECT
public:
    using OnSuccess = std::function<void(const QString& fullName, const std::optional<Reservation>& created)>;

    // Create mode reads "today" from the clock it is handed; edit mode reads
    // neither the clock nor the preferences.
    ReservationCreateForm(ReservationBloc* bloc, bool dark, QString date, std::optional<Reservation> reservation,
                          const ClinicPreferencesService* preferences, const Clock* clock, OnSuccess onSuccess,
                          std::function<void()> onCancel, std::function<void()> onNothingToDo = {},
                          QWidget* parent = nullptr);

    bool isEdit() const { return reservation_.has_value(); }
    bool busy() const { return busy_; }
    std::optional<Failure> failure() const { return failure_; }
    const QMap<QString, QString>& fieldErrors() const { return errors_; }
    std::optional<qint64> effectiveDoctorId() const;
    const QString& date() const { return date_; }
    const PhoneCountry& country() const { return country_; }
    const QString& gender() const { return gender_; }

    QLineEdit* nameField() const { return name_; }
    QLineEdit* phoneField() const { return phone_; }
    QPlainTextEdit* notesField() const { return notes_; }
    CountryDialChip* countryChip() const { return chip_; }
    // Null while the doctor field is not offered.
    ReservationDoctorDropdown* doctorDropdown() const;
    ModalGenderPicker* genderPicker() const { return genderPicker_; }
    ReservationDateField* dateField() const { return dateField_; }
    ModalActions* actions() const { return actions_; }
    ModalInlineError* inlineError() const { return inlineError_; }
    ReservationScrollableFields* scrollableFields() const { return scroll_; }
    QWidget* body() const { return body_; }

    void submit();
    // A country from the picker: the digits stay, hint and limit follow it.
    void selectCountry(const PhoneCountry& country);

    // The doctor chosen at start: the only one, else the last booked, else
    // the user's own, each only when listed.
    static std::optional<qint64> preselectDoctor(const QList<ClinicDoctor>& doctors, std::optional<qint64> lastSelected,
                                                 std::optional<qint64> own);
    // A stored number's national digits after a leading 0 ("+964…" or "964…").
    static QString localFromE164(const QString& text);

private:
    void loadDoctors(const ClinicPreferencesService* preferences);
    QMap<QString, QString> computeErrors() const;
    void showErrors();
    void onFieldChanged();
    void submitEdit(const QString& phoneE164);
    void pickCountry();
    void resetFieldsExceptDate();
    void follow();
    void setBusy(bool busy);
    void setFailure(std::optional<Failure> failure);
    void applyPhoneCountry();

    QPointer<ReservationBloc> bloc_;
    bool dark_;
    std::optional<Reservation> reservation_;
    OnSuccess onSuccess_;
    std::function<void()> onCancel_;
    std::function<void()> onNothingToDo_;

    QString date_;
    PhoneCountry country_;
    QString gender_;
    QMap<QString, QString> errors_;
    bool errorsShown_ = false;
    std::optional<QString> pendingName_;
    QList<ClinicDoctor> doctors_;
    std::optional<qint64> chosenDoctor_;
    bool doctorsLoaded_ = false;

    bool busy_ = false;
    bool lastLoadedBusy_ = false;
    std::optional<Failure> failure_;

    QWidget* body_;
    ModalFormField* doctorBox_ = nullptr;
    ReservationDoctorDropdown* doctor_ = nullptr;
    ModalFormField* nameBox_;
    QLineEdit* name_;
    ModalFormField* phoneBox_;
    QLineEdit* phone_;
    LimitedPhoneInputFilter* phoneFilter_;
    CountryDialChip* chip_;
    ModalGenderPicker* genderPicker_;
    ModalFormField* dateBox_ = nullptr;
    ReservationDateField* dateField_ = nullptr;
    QPlainTextEdit* notes_;
    ReservationScrollableFields* scroll_;
    QWidget* errorSlot_;
    ModalInlineError* inlineError_ = nullptr;
    ModalActions* actions_;
};

// The shell both booking modals share: 480 wide at most, 85 % of the window
// high, the form scrolling its own fields; Escape (the back action) is
// refused while the form is busy, the close button and backdrop are not.
class ReservationFormModal : public ModalShell {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 480;
    static constexpr double kMaxHeightShare = 0.85;

    ReservationCreateForm* form() const { return form_; }

protected:
    ReservationFormModal(QString title, bool dark, std::function<void()> onClose, QWidget* parent);
    void setForm(ReservationCreateForm* form);
    int maxCardHeight() const override { return int(height() * kMaxHeightShare); }
    void keyPressEvent(QKeyEvent* e) override;

private:
    ReservationCreateForm* form_ = nullptr;
};

// "New reservation" for the given day.
class CreateReservationModal : public ReservationFormModal {
    Q_OBJECT
public:
    using OnCreated = std::function<void(const QString& fullName, const Reservation& created)>;
    CreateReservationModal(ReservationBloc* bloc, const ClinicPreferencesService* preferences, const Clock* clock,
                           bool dark, QString date,
                           std::function<void()> onClose, OnCreated onCreated, QWidget* parent = nullptr);
};

// "Edit reservation" of a pending booking.
class EditReservationModal : public ReservationFormModal {
    Q_OBJECT
public:
    EditReservationModal(ReservationBloc* bloc, bool dark, Reservation reservation, std::function<void()> onClose,
                         std::function<void(const QString& fullName)> onSaved, QWidget* parent = nullptr);
};

// Open the modals over the context's window under the page's holder. Each
// closes itself before running the created or saved action.
ResponsiveModal* showCreateReservationModal(QWidget* context, ReservationBloc* bloc,
                                            const ClinicPreferencesService* preferences, const Clock* clock, bool dark,
                                            const QString& date,
                                            CreateReservationModal::OnCreated onCreated);
ResponsiveModal* showEditReservationModal(QWidget* context, ReservationBloc* bloc, bool dark,
                                          const Reservation& reservation,
                                          std::function<void(const QString& fullName)> onSaved);

} // namespace orv
