/*
 * Adds a patient to the clinic queue from a dialog that asks for doctor, name, phone and gender,
 * and draws the doctor dropdown it uses. Field edits and the submit button run the same checks,
 * and a form that passes them goes to the bloc as one event. The result comes back through the
 * bloc's state: follow() compares each loaded state with the last one it saw, locks the form while
 * the request runs and picks one callback when it ends. Once ended_ is set, closing and following
 * do nothing more. Doctors have to be loaded before the form is built, since their number decides
 * whether the dropdown exists.
 */
#include "features/queue/presentation/widgets/queue_new_patient_modal_v2.h"

#include "features/queue/presentation/state/queue_v2_bloc.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/phone/country_dial_chip.h"
#include "core/phone/country_picker_sheet.h"
#include "core/phone/phone_input_filter.h"
#include "core/phone/phone_numbers.h"
#include "core/theme/app_text.h"
#include "core/util/iraqi_phone.h"
#include "core/widgets/leave_guard.h"
#include "core/widgets/modal_kit/modal_actions.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"

#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace orv {

namespace {

const AppLocalizations& queueNewPatientModalV2Texts(const QWidget* w) { return AppLocalizations::of(w->locale()); }

// Null for a missing bloc and for a state other than loaded. The pointer leads into the bloc's own
// state, so copy what must outlive the next state change.
const QueueV2Loaded* queueNewPatientModalV2LoadedOf(const QueueV2Bloc* bloc)
{
    return bloc ? std::get_if<QueueV2Loaded>(&bloc->state()) : nullptr;
}

bool isIraq(const PhoneCountry& c) { return c.regionCode == QLatin1String("IQ"); }

// Keys of the error map; computeErrors, showErrors and submit must agree on them.
const QString kDoctor = QStringLiteral("doctor");
const QString kName = QStringLiteral("name");
const QString kPhone = QStringLiteral("phone");
const QString kGender = QStringLiteral("gender");

} // namespace

// ---- doctor dropdown ----------------------------------------------------------

QueueDoctorDropdownV2::QueueDoctorDropdownV2(std::optional<qint64> selected, QList<ClinicDoctor> doctors, bool dark,
                                             std::function<void(qint64)> onSelected, QWidget* parent)
    : Qv2HoverBox([this](QPainter& painter, const QRect& r, bool hovered, bool) {
          // This painter is handed to the base before the members below are set, so it must not
          // run during construction. It reads them afresh on each paint, which is why the setters
          // need no more than update().
          const Qv2Palette p(dark_);
          painter.setRenderHint(QPainter::Antialiasing);
          // An error outranks hover. The inset of 0.7 is half the 1.4 pen, which keeps the whole
          // red stroke inside the widget.
          if (error_)
              paintBox(painter, QRectF(r).adjusted(0.7, 0.7, -0.7, -0.7), 10, p.btnGhostBg(), p.pillRed().fg, 1.4);
          else
              paintBox(painter, QRectF(r), 10, hovered ? p.btnHover() : p.btnGhostBg(), p.btnGhostBorder());
          const bool rtl = layoutDirection() == Qt::RightToLeft;
          // Judged by the text, so a selected id that is not in the list is drawn as a muted
          // placeholder too.
          const bool chosen = shownText() != queueNewPatientModalV2Texts(this).queueSelectDoctorPlaceholder();
          const TextStyle style = qv2Text(this, {.size = 14, .weight = chosen ? weight::semibold : 400,
                                                 .color = chosen ? p.text() : p.mutedLight()});
          const QFont font = style.font(this->font());
          // 54 is 14 at the start edge plus 40 at the chevron's side. At a width of 300 the text
          // runs from 14 to 260 and the chevron from 270 to 286; right to left, the text runs from
          // 40 to 286 and the chevron from 14 to 30.
          const QRectF textBox(rtl ? 40 : 14, 0, r.width() - 54, r.height());
          painter.setFont(font);
          painter.setPen(style.colorOr(p.text()));
          const QString shown = QFontMetrics(font).elidedText(shownText(), Qt::ElideRight, int(textBox.width()));
          painter.drawText(textBox, startEdgeTextFlags(layoutDirection(), shown), shown);
          const QRectF chevron(rtl ? 14 : r.width() - 14 - 16, (r.height() - 16) / 2.0, 16, 16);
          paintIcon(painter, icons::chevronDown(), chevron, p.muted());
      }, parent),
      selected_(selected), doctors_(std::move(doctors)), dark_(dark), onSelected_(std::move(onSelected))
{
    setObjectName(QStringLiteral("queueDoctorDropdown"));
    setFixedHeight(44);
    setOnTap([this] { openMenu(); });
}

