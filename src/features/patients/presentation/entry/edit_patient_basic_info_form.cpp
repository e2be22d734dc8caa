/*
 * Builds the form that edits a patient's name, phone and gender, and the modal that frames it. The
 * form keeps the starting values, checks the fields in submit() and hands only the differences to
 * the cubit. Each state change of the cubit comes back through follow(), which locks the inputs,
 * shows a failure or reports the saved profile. The modal holds a share of the cubit, refuses to
 * cancel while a save runs and closes the cubit when it is destroyed.
 * showEditPatientBasicInfoModal() joins these parts and waits for the modal's result.
 */
#include "features/patients/presentation/entry/edit_patient_basic_info_form.h"

#include "features/patients/presentation/entry/edit_patient_basic_info_cubit.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/phone/country_dial_chip.h"
#include "core/phone/country_picker_sheet.h"
#include "core/phone/phone_input_filter.h"
#include "core/phone/phone_numbers.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/util/iraqi_phone.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/leave_guard.h"
#include "core/widgets/modal_kit/modal_actions.h"
#include "core/widgets/modal_kit/modal_shell.h"
#include "core/widgets/navigator.h"
#include "core/widgets/qv2_widgets/language_follow.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QCoroFuture>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

namespace orv {

namespace {

// Constructors pass their parent, which may be null; the default locale serves then.
const AppLocalizations& editPatientBasicInfoFormTexts(const QWidget* w) { return AppLocalizations::of(w ? w->locale() : QLocale()); }

const QString kName = QStringLiteral("name");
const QString kPhone = QStringLiteral("phone");

bool isIraq(const PhoneCountry& c) { return c.regionCode == QLatin1String("IQ"); }

// Iraq, and any country without an example number, gets the translated hint; the others show their
// own example.
QString phoneHint(const AppLocalizations& l10n, const PhoneCountry& country)
{
    if (!isIraq(country)) {
        if (const auto example = phoneCountryExample(country))
            return *example;
    }
    return l10n.editPatientPhoneHint();
}

// Any stored value but these two counts as none, so the picker starts without a choice and
// submit() sends no gender unless the user picks one.
std::optional<QString> knownGender(const std::optional<QString>& gender)
{
    if (gender && (*gender == QLatin1String("male") || *gender == QLatin1String("female")))
        return gender;
    return std::nullopt;
}

} // namespace

// Fills the inputs, wires them and ends with applyCountry() and showErrors(), which need filter_,
// chip_ and both field boxes to exist. The cubit is kept as a plain pointer, so whoever creates
// the form must keep the cubit alive; the modal does so with its shared pointer.
EditPatientBasicInfoForm::EditPatientBasicInfoForm(EditPatientBasicInfoCubit& cubit, Inputs inputs, QWidget* parent)
    : QWidget(parent), cubit_(&cubit), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("EditPatientBasicInfoForm"));
    // Trimmed because submit() compares it with trimmed text: a stored name with a trailing space,
    // left alone, is then no change.
    origName_ = inputs_.fullName.trimmed();
    origPhoneE164_ = inputs_.phone.trimmed();
    origGender_ = knownGender(inputs_.gender);
    // A phone that cannot be split falls back to the default country, and its text goes through
    // iraqiPhoneToLocal() with the spaces taken out.
    const auto seeded = splitPhoneE164(inputs_.phone);
    country_ = seeded ? seeded->first : kDefaultPhoneCountry();
    chosenGender_ = origGender_.value_or(QString());

    const bool dark = inputs_.dark;
    const auto& l = editPatientBasicInfoFormTexts(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("editPatientName"));
    name_->setText(inputs_.fullName);
    // textEdited fires for typing but not for setText(), so text set by code does not count as an
    // edit.
    connect(name_, &QLineEdit::textEdited, this, [this] { onFieldChanged(); });
    nameBox_ = new ModalFormField(l.editPatientNameLabel(), name_, dark, std::nullopt, this);
    column->addWidget(nameBox_);

    phone_ = new QLineEdit(this);
    phone_->setObjectName(QStringLiteral("editPatientPhone"));
    filter_ = preparePhoneInput(phone_, country_);
    phone_->setText(seeded ? seeded->second : iraqiPhoneToLocal(inputs_.phone).remove(u' '));
    chip_ = new CountryDialChip(country_, [this] {
        if (!saving())
            pickCountry();
    }, phone_);
    filter_->setOnOtherCountry([this](const PhoneCountry& country) { setCountry(country); });
    connect(phone_, &QLineEdit::textEdited, this, [this] { onFieldChanged(); });
    phoneBox_ = new ModalFormField(l.editPatientPhoneLabel(), phone_, dark, std::nullopt, this);
    column->addWidget(phoneBox_);

    // The callback uses gender_, which is assigned only when the picker's constructor has
    // returned, so it serves later choices and must not run during construction.
    gender_ = new ModalGenderPicker(chosenGender_, dark, [this](const QString& value) {
        chosenGender_ = value;
        gender_->setValue(value);
        onFieldChanged();
    }, this);
    auto* genderBox = new ModalFormField(l.editPatientGenderLabel(), gender_, dark, std::nullopt, this);
    column->addWidget(genderBox);

    failureSlot_ = new QWidget(this);
    auto* failureColumn = new QVBoxLayout(failureSlot_);
    failureColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(failureSlot_);
    failureSlot_->hide();

    column->addSpacing(6);
    actions_ = new ModalActions(l.editPatientCancel(), l.editPatientSave(), [this] {
        if (inputs_.onCancel)
            inputs_.onCancel();
    }, [this] { submit(); }, false, false, dark, this);
    column->addWidget(actions_);

    applyCountry();
    showErrors();
    connect(cubit_, &StateHolderBase::stateChanged, this, [this] { follow(); });
    reapplyOnLanguageChange(this, [this, genderBox] {
        const auto& l = editPatientBasicInfoFormTexts(this);
        nameBox_->setLabel(l.editPatientNameLabel());
        phoneBox_->setLabel(l.editPatientPhoneLabel());
        genderBox->setLabel(l.editPatientGenderLabel());
        actions_->setLabels(l.editPatientCancel(), l.editPatientSave());
        // errors_ holds finished, translated messages, so a change of language has to compute them
        // again. follow() below rebuilds the failure box for the same reason.
        if (showErrors_)
            computeErrors();
        showErrors();
        follow();
    });
}

