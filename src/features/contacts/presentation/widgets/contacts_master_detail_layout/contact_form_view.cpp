/*
 * Lets the user add or edit one contact, checks the input and sends a create or update request to
 * the bloc. Free functions turn a contact into starting values, check the input and build the
 * values to send; the view adds the widgets and keeps the chosen country, the current errors and
 * whether a save was attempted. submit() validates first, and refresh() turns the stored errors
 * into red borders and messages. The outcome is not returned to submit(): the bloc's state changes
 * come back through onBlocState(), which locks the buttons while a change is running.
 */
#include "features/contacts/presentation/widgets/contacts_master_detail_layout/contact_form_view.h"

#include "features/contacts/presentation/state/contacts_bloc.h"
#include "features/contacts/presentation/widgets/contacts_master_detail_layout/contact_visuals.h"

#include "core/l10n/app_localizations.h"
#include "core/phone/country_dial_chip.h"
#include "core/phone/country_picker_sheet.h"
#include "core/phone/phone_input_filter.h"
#include "core/phone/phone_numbers.h"
#include "core/theme/qv2_palette.h"
#include "core/util/iraqi_phone.h"
#include "core/widgets/leave_guard.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

// The floating add button stands 16 above the card's bottom and is 42 high;
// the form's actions keep 12 above it.
constexpr int kContactFormClearOfAddButton = 16 + 42 + 12;
// Used by refresh() to choose the phone hint; the match is exact and in upper case.
bool isIraq(const PhoneCountry& c) { return c.regionCode == u"IQ"; }
} // namespace

// Splits a stored number into the country for the chip and the part to edit. A new contact starts
// with the default country and an empty number.
ContactFormStart contactFormStart(const std::optional<Contact>& contact)
{
    if (!contact)
        return {kDefaultPhoneCountry(), QString()};
    if (auto split = splitPhoneE164(contact->phone))
        return {split->first, split->second};
    // A number that cannot be split is still shown, in its local form under the default country,
    // so the user can correct it instead of finding the field blank.
    return {kDefaultPhoneCountry(), iraqiPhoneToLocal(contact->phone)};
}

// Returns at most one message per field, and an empty hash means the input can be sent. refresh()
// looks the messages up by the same keys, "name" and "phone", so both places have to change
// together.
QHash<QString, QString> validateContactForm(const QLocale& locale, const QString& name, const QString& phone,
                                            const PhoneCountry& country)
{
    const auto& l10n = AppLocalizations::of(locale);
    QHash<QString, QString> errors;
    if (name.trimmed().isEmpty())
        errors.insert(QStringLiteral("name"), l10n.contactsNameRequired());
    // The missing number is tested first, so a field of blanks reports "required" and not
    // "invalid".
    if (phone.trimmed().isEmpty())
        errors.insert(QStringLiteral("phone"), l10n.contactsPhoneRequired());
    else if (!isValidPhoneNumber(phone, country))
        errors.insert(QStringLiteral("phone"), phoneInvalidMessage(l10n, country));
    return errors;
}

// Trimming touches the ends only, so "  Front desk " becomes "Front desk" while line breaks inside
// the notes stay. If no E.164 number can be built, the typed text is kept in its place.
ContactFormValues contactFormValues(const QString& name, const QString& phone, const PhoneCountry& country,
                                    const QString& specialty, const QString& notes)
{
    return {name.trimmed(), buildPhoneE164(phone, country).value_or(phone.trimmed()), specialty.trimmed(),
            notes.trimmed()};
}