void QueueDoctorDropdownV2::setSelected(std::optional<qint64> id)
{
    // Does not call onSelected_, so the owner can call this from inside that callback without a
    // loop.
    selected_ = id;
    update();
}

void QueueDoctorDropdownV2::setError(bool error)
{
    error_ = error;
    update();
}

QString QueueDoctorDropdownV2::shownText() const
{
    // With no selection, or an id that no listed doctor has, the loop finds nothing and the
    // placeholder is returned.
    for (const ClinicDoctor& d : doctors_)
        if (selected_ && d.id == *selected_)
            return d.name;
    return queueNewPatientModalV2Texts(this).queueSelectDoctorPlaceholder();
}

void QueueDoctorDropdownV2::openMenu()
{
    // deleteLater waits for the event loop, so an earlier menu that is still handling its own
    // event is not destroyed under it.
    if (menu_)
        menu_->deleteLater();
    const Qv2Palette p(dark_);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("queueDoctorMenu"));
    // The menu goes away on closing, so each tap builds a new one from the current doctors and
    // colours.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu follows the box within limits: a box of 200 gives 240, 280 stays 280, and 500 gives
    // 300.
    const int width = std::clamp(this->width(), 240, 300);
    menu->setFixedWidth(width);
    // HexArgb keeps the alpha of the palette colours, which a plain colour name would lose.
    menu->setStyleSheet(QStringLiteral("QMenu { background: %1; border: 1px solid %2; border-radius: 10px; padding: 4px; }"
                                       " QMenu::item { min-height: 48px; padding: 0 14px; color: %3; border-radius: 8px; }"
                                       " QMenu::item:selected { background: %4; }")
                            .arg(p.pickerBg().name(QColor::HexArgb), p.border().name(QColor::HexArgb),
                                 p.text().name(QColor::HexArgb), p.btnHover().name(QColor::HexArgb)));
    const QFont font = qv2Text(this, {.size = 14, .weight = weight::semibold}).font(this->font());
    menu->setFont(font);
    for (const ClinicDoctor& d : doctors_) {
        // Up to two lines of the name.
        const QString label = wrapTextLines(d.name, font, width - 40, 2).join(QLatin1Char('\n'));
        QAction* action = menu->addAction(label);
        // Copied, because the action fires long after the loop's reference is gone.
        const qint64 id = d.id;
        QObject::connect(action, &QAction::triggered, this, [this, id] {
            if (onSelected_)
                onSelected_(id);
        });
    }
    menu_ = menu;
    // popup returns at once; the choice arrives through the actions. Right to left the right edges
    // line up: a box of 400 with a menu of 300 opens at x 100.
    menu->popup(mapToGlobal(QPoint(layoutDirection() == Qt::RightToLeft ? this->width() - width : 0, height() + 4)));
}

// ---- the modal ----------------------------------------------------------------