bool EditPatientBasicInfoForm::saving() const { return cubit_->state().status == EditBasicInfoStatus::saving; }

void EditPatientBasicInfoForm::setCountry(PhoneCountry country)
{
    country_ = std::move(country);
    applyCountry();
    // The same digits can be valid in one country and not in another, so a new country counts as
    // an edit.
    onFieldChanged();
}

void EditPatientBasicInfoForm::applyCountry()
{
    filter_->setCountry(country_);
    placeDialChip(phone_, chip_, country_);
}

void EditPatientBasicInfoForm::pickCountry()
{
    QPointer<EditPatientBasicInfoForm> self(this);
    // The coroutine outlives this call while the lambda object does not, so everything it needs
    // comes in as parameters, which are copied into its frame; captures would dangle after the
    // first suspension.
    auto run = [](QPointer<EditPatientBasicInfoForm> self, PhoneCountry current) -> QCoro::Task<> {
        auto picker = showCountryPickerSheet(self.data(), current);
        const auto chosen = co_await std::move(picker);
        // The form may be destroyed while the picker is open, and the picker may end without a
        // choice; in both cases the country stays as it was.
        if (self && chosen)
            self->setCountry(*chosen);
    };
    auto task = run(self, country_);
    (void)task;
}

void EditPatientBasicInfoForm::onFieldChanged()
{
    cubit_->clearError();
    if (showErrors_) {
        computeErrors();
        showErrors();
    }
}

void EditPatientBasicInfoForm::computeErrors()
{
    errors_.clear();
    const auto& l = editPatientBasicInfoFormTexts(this);
    // Length counts after trimming: one letter between spaces has length 1 and fails, 2 and 60
    // pass, 61 fails. Both fields are checked whether or not the user touched them.
    const qsizetype length = name_->text().trimmed().size();
    if (length < 2 || length > 60)
        errors_.insert(kName, l.editPatientNameInvalid());
    if (!isValidPhoneNumber(phone_->text(), country_))
        errors_.insert(kPhone, phoneInvalidMessage(l, country_));
}