// A contact makes this an edit form and no contact makes it an add form. The bloc is held by
// pointer and has to outlive the form.
ContactFormView::ContactFormView(ContactsBloc& bloc, std::optional<Contact> contact, std::function<void()> onCancel,
                                 QWidget* parent)
    : QWidget(parent), bloc_(&bloc), contact_(std::move(contact)), onCancel_(std::move(onCancel))
{
    const ContactFormStart start = contactFormStart(contact_);
    // Set before the widgets are built, because the chip and the phone filter below are created
    // from country_.
    country_ = start.country;

    QWidget* body = contactsScrollBody(this);
    auto* col = static_cast<QVBoxLayout*>(body->layout());
    col->setSpacing(6);

    title_ = styledLabel(QString(), {}, body);
    col->addWidget(title_);
    col->addSpacing(14);

    const auto fieldLabel = [&] {
        auto* l = styledLabel(QString(), {}, body);
        col->addWidget(l);
        return l;
    };
    // The label starts hidden, so it takes no height until refresh() has a message for it.
    const auto errorLabel = [&] {
        auto* l = styledLabel(QString(), {}, body, {.wrap = true});
        l->hide();
        col->addWidget(l);
        return l;
    };

    nameLabel_ = fieldLabel();
    name_ = new QLineEdit(contact_ ? contact_->name : QString(), body);
    name_->setObjectName(QStringLiteral("contactFormName"));
    col->addWidget(name_);
    nameError_ = errorLabel();
    col->addSpacing(10);

    phoneLabel_ = fieldLabel();
    phoneBox_ = new QWidget(body);
    // The style sheet in refresh() selects the box by this name; renaming it here alone would lose
    // the border and background.
    phoneBox_->setObjectName(QStringLiteral("contactFormPhoneBox"));
    // Lets this plain widget paint the background and border from its style sheet.
    phoneBox_->setAttribute(Qt::WA_StyledBackground);
    // The number reads left to right in both languages.
    keepLeftToRight(phoneBox_);
    auto* prow = new QHBoxLayout(phoneBox_);
    prow->setContentsMargins(2, 2, 8, 2);
    prow->setSpacing(6);
    chip_ = new CountryDialChip(country_, [this] { pickCountry(); }, phoneBox_);
    prow->addWidget(chip_);
    phone_ = new QLineEdit(start.phone, phoneBox_);
    phone_->setObjectName(QStringLiteral("contactFormPhone"));
    phoneFilter_ = preparePhoneInput(phone_, country_);
    // When the filter reports another country, the form takes the same path as a choice from the
    // picker, so chip, filter and errors stay in step.
    phoneFilter_->setOnOtherCountry([this](const PhoneCountry& country) { selectCountry(country); });
    // The surrounding box draws the border for chip and number together, so the field has none of
    // its own.
    phone_->setFrame(false);
    prow->addWidget(phone_, 1);
    col->addWidget(phoneBox_);
    phoneError_ = errorLabel();
    col->addSpacing(10);

    specialtyLabel_ = fieldLabel();
    specialty_ = new QLineEdit(contact_ ? contact_->specialty : QString(), body);
    specialty_->setObjectName(QStringLiteral("contactFormSpecialty"));
    col->addWidget(specialty_);
    col->addSpacing(10);

    notesLabel_ = fieldLabel();
    notes_ = new QPlainTextEdit(contact_ ? contact_->notes : QString(), body);
    notes_->setObjectName(QStringLiteral("contactFormNotes"));
    // Tab moves on to the next control instead of typing a tab character into the notes.
    notes_->setTabChangesFocus(true);
    keepTextAtStartEdge(notes_);
    const int line = QFontMetrics(notes_->font()).lineSpacing();
    // Room for three lines plus 24: a line spacing of 17 gives 3 * 17 + 24 = 75.
    notes_->setFixedHeight(line * 3 + 24);
    col->addWidget(notes_);
    col->addSpacing(18);

    col->addStretch();

    // The actions stay below the fields, outside their scrolling, and above
    // the floating add button over the card's bottom corner, so Save is in
    // view and clear of it at every size.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // The bottom margin comes to 16 + 42 + 12 = 70. It is a fixed figure, so a change to the
    // floating button's size or place has to be carried over to the constant.
    buttons->setContentsMargins(28, 10, 28, kContactFormClearOfAddButton);
    cancel_ = new ContactButton(ContactButton::Kind::secondary, [this] {
        // Calling an empty std::function would throw, so a form without a cancel callback just
        // ignores the tap.
        if (onCancel_)
            onCancel_();
    }, this);
    cancel_->setObjectName(QStringLiteral("contactFormCancel"));
    save_ = new ContactButton(ContactButton::Kind::primary, [this] { submit(); }, this);
    save_->setObjectName(QStringLiteral("contactFormSave"));
    buttons->addWidget(cancel_, 1);
    buttons->addWidget(save_, 1);
    // contactsScrollBody() has put the outer layout on this widget, so it has to run before this
    // line. Adding the row here, not to col, is what keeps it out of the scroll area.
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);

    // Passing this as the context ends the connection when the form is destroyed, so the lambda
    // cannot run on a deleted form.
    connect(bloc_, &StateHolderBase::stateChanged, this, [this] { onBlocState(); });
    // The signal reports later changes only; this call applies the present state, so a form opened
    // during a running change starts with its buttons locked.
    onBlocState();
    refresh();
    // The callback tells the guard whether a change is running. loaded() can be null, which counts
    // as not running.
    LeaveGuard::forTextFields(this, {name_, phone_, specialty_, notes_}, [this] {
        const auto* loaded = bloc_->loaded();
        return loaded && loaded->isMutating;
    });
}

// Follows the bloc's flag and not this form's own request, so any change running in the bloc locks
// the buttons. Without a loaded state they are active.
void ContactFormView::onBlocState()
{
    const auto* loaded = bloc_->loaded();
    const bool mutating = loaded && loaded->isMutating;
    cancel_->setActive(!mutating);
    save_->setActive(!mutating);
    save_->setBusy(mutating);
}

void ContactFormView::validate()
{
    // The whole set is replaced, so the message of a field that has been corrected goes away.
    errors_ = validateContactForm(locale(), name_->text(), phone_->text(), country_);
    refresh();
}