NewPatientModalV2::NewPatientModalV2(QueueV2Bloc* bloc, std::shared_ptr<ClinicPreferencesService> preferences,
                                     bool isDark, Callbacks callbacks, std::optional<NewPatientSeed> seed,
                                     QWidget* parent)
    : ModalShell(AppLocalizations::of(parent ? parent->locale() : QLocale()).queueNewPatientTitle(), nullptr,
                 isDark, {}, kMaxWidth, std::nullopt, true, parent),
      bloc_(bloc), preferences_(std::move(preferences)), dark_(isDark), callbacks_(std::move(callbacks)),
      country_(kDefaultPhoneCountry())
{
    setObjectName(QStringLiteral("NewPatientModalV2"));
    const AppLocalizations& l10n = AppLocalizations::of(parent ? parent->locale() : locale());
    QString phoneText;
    // A seeded phone that splits as E.164 brings its own country. One that does not is turned into
    // Iraqi local form, and country_ keeps its default.
    if (seed) {
        patientId_ = seed->patientId;
        gender_ = seed->gender;
        if (const auto split = splitPhoneE164(seed->phone)) {
            country_ = split->first;
            phoneText = split->second;
        } else {
            phoneText = iraqiPhoneToLocal(seed->phone);
        }
    }
    // Must come before showsDoctorSelector() and the dropdown, which read the list and the
    // preselected id.
    loadDoctors();

    body_ = new QWidget(this);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // Without the selector doctorField_ is not built, which is why showErrors tests it before use.
    if (showsDoctorSelector()) {
        doctor_ = new QueueDoctorDropdownV2(selectedDoctorId_, doctors_, isDark, [this](qint64 id) {
            // The menu is a window of its own, so one opened before the request began can still
            // deliver a choice while the body is locked.
            if (creating_)
                return;
            selectedDoctorId_ = id;
            // The dropdown reports a tap but does not change itself; the modal sets the new choice
            // here.
            doctor_->setSelected(id);
            onFieldChanged();
        }, body_);
        doctorField_ = new ModalFormField(l10n.queueDoctor(), doctor_, isDark, std::nullopt, body_);
        column->addWidget(doctorField_);
    }

    name_ = new QLineEdit(seed ? seed->name : QString(), body_);
    name_->setObjectName(QStringLiteral("queueNewPatientName"));
    modalInputDecoration(name_, isDark, l10n.queueNameHint());
    QObject::connect(name_, &QLineEdit::textChanged, this, [this] { onFieldChanged(); });
    nameField_ = new ModalFormField(l10n.queueFullName(), name_, isDark, std::nullopt, body_);
    column->addWidget(nameField_);

    phone_ = new QLineEdit(phoneText, body_);
    phone_->setObjectName(QStringLiteral("queueNewPatientPhone"));
    // Digits only here; a pasted number loses its spaces and dashes, not digits.
    phoneFilter_ = preparePhoneInput(phone_, country_, LimitedPhoneInputFilter::Spaces::dropped);
    modalInputDecoration(phone_, isDark, phoneHint());
    // The chip is a child of the line edit and in no layout, so placeChip has to position it by
    // hand.
    chip_ = new CountryDialChip(country_, [this] { pickCountry(); }, phone_);
    // A country found by the filter takes the same path as one picked by hand, so chip, hint and
    // checks stay in step.
    phoneFilter_->setOnOtherCountry([this](const PhoneCountry& country) { setCountry(country); });
    QObject::connect(phone_, &QLineEdit::textChanged, this, [this] { onFieldChanged(); });
    phoneField_ = new ModalFormField(l10n.queuePhoneNumber(), phone_, isDark, std::nullopt, body_);
    column->addWidget(phoneField_);
    LeaveGuard::forTextFields(this, {name_, phone_}, [this] { return creating_; });

    picker_ = new ModalGenderPicker(gender_, isDark, [this](const QString& g) {
        if (creating_)
            return;
        gender_ = g;
        picker_->setValue(g);
        onFieldChanged();
    }, body_);
    genderField_ = new ModalFormField(l10n.queueGender(), picker_, isDark, std::nullopt, body_);
    column->addWidget(genderField_);

    // Hidden while empty, so the column adds no 16 pixel gap for it.
    errorSlot_ = new QWidget(body_);
    auto* errorLayout = new QVBoxLayout(errorSlot_);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorSlot_->hide();
    column->addWidget(errorSlot_);

    // The buttons sit beside body_, not in it, so the dimming and mouse lock that follow() puts on
    // body_ do not reach them.
    auto* wrapper = new QWidget(this);
    auto* outer = new QVBoxLayout(wrapper);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(22);
    outer->addWidget(body_);
    actions_ = new ModalActions(l10n.queueCancel(), l10n.queueAddToQueue(), [this] { close(); },
                                [this] { submit(); }, false, false, isDark, wrapper);
    outer->addWidget(actions_);
    addToBody(wrapper);
    setOnClose([this] { close(); });
    placeChip();

    // Taken from the same state that the follow() below reads, so that first call cannot mistake
    // the opening for the end of a request.
    if (const QueueV2Loaded* s = queueNewPatientModalV2LoadedOf(bloc))
        lastLoadedCreating_ = s->isCreatingNewPatient;
    if (bloc)
        QObject::connect(bloc, &StateHolderBase::stateChanged, this, [this] { follow(); });
    // The signal tells of later changes; this call brings in a request or error that is already
    // there.
    follow();
}