void EditPatientBasicInfoForm::showErrors()
{
    const auto& l = editPatientBasicInfoFormTexts(this);
    const auto errorOf = [this](const QString& key) -> std::optional<QString> {
        if (!errors_.contains(key))
            return std::nullopt;
        return errors_.value(key);
    };
    nameBox_->setError(errorOf(kName));
    phoneBox_->setError(errorOf(kPhone));
    modalInputDecoration(name_, inputs_.dark, l.editPatientNameHint(), errors_.contains(kName));
    modalInputDecoration(phone_, inputs_.dark, phoneHint(l, country_), errors_.contains(kPhone));
}

// Checks first and compares afterwards, so nothing reaches the cubit while a message stands. The
// early return keeps a second Save from starting another request during the first.
void EditPatientBasicInfoForm::submit()
{
    if (saving())
        return;
    computeErrors();
    showErrors_ = true;
    showErrors();
    if (!errors_.isEmpty())
        return;
    std::optional<QString> name;
    if (const QString trimmed = name_->text().trimmed(); trimmed != origName_)
        name = trimmed;
    // The rebuilt E.164 number is compared, not the typed text, so only a different number counts
    // as a change.
    std::optional<QString> phone = buildPhoneE164(phone_->text(), country_);
    if (phone && *phone == origPhoneE164_)
        phone.reset();
    std::optional<QString> gender;
    // An empty choice means none was made. It cannot erase a stored gender, because an unset field
    // tells the cubit to leave the value alone.
    if (!chosenGender_.isEmpty() && chosenGender_ != origGender_)
        gender = chosenGender_;
    if (!name && !phone && !gender) {
        if (inputs_.onCancel)
            inputs_.onCancel();
        return;
    }
    // A QCoro task starts at once and goes on after its Task object is dropped; the outcome
    // arrives through follow().
    auto run = cubit_->submit(std::move(name), std::move(gender), inputs_.patientId, std::move(phone));
    (void)run;
}

// Brings the form in line with the cubit's state. It also runs on a language change with the state
// unchanged, so each step has to bear repeating.
void EditPatientBasicInfoForm::follow()
{
    const auto& state = cubit_->state();
    const bool busy = state.status == EditBasicInfoStatus::saving;
    actions_->setBusy(busy);
    // The attribute stops the mouse for the inputs and their children, such as the dial chip
    // inside the phone field; read-only below stops typing.
    for (QWidget* input : {static_cast<QWidget*>(name_), static_cast<QWidget*>(phone_), static_cast<QWidget*>(gender_)})
        input->setAttribute(Qt::WA_TransparentForMouseEvents, busy);
    name_->setReadOnly(busy);
    phone_->setReadOnly(busy);

    // The box is built anew each time, so an old message never stays beside a new state and its
    // text follows the current language.
    delete failure_;
    failure_ = nullptr;
    if (state.status == EditBasicInfoStatus::error && state.failure) {
        failure_ = new ModalInlineError(FailureResolver::toMessage(*state.failure, editPatientBasicInfoFormTexts(this)), inputs_.dark,
                                        failureSlot_);
        failureSlot_->layout()->addWidget(failure_);
        failureSlot_->show();
    } else {
        failureSlot_->hide();
    }
    // The state stays at success, and follow() can run again in it; savedOnce_ lets onSaved run a
    // single time. The flag is set before the call, and nothing is touched after it, because the
    // callback closes the modal.
    if (state.status == EditBasicInfoStatus::success && state.updated && !savedOnce_) {
        savedOnce_ = true;
        if (inputs_.onSaved)
            inputs_.onSaved(*state.updated);
    }
}

// ---- EditPatientBasicInfoModal