void ContactFormView::submit()
{
    // Set before the check, so that after a failed save a new country validates again at once.
    attempted_ = true;
    validate();
    if (!errors_.isEmpty())
        return;
    const ContactFormValues v =
        contactFormValues(name_->text(), phone_->text(), country_, specialty_->text(), notes_->toPlainText());
    // Both requests carry all the fields, changed or not; only the update names the contact by its
    // id.
    if (contact_)
        bloc_->add(ContactsUpdateRequested{contact_->id, v.name, v.phone, v.specialty, v.notes});
    else
        bloc_->add(ContactsCreateRequested{v.name, v.phone, v.specialty, v.notes});
}

// Opens the picker without blocking. The form and country are passed as parameters because a
// coroutine copies those into its frame, while captures would be lost with the lambda when this
// method returns.
void ContactFormView::pickCountry()
{
    auto picking = [](QPointer<ContactFormView> form, PhoneCountry current) -> QCoro::Task<> {
        auto chosen = co_await showCountryPickerSheet(form.data(), std::move(current));
        // The form may have been destroyed while the sheet was open; the QPointer is then null and
        // the choice is dropped.
        if (form)
            form->selectCountry(chosen);
    };
    // The returned task is not kept: a QCoro task starts at once and runs on after its handle is
    // gone.
    picking(QPointer<ContactFormView>(this), country_);
}

// An empty choice changes nothing. Otherwise the chip and the filter each have to be told, as both
// were given their own country when created.
void ContactFormView::selectCountry(const std::optional<PhoneCountry>& country)
{
    if (!country)
        return;
    country_ = *country;
    chip_->setCountry(country_);
    phoneFilter_->setCountry(country_);
    // Whether a number is valid depends on the country, so an error already shown is checked
    // again. Before the first attempt to save, a new country must not bring up errors.
    if (attempted_)
        validate();
    else
        refresh();
}

void ContactFormView::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

// Shows what errors_ holds without checking the input again, so a theme change does not bring up
// new errors.
void ContactFormView::refresh()
{
    const auto& l10n = AppLocalizations::of(locale());
    const auto pal = Qv2Palette::of(this);
    const QColor red = pal.pillRed().fg;
    title_->setText(isEdit() ? l10n.contactsEdit() : l10n.contactsAdd());
    styleContactsLabel(title_, {.size = 20, .weight = weight::extraBold}, pal.heading());
    const auto label = [&](QLabel* l, const QString& text) {
        l->setText(text);
        styleContactsLabel(l, {.size = 12.5, .weight = weight::bold}, pal.text());
    };
    label(nameLabel_, l10n.contactsName());
    label(phoneLabel_, l10n.contactsPhone());
    label(specialtyLabel_, l10n.contactsSpecialty());
    label(notesLabel_, l10n.contactsNotes());
    const QFont input = qv2Text(this, {.size = 14, .weight = weight::medium}).font(font());
    // An invalid field differs only in its border colour, so the layout does not move when an
    // error appears.
    const auto field = [&](QWidget* w, bool invalid) {
        w->setFont(input);
        w->setStyleSheet(QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 10px; "
                                        "padding: 8px 10px;")
                             .arg(contactsCss(pal.btnGhostBg()), contactsCss(pal.text()),
                                  contactsCss(invalid ? red : pal.btnGhostBorder())));
    };
    name_->setPlaceholderText(l10n.contactsNameHint());
    field(name_, errors_.contains(QStringLiteral("name")));
    specialty_->setPlaceholderText(l10n.contactsSpecialtyHint());
    field(specialty_, false);
    notes_->setPlaceholderText(l10n.contactsNotesHint());
    field(notes_, false);
    // The selector limits the border to the box itself; without it the chip and the field inside
    // would inherit one too.
    phoneBox_->setStyleSheet(QStringLiteral("#contactFormPhoneBox { background: %1; border: 1px solid %2; "
                                            "border-radius: 10px; }")
                                 .arg(contactsCss(pal.btnGhostBg()),
                                      contactsCss(errors_.contains(QStringLiteral("phone")) ? red : pal.btnGhostBorder())));
    phone_->setFont(input);
    phone_->setStyleSheet(QStringLiteral("background: transparent; border: none; color: %1; padding: 6px 4px;")
                              .arg(contactsCss(pal.text())));
    // The Iraqi hint is the starting value and also the fallback for a country that has no example
    // number.
    QString hint = l10n.contactsPhoneHintIraq();
    if (!isIraq(country_)) {
        if (auto example = phoneCountryExample(country_))
            hint = *example;
    }
    phone_->setPlaceholderText(hint);
    const auto error = [&](QLabel* l, const QString& key) {
        // value() gives an empty string for a field without an error, so the same lines show a
        // message and clear it again.
        const QString text = errors_.value(key);
        l->setText(text);
        l->setVisible(!text.isEmpty());
        styleContactsLabel(l, {.size = 12, .weight = weight::medium}, red);
    };
    error(nameError_, QStringLiteral("name"));
    error(phoneError_, QStringLiteral("phone"));
    cancel_->setLabel(l10n.contactsCancel());
    save_->setLabel(l10n.contactsSave());
}

} // namespace orv