void NewPatientModalV2::loadDoctors()
{
    if (!preferences_)
        return;
    doctors_ = preferences_->getClinicDoctors();
    doctorsLoaded_ = true;
    // A remembered id counts if the doctor is still in the list. Otherwise the dropdown would show
    // its placeholder while submit sent the stale id.
    const auto listed = [this](std::optional<qint64> id) {
        return id && std::any_of(doctors_.begin(), doctors_.end(), [&](const ClinicDoctor& d) { return d.id == *id; });
    };
    const std::optional<qint64> last = preferences_->getLastSelectedDoctorId();
    const std::optional<qint64> own = preferences_->getDoctorId();
    // A sole doctor wins, then the last one used, then the user's own. With doctors 3 and 7, last
    // 5 and own 7, the result is 7; if none fits, the user has to choose.
    if (doctors_.size() == 1)
        selectedDoctorId_ = doctors_.first().id;
    else if (listed(last))
        selectedDoctorId_ = last;
    else if (listed(own))
        selectedDoctorId_ = own;
}

// One doctor leaves nothing to choose. A loaded but empty list still shows the field, which gives
// the missing doctor error a place.
bool NewPatientModalV2::showsDoctorSelector() const { return doctorsLoaded_ && doctors_.size() != 1; }

std::optional<qint64> NewPatientModalV2::effectiveDoctorId() const
{
    if (selectedDoctorId_)
        return selectedDoctorId_;
    if (doctors_.size() == 1)
        return doctors_.first().id;
    return std::nullopt;
}

QString NewPatientModalV2::phoneHint() const
{
    const AppLocalizations& l10n = queueNewPatientModalV2Texts(this);
    if (isIraq(country_))
        return l10n.queuePhoneHintIraq();
    // A country without an example number falls back to the Iraqi hint.
    return phoneCountryExample(country_).value_or(l10n.queuePhoneHintIraq());
}

QHash<QString, QString> NewPatientModalV2::computeErrors() const
{
    // Changes no widget and does not stop at the first fault, so a single press can mark every bad
    // field.
    const AppLocalizations& l10n = queueNewPatientModalV2Texts(this);
    QHash<QString, QString> errors;
    if (!effectiveDoctorId())
        errors.insert(kDoctor, l10n.queueSelectDoctorError());
    // Spaces at the ends do not count: " A " has length 1 and fails, while 2 and 60 both pass.
    const qsizetype nameLength = name_->text().trimmed().size();
    if (nameLength < 2 || nameLength > 60)
        errors.insert(kName, l10n.queueNameLength());
    if (!isValidPhoneNumber(phone_->text(), country_))
        errors.insert(kPhone, phoneInvalidMessage(l10n, country_));
    if (gender_.isEmpty())
        errors.insert(kGender, l10n.queueSelectGender());
    return errors;
}