EditPatientBasicInfoModal::EditPatientBasicInfoModal(std::shared_ptr<EditPatientBasicInfoCubit> cubit,
                                                     EditPatientBasicInfoForm::Inputs inputs, bool sheet,
                                                     std::function<void()> close, QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)), close_(std::move(close))
{
    setObjectName(QStringLiteral("EditPatientBasicInfoModal"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Replaces any onCancel given by the caller, so the Cancel button and a Save without changes
    // both pass the check in cancel().
    inputs.onCancel = [this] { cancel(); };
    // Read before inputs is moved into the form.
    const bool dark = inputs.dark;
    const QString title = editPatientBasicInfoFormTexts(parent).editPatientTitle();
    form_ = new EditPatientBasicInfoForm(*cubit_, std::move(inputs), this);
    LeaveGuard::forTextFields(this, {form_->nameInput(), form_->phoneInput()}, [this] { return form_->saving(); });
    if (sheet) {
        auto* body = new QWidget(this);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(20, 0, 20, 20);
        column->addWidget(form_);
        sheet_ = new MobileModalSheet(title, body, [this] { cancel(); }, true, true, this);
        layout->addWidget(sheet_);
    } else {
        shell_ = new ModalShell(title, form_, dark, [this] { cancel(); }, kMaxWidth, std::nullopt, true, this);
        layout->addWidget(shell_);
        setFocusProxy(shell_);
        // The card sits in a scroll area, whose hint never changes: a message
        // appearing in the form has to ask the card to grow.
        form_->installEventFilter(this);
    }
    reapplyOnLanguageChange(this, [this] {
        const QString title = editPatientBasicInfoFormTexts(this).editPatientTitle();
        if (sheet_)
            sheet_->setTitle(title);
        if (shell_)
            shell_->setTitle(title);
    });
}

// Passes the form's layout request on to the shell as a new posted event, which Qt's event queue
// then owns. The original still goes its normal way, so the form lays itself out too.
bool EditPatientBasicInfoModal::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == form_ && event->type() == QEvent::LayoutRequest && shell_)
        QCoreApplication::postEvent(shell_, new QEvent(QEvent::LayoutRequest));
    return QWidget::eventFilter(watched, event);
}

// The cubit is closed with the modal, so each opening needs its own.
EditPatientBasicInfoModal::~EditPatientBasicInfoModal()
{
    if (cubit_)
        cubit_->close();
}

QSize EditPatientBasicInfoModal::sizeHint() const { return layout()->sizeHint(); }

void EditPatientBasicInfoModal::cancel()
{
    // The back action cannot close it while saving.
    if (form_->saving())
        return;
    if (close_)
        close_();
}

QCoro::Task<> showEditPatientBasicInfoModal(QWidget* context, std::shared_ptr<EditPatientBasicInfoCubit> cubit,
                                            QString fullName, std::optional<QString> gender,
                                            std::function<void(PatientProfile)> onSaved, qint64 patientId,
                                            QString phone)
{
    QWidget* window = RootNavigator::windowFor(context);
    if (!window || !cubit)
        co_return;
    const bool sheet = ResponsiveModal::formFor(window->width()) == ResponsiveModal::Form::sheet;
    const bool dark = Qv2Palette::of(context).isDark();
    // The toast appears after the modal has closed, so it hangs on the window, watched in case
    // that goes as well.
    QPointer<QWidget> toastContext(window);
    // The close callback is needed to build the modal, before there is a modal to point at. The
    // shared pointer is filled after opening; until then, and once the modal is gone, closing does
    // nothing.
    auto modalPtr = std::make_shared<QPointer<ResponsiveModal>>();
    auto closeModal = [modalPtr] {
        if (*modalPtr)
            (*modalPtr)->dismiss();
    };
    EditPatientBasicInfoForm::Inputs inputs;
    inputs.patientId = patientId;
    inputs.fullName = std::move(fullName);
    inputs.phone = std::move(phone);
    inputs.gender = std::move(gender);
    inputs.dark = dark;
    inputs.onSaved = [closeModal, onSaved = std::move(onSaved), toastContext](PatientProfile updated) {
        closeModal();
        if (onSaved)
            onSaved(updated);
        if (toastContext)
            AppSnackbar::success(toastContext, AppLocalizations::of(toastContext->locale()).editPatientSaved(updated.fullName));
    };
    const auto build = [&](QWidget* host) -> QWidget* {
        return new EditPatientBasicInfoModal(cubit, inputs, sheet, closeModal, host);
    };
    ResponsiveModal* modal = sheet ? ResponsiveModal::open(context, build) : ResponsiveModal::openFilling(context, build);
    if (!modal)
        co_return;
    *modalPtr = modal;
    if (sheet) {
        // Dismissing the sheet from outside has to pass the leave guard first and then cancel(),
        // which still refuses during a save.
        if (auto* content = qobject_cast<EditPatientBasicInfoModal*>(modal->content()))
            modal->setDismissRequest([content] { leaveThroughGuard(content, [content] { content->cancel(); }); });
    }
    QFuture<std::any> done = modal->result();
    co_await done;
}

} // namespace orv