void NewPatientModalV2::onFieldChanged()
{
    // Before the first press of "Add to queue" errors stay hidden.
    if (submitted_)
        showErrors(computeErrors());
}

void NewPatientModalV2::showErrors(const QHash<QString, QString>& errors)
{
    // Replaces the whole map, so a field missing from the new one loses its message and red frame.
    errors_ = errors;
    const auto of = [&](const QString& key) {
        return errors_.contains(key) ? std::optional<QString>(errors_.value(key)) : std::nullopt;
    };
    if (doctorField_) {
        doctorField_->setError(of(kDoctor));
        doctor_->setError(errors_.contains(kDoctor));
    }
    nameField_->setError(of(kName));
    modalInputDecoration(name_, dark_, queueNewPatientModalV2Texts(this).queueNameHint(), errors_.contains(kName));
    phoneField_->setError(of(kPhone));
    modalInputDecoration(phone_, dark_, phoneHint(), errors_.contains(kPhone));
    genderField_->setError(of(kGender));
}

std::optional<QString> NewPatientModalV2::shownError(const QString& key) const
{
    // Answers from what was last shown, not from a new check, so it is empty until errors have
    // been shown.
    if (!errors_.contains(key))
        return std::nullopt;
    return errors_.value(key);
}

void NewPatientModalV2::submit()
{
    if (creating_)
        return;
    // Set before the checks, so that after a failed press each edit refreshes the messages.
    submitted_ = true;
    const QHash<QString, QString> errors = computeErrors();
    showErrors(errors);
    if (!errors.isEmpty())
        return;
    // A second gate after the check: if no E.164 form can be built, the phone error is shown alone
    // and nothing is sent.
    const std::optional<QString> e164 = buildPhoneE164(phone_->text(), country_);
    if (!e164) {
        showErrors({{kPhone, phoneInvalidMessage(queueNewPatientModalV2Texts(this), country_)}});
        return;
    }
    if (!bloc_)
        return;
    QueueV2NewPatientSubmitted event;
    // The dereference relies on computeErrors, which reports kDoctor when there is no id and so
    // would have returned above.
    event.doctorId = *effectiveDoctorId();
    event.fullName = name_->text().trimmed();
    event.phone = *e164;
    event.gender = gender_.isEmpty() ? std::nullopt : std::optional<QString>(gender_);
    event.patientId = patientId_;
    // creating_ is not set here; follow() locks the form once a loaded state reports the request.
    bloc_->add(event);
}

void NewPatientModalV2::setCountry(const PhoneCountry& country)
{
    // Stored first, because phoneHint() and the checks read it. The chip is placed again after its
    // change, as its width can differ, and the check comes last to judge the same digits by the
    // new country.
    country_ = country;
    chip_->setCountry(country);
    phoneFilter_->setCountry(country_);
    modalInputDecoration(phone_, dark_, phoneHint(), errors_.contains(kPhone));
    placeChip();
    onFieldChanged();
}

void NewPatientModalV2::pickCountry()
{
    if (creating_)
        return;
    // The lambda takes parameters and captures nothing: a coroutine keeps its parameters, but
    // captures would die with this local lambda when pickCountry returns at the first suspension.
    auto picking = [](QPointer<NewPatientModalV2> modal, PhoneCountry current) -> QCoro::Task<> {
        const std::optional<PhoneCountry> chosen = co_await showCountryPickerSheet(modal.data(), std::move(current));
        // The modal may be destroyed while the sheet is open, which empties the QPointer; no
        // choice leaves the country as it was.
        if (modal && chosen)
            modal->setCountry(*chosen);
    };
    picking(QPointer<NewPatientModalV2>(this), country_);
}

void NewPatientModalV2::placeChip()
{
    // The dial chip is the field's prefix, at its left edge.
    const QSize hint = chip_->sizeHint();
    // Centred in the field: a height of 44 and a chip of 28 give y 8. A chip taller than the field
    // starts at 0. The text margin grows with the chip, so a longer dial code moves the number
    // along.
    chip_->setGeometry(4, std::max(0, (phone_->height() - hint.height()) / 2), hint.width(), hint.height());
    phone_->setTextMargins(hint.width() + 2, 0, 0, 0);
}

void NewPatientModalV2::resizeEvent(QResizeEvent* e)
{
    ModalShell::resizeEvent(e);
    placeChip();
}

void NewPatientModalV2::close()
{
    if (creating_ || ended_)
        return;
    // Set before the event and the callback, so a state change that either causes is ignored by
    // follow() and closing cannot run twice.
    ended_ = true;
    if (bloc_)
        bloc_->add(QueueV2NewPatientErrorDismissed{});
    if (callbacks_.onClose)
        callbacks_.onClose();
}

void NewPatientModalV2::follow()
{
    if (ended_)
        return;
    // A state that is not loaded leaves lastLoadedCreating_ alone. With creating, then an error
    // state, then loaded and idle, the flag is still true at the third, and the end is noticed.
    const QueueV2Loaded* s = queueNewPatientModalV2LoadedOf(bloc_);
    const bool creating = s && s->isCreatingNewPatient;
    if (s) {
        // The walk-in ended since the last loaded state seen.
        if (lastLoadedCreating_ && !creating) {
            lastLoadedCreating_ = false;
            // Null when the state names no entry or the named one cannot be found.
            const QueueEntry* entry = s->newPatientEntryId ? s->entry(*s->newPatientEntryId) : nullptr;
            // Tested before newPatientError, so a retry offer ends the dialog even if an error is
            // set as well.
            if (s->arriveRetry) {
                ended_ = true;
                // Copied, since s points into the bloc's state and the callback may change it.
                const QueueArriveRetry retry = *s->arriveRetry;
                if (callbacks_.onArriveRetry)
                    callbacks_.onArriveRetry(retry);
                // Return without touching members: the callback may have destroyed the dialog.
                return;
            }
            // With an error none of these exits is taken; the code goes on below, unlocks the form
            // and shows the message, so the user can try again.
            if (!s->newPatientError) {
                ended_ = true;
                if (s->walkInDisambiguation && entry) {
                    const QueueEntry copy = *entry;
                    const QueueWalkInDisambiguation chooser = *s->walkInDisambiguation;
                    if (callbacks_.onDisambiguation)
                        callbacks_.onDisambiguation(copy, chooser.candidates, chooser.lookupFailed);
                } else if (entry) {
                    const QueueEntry copy = *entry;
                    if (callbacks_.onCreated)
                        callbacks_.onCreated(copy);
                } else if (callbacks_.onClose) {
                    // The request ended well but there is no entry to hand on, so the dialog just
                    // closes.
                    callbacks_.onClose();
                }
                return;
            }
        }
        lastLoadedCreating_ = creating;
    }
    creating_ = creating;
    actions_->setBusy(creating);
    if (creating) {
        // The widget owns its effect and deletes the old one when given another or null, so there
        // is nothing to free here.
        auto* dim = new QGraphicsOpacityEffect(body_);
        dim->setOpacity(0.6);
        body_->setGraphicsEffect(dim);
    } else {
        body_->setGraphicsEffect(nullptr);
    }
    // This stops the mouse but not the keyboard, so the two text fields are made read-only as
    // well.
    body_->setAttribute(Qt::WA_TransparentForMouseEvents, creating);
    name_->setReadOnly(creating);
    phone_->setReadOnly(creating);

    // The message is rebuilt on each change, so an old one cannot outlast the state it came from.
    delete inlineError_;
    inlineError_ = nullptr;
    const std::optional<Failure> failure = s ? s->newPatientError : std::nullopt;
    if (failure) {
        inlineError_ = new ModalInlineError(FailureResolver::toMessage(*failure, queueNewPatientModalV2Texts(this)), dark_, errorSlot_);
        errorSlot_->layout()->addWidget(inlineError_);
    }
    errorSlot_->setVisible(failure.has_value());
}

} // namespace orv
