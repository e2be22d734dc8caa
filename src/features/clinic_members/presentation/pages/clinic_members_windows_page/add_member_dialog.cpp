/*
 * Builds the dialogs that add a member and change a member's role, with the buttons, fields and
 * role sheet they are made of. In the add dialog, input passes the checks, becomes an E.164 number
 * and is shown on a second step before the request goes to the bloc; later states of the bloc
 * close the dialog or lead back to the fields. A role is picked on a sheet that answers through a
 * callback, at most once. The dialogs hold the values and errors, and their refresh methods write
 * these into the widgets again after a change.
 */
#include "features/clinic_members/presentation/pages/clinic_members_windows_page/add_member_dialog.h"

#include "core/widgets/qv2_widgets/field_look.h"
#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "features/clinic_members/presentation/state/clinic_members_bloc.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/clinic_role_labels.h"
#include "core/widgets/leave_guard.h"
#include "core/widgets/navigator.h"
#include "core/phone/country_dial_chip.h"
#include "core/phone/country_picker_sheet.h"
#include "core/phone/phone_input_filter.h"
#include "core/phone/phone_numbers.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/shared_controls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv::clinic_members {

namespace {

constexpr QRgb kFocusBorder = brand::primary;

bool isIraq(const PhoneCountry& c) { return c.regionCode == u"IQ"; }

// Iraq has its own hint with a leading zero and spaces; another country gets its example number,
// or an empty hint if it has none.
QString phoneHint(const PhoneCountry& country)
{
    if (isIraq(country))
        return QStringLiteral("07XX XXX XXXX");
    return phoneCountryExample(country).value_or(QString());
}

// Goes through the widget's locale because capitals depend on the language: Turkish, for one,
// gives i a dotted capital. Arabic has no capitals and stays as it is.
QString capitals(const QWidget* w, const QString& text) { return w->locale().toUpper(text); }

} // namespace

// Gives null both when no role is chosen and when the id is not among the options. With options 3
// and 5, id 5 gives the second one's name and id 7 gives null.
std::optional<QString> roleOptionName(const QLocale& locale, const QList<ClinicRoleOption>& options,
                                      std::optional<qint64> roleId)
{
    if (!roleId)
        return std::nullopt;
    for (const ClinicRoleOption& o : options) {
        if (o.id == *roleId)
            return clinicRoleDisplayName(locale, o.nameAr, o.nameEn.value_or(QString()));
    }
    return std::nullopt;
}

// Maps a field's key to its message; an empty map means the form may go on. The fields are checked
// independently, so a blank form reports name, phone and role together. The keys are the ones
// AddMemberDialog::refresh looks up, so both places must change together.
QHash<QString, QString> computeAddMemberErrors(const QLocale& locale, const QString& name, const QString& phone,
                                               const PhoneCountry& country, std::optional<qint64> roleId)
{
    const auto& l10n = AppLocalizations::of(locale);
    QHash<QString, QString> errors;
    if (name.trimmed().isEmpty())
        errors.insert(QStringLiteral("name"), l10n.clinicMembersNameRequired());
    // A blank phone is reported as missing and not as invalid, so the validity check runs only on
    // text that is there.
    if (phone.trimmed().isEmpty())
        errors.insert(QStringLiteral("phone"), l10n.clinicMembersPhoneRequired());
    else if (!isValidPhoneNumber(phone, country))
        errors.insert(QStringLiteral("phone"), phoneInvalidMessage(l10n, country));
    if (!roleId)
        errors.insert(QStringLiteral("role"), l10n.clinicMembersChooseRole());
    return errors;
}

// ---- DialogButton

DialogButton::DialogButton(bool filled, bool destructive, std::function<void()> onTap, QWidget* parent)
    : Qv2Hover(parent), filled_(filled), destructive_(destructive), spinner_(new Qv2Spinner(16, 2, this))
{
    setOnTap(std::move(onTap));
    setTapCursor(Qt::PointingHandCursor);
    spinner_->setColor(Qt::white);
    spinner_->hide();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DialogButton::setLabel(QString label)
{
    label_ = std::move(label);
    // The size hint is measured from the label, so the layout must ask for it again.
    updateGeometry();
    update();
}

void DialogButton::setBusy(bool busy)
{
    // While busy the spinner stands in for the label, which paintEvent leaves out. The label is
    // kept and still counts in the size hint, so the button does not change its width.
    busy_ = busy;
    spinner_->setVisible(busy);
    update();
}

QSize DialogButton::sizeHint() const
{
    const QFontMetrics fm(qv2Text(this, {.size = 14, .weight = weight::bold}).font());
    // Leaves 20 pixels on each side of the text: a label 60 wide asks for a button of 100 by 44.
    return {fm.horizontalAdvance(label_) + 40, 44};
}

void DialogButton::resizeEvent(QResizeEvent*)
{
    // Centres the spinner by hand, as no layout holds it. In a button of 200 by 44, a spinner of
    // 16 by 16 lands at 92, 14.
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

void DialogButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    // Half a pixel inwards puts a one-pixel outline on whole pixels, so antialiasing does not blur
    // it.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fg;
    if (filled_) {
        QColor fill = destructive_ ? pal.pillRed().fg : QColor::fromRgba(brand::primary);
        // Disabled comes before hovered, so a button that is off fades and does not react to the
        // pointer.
        if (!isEnabled())
            fill = withOpacity(fill, 0.5);
        else if (hovered())
            fill = fill.darker(108);
        paintBox(p, r, 12, fill);
        fg = Qt::white;
    } else {
        paintBox(p, r, 12, hovered() && isEnabled() ? pal.hover() : pal.outlineBtnBg(), pal.outlineBtnBorder());
        fg = isEnabled() ? pal.outlineBtnFg() : withOpacity(pal.outlineBtnFg(), 0.5);
    }
    if (busy_)
        return;
    const TextStyle style = qv2Text(this, {.size = 14, .weight = weight::bold, .color = fg});
    p.setFont(style.font());
    p.setPen(fg);
    p.drawText(rect(), Qt::AlignCenter, label_);
}

// ---- DialogActions

DialogActions::DialogActions(QString cancelLabel, QString confirmLabel, std::function<void()> onCancel,
                             std::function<void()> onConfirm, bool destructive, QWidget* parent)
    : QWidget(parent), cancel_(new DialogButton(false, false, std::move(onCancel), this)),
      confirm_(new DialogButton(true, destructive, std::move(onConfirm), this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    cancel_->setObjectName(QStringLiteral("dialogCancel"));
    confirm_->setObjectName(QStringLiteral("dialogConfirm"));
    row->addWidget(cancel_, 1);
    row->addWidget(confirm_, 1);
    setLabels(cancelLabel, confirmLabel);
}

void DialogActions::setLabels(const QString& cancelLabel, const QString& confirmLabel)
{
    cancel_->setLabel(cancelLabel);
    confirm_->setLabel(confirmLabel);
}

// Both buttons are off during a request, so it can neither be sent twice nor be left through
// Cancel; only the confirming button shows the spinner.
void DialogActions::setBusy(bool busy)
{
    cancel_->setEnabled(!busy);
    confirm_->setEnabled(!busy);
    confirm_->setBusy(busy);
}

// ---- DialogTextField

DialogTextField::DialogTextField(Options options, std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent)
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    label_ = styledLabel(QString(), {}, this);
    col->addWidget(label_);
    box_ = new QWidget(this);
    box_->setObjectName(QStringLiteral("dialogFieldBox"));
    box_->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(box_);
    row->setContentsMargins(options.prefix ? 4 : 12, 2, 12, 2);
    row->setSpacing(6);
    if (options.prefix) {
        // The dial code stays left of the number in every language.
        keepLeftToRight(box_);
        // The box becomes the parent of the prefix and so deletes it along with itself.
        options.prefix->setParent(box_);
        row->addWidget(options.prefix);
    }
    edit_ = new QLineEdit(box_);
    edit_->setFrame(false);
    edit_->setMinimumHeight(40);
    if (options.filter) {
        // QLineEdit does not take ownership of a validator, so the filter is made its child to be
        // deleted with it.
        options.filter->setParent(edit_);
        edit_->setValidator(options.filter);
    }
    if (options.keyboard != Qt::ImhNone)
        edit_->setInputMethodHints(options.keyboard);
    if (options.prefix)
        edit_->setLayoutDirection(Qt::LeftToRight);
    row->addWidget(edit_, 1);
    col->addWidget(box_);
    error_ = styledLabel(QString(), {}, this, {.wrap = true});
    error_->setObjectName(QStringLiteral("dialogFieldError"));
    error_->hide();
    col->addWidget(error_);
    // The border depends on the edit's focus, and focus events go to the edit and not to this
    // widget, hence the filter.
    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::textChanged, this, [onChanged = std::move(onChanged)] {
        if (onChanged)
            onChanged();
    });
    if (options.autofocus)
        edit_->setFocus();
    restyle();
}

QString DialogTextField::text() const { return edit_->text(); }

void DialogTextField::setTexts(const QString& label, const QString& hint)
{
    labelText_ = label;
    edit_->setPlaceholderText(hint);
    restyle();
}

// Null clears the message. The same value also decides the border colour, so the whole field is
// restyled.
void DialogTextField::setError(std::optional<QString> error)
{
    errorText_ = std::move(error);
    restyle();
}

bool DialogTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut ||
                             event->type() == QEvent::EnabledChange))
        restyle();
    // The event is watched, not consumed: returning true here would keep the edit from handling
    // its own focus.
    return QWidget::eventFilter(watched, event);
}

void DialogTextField::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::LocaleChange || e->type() == QEvent::EnabledChange)
        restyle();
}

// Derives the whole look from the stored label, the stored error and the edit's focus, so it can
// be called after any change and in any order.
void DialogTextField::restyle()
{
    const Qv2Palette pal = Qv2Palette::of(this);
    // The label is stored as it was given and capitalised here, so a change of locale starts from
    // the original text.
    label_->setText(capitals(this, labelText_));
    applyTextStyle(label_, qv2Text(this, {.size = 11, .weight = weight::bold, .color = &Qv2Palette::muted,
                                          .letterSpacing = 0.6}));
    QColor border = pal.border();
    // An error outranks focus, so a wrong field stays marked while it is being corrected. The
    // focus colour needs an enabled edit, so a field locked during a request gets the plain
    // border.
    if (errorText_)
        border = pal.danger();
    else if (edit_->hasFocus() && edit_->isEnabled())
        border = QColor::fromRgba(kFocusBorder);
    // The selector names the box, because a bare rule would also give the children a border. The
    // colours are written with their alpha, which a plain six-digit form would lose.
    box_->setStyleSheet(QStringLiteral("#dialogFieldBox { background: %1; border: 1px solid %2; border-radius: 10px; }")
                            .arg(pal.noteChipBg().name(QColor::HexArgb), border.name(QColor::HexArgb)));
    const TextStyle text = qv2Text(this, {.size = 14, .weight = weight::medium, .color = &Qv2Palette::text});
    edit_->setFont(text.font());
    makeBareField(edit_);
    error_->setVisible(errorText_.has_value());
    error_->setText(errorText_.value_or(QString()));
    applyTextStyle(error_, qv2Text(this, {.size = 12, .weight = weight::medium, .color = &Qv2Palette::danger}));
}

// ---- RoleField

RoleField::RoleField(std::function<void()> onTap, QWidget* parent) : QWidget(parent)
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    label_ = styledLabel(QString(), {}, this);
    col->addWidget(label_);
    // The box is painted by this callback, which reads the field's error and name at paint time; a
    // change of either therefore needs just an update of the box.
    box_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool hovered, bool) {
        const Qv2Palette pal = Qv2Palette::of(this);
        const QColor border = errorText_ ? pal.danger() : pal.border();
        paintBox(p, QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 10,
                 hovered && isEnabled() ? pal.hover() : pal.noteChipBg(), border);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The arrow sits at the end of the reading direction. In a box 300 wide right() is 299, so
        // the mark runs from 271 to 287. The text below gives up 36 pixels on that side, which
        // keeps a long name from running under it.
        const QRectF mark = rtl ? QRectF(r.left() + 12, r.center().y() - 8, 16, 16)
                                : QRectF(r.right() - 28, r.center().y() - 8, 16, 16);
        paintIcon(p, icons::chevronDown(), mark, pal.muted());
        const bool placeholder = showsPlaceholder();
        const TextStyle style = qv2Text(this, {.size = 14, .weight = placeholder ? weight::medium : weight::semibold,
                                               .color = placeholder ? pal.mutedLight() : pal.text()});
        p.setFont(style.font());
        p.setPen(*style.color);
        const QRect text = r.adjusted(rtl ? 36 : 12, 0, rtl ? -12 : -36, 0);
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeading,
                   QFontMetrics(style.font()).elidedText(shownText(), Qt::ElideRight, text.width()));
    }, this);
    box_->setObjectName(QStringLiteral("roleFieldBox"));
    box_->setFixedHeight(44);
    box_->setTapCursor(Qt::PointingHandCursor);
    // Tests the field's own enabled state, which the add dialog switches off during a request.
    box_->setOnTap([this, onTap = std::move(onTap)] {
        if (isEnabled() && onTap)
            onTap();
    });
    col->addWidget(box_);
    error_ = styledLabel(QString(), {}, this, {.wrap = true});
    error_->setObjectName(QStringLiteral("roleFieldError"));
    error_->hide();
    col->addWidget(error_);
    restyle();
}

QString RoleField::shownText() const
{
    if (showsPlaceholder())
        return AppLocalizations::of(locale()).clinicMembersChooseRole();
    // Relies on showsPlaceholder being true whenever there is no name; otherwise this would read
    // an empty optional.
    return *name_;
}

void RoleField::setRoleName(std::optional<QString> name)
{
    name_ = std::move(name);
    // The name is painted and not held in a label, so a repaint is enough.
    box_->update();
}

void RoleField::setError(std::optional<QString> error)
{
    errorText_ = std::move(error);
    restyle();
}

void RoleField::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::LocaleChange || e->type() == QEvent::EnabledChange)
        restyle();
}

void RoleField::restyle()
{
    label_->setText(capitals(this, AppLocalizations::of(locale()).clinicMembersRole()));
    applyTextStyle(label_, qv2Text(this, {.size = 11, .weight = weight::bold, .color = &Qv2Palette::muted,
                                          .letterSpacing = 0.6}));
    error_->setVisible(errorText_.has_value());
    error_->setText(errorText_.value_or(QString()));
    applyTextStyle(error_, qv2Text(this, {.size = 12, .weight = weight::medium, .color = &Qv2Palette::danger}));
    box_->update();
}

// ---- AddNote

AddNote::AddNote(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(40, 12, 14, 12);
    text_ = styledLabel(QString(), {}, this, {.wrap = true});
    row->addWidget(text_, 1);
    restyle();
}

void AddNote::setText(const QString& text) { text_->setText(text); }
QString AddNote::text() const { return text_->text(); }

void AddNote::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::LayoutDirectionChange)
        restyle();
}

void AddNote::restyle()
{
    const Qv2Pill chip = Qv2Palette::of(this).amberChip();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The wide margin is on the icon's side: the icon begins 14 in and is 18 wide, so it ends at
    // 32 and leaves 8 before the text at 40. The cast holds because the constructor installed a
    // QHBoxLayout.
    static_cast<QHBoxLayout*>(layout())->setContentsMargins(rtl ? 14 : 40, 12, rtl ? 40 : 14, 12);
    applyTextStyle(text_, qv2Text(this, {.size = 12.5, .weight = weight::medium, .color = chip.fg}));
    update();
}

void AddNote::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Pill chip = Qv2Palette::of(this).amberChip();
    paintBox(p, QRectF(rect()), 10, chip.bg);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The same inset on either side: from the right, width() - 32 leaves 14 pixels beyond an icon
    // 18 wide.
    const QRectF icon = rtl ? QRectF(width() - 32, 13, 18, 18) : QRectF(14, 13, 18, 18);
    paintIcon(p, icons::info(), icon, chip.fg);
}

// ---- MembersDialogFrame

MembersDialogFrame::MembersDialogFrame(int maxWidth, QWidget* parent) : QWidget(parent), maxWidth_(maxWidth)
{
    markModalCard(this, {.radius = 18, .sheetFill = true, .border = true});
    setMaximumWidth(maxWidth);
}

QSize MembersDialogFrame::sizeHint() const
{
    // Wrapped labels make the height depend on the width, so the layout is asked for its height at
    // the full width. It answers -1 when nothing in it depends on the width, and the ordinary hint
    // is used then.
    const int h = layout() ? layout()->heightForWidth(maxWidth_) : -1;
    return {maxWidth_, h > 0 ? h : QWidget::sizeHint().height()};
}

namespace {

QVBoxLayout* dialogColumn(QWidget* owner)
{
    auto* col = new QVBoxLayout(owner);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(0);
    return col;
}

void styleTitle(QLabel* title)
{
    applyTextStyle(title, qv2Text(title, {.size = 18, .weight = weight::extraBold,
                                          .color = Qv2Palette::of(title).heading()}));
}

} // namespace

// ---- AddMemberDialog

AddMemberDialog::AddMemberDialog(ClinicMembersBloc& bloc, QList<ClinicRoleOption> roleOptions, QWidget* parent)
    : MembersDialogFrame(420, parent), bloc_(&bloc), options_(std::move(roleOptions)), country_(kDefaultPhoneCountry())
{
    setObjectName(QStringLiteral("addMemberDialog"));
    auto* col = dialogColumn(this);
    title_ = styledLabel(QString(), {}, this, {.wrap = true});
    col->addWidget(title_);
    col->addSpacing(18);
    // The whole form sits in one widget, so the review step can hide it with one call while the
    // fields keep their content.
    fields_ = new QWidget(this);
    auto* fields = new QVBoxLayout(fields_);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(0);
    name_ = new DialogTextField({.autofocus = true}, [this] { changed(); }, fields_);
    name_->setObjectName(QStringLiteral("addMemberName"));
    fields->addWidget(name_);
    fields->addSpacing(14);
    // The chip is handed over before a country can change, and it asks busy_ itself, so the
    // country stays fixed while a request runs.
    chip_ = new CountryDialChip(country_, [this] {
        if (!busy_)
            pickCountry();
    });
    phoneFilter_ = new LimitedPhoneInputFilter(country_);
    // A country reported by the filter takes the same way as a picked one, so chip, filter and
    // checks keep to one country.
    phoneFilter_->setOnOtherCountry([this](const PhoneCountry& country) { selectCountry(country); });
    phone_ = new DialogTextField({.filter = phoneFilter_,
                                  .prefix = chip_,
                                  .keyboard = Qt::ImhDialableCharactersOnly},
                                 [this] { changed(); }, fields_);
    phone_->setObjectName(QStringLiteral("addMemberPhone"));
    fields->addWidget(phone_);
    fields->addSpacing(14);
    role_ = new RoleField([this] { pickRole(); }, fields_);
    role_->setObjectName(QStringLiteral("addMemberRole"));
    fields->addWidget(role_);
    fields->addSpacing(16);
    note_ = new AddNote(fields_);
    fields->addWidget(note_);
    col->addWidget(fields_);

    // The last step: who gets access, as what, once more before it is given.
    reviewBox_ = new QWidget(this);
    reviewBox_->setObjectName(QStringLiteral("addMemberReview"));
    auto* review = new QVBoxLayout(reviewBox_);
    review->setContentsMargins(0, 0, 0, 0);
    review->setSpacing(14);
    review_ = styledLabel(QString(), {}, reviewBox_, {.wrap = true});
    review_->setWordWrap(true);
    review->addWidget(review_);
    reviewBox_->hide();
    col->addWidget(reviewBox_);
    col->addSpacing(20);
    // The left button has two meanings: on the review step it goes back to the fields, on the
    // fields it closes the dialog. refresh changes its label to match.
    actions_ = new DialogActions({}, {}, [this] {
        if (confirming_)
            back();
        else
            close();
    }, [this] { submit(); }, false, this);
    col->addWidget(actions_);
    connect(&bloc, &StateHolderBase::stateChanged, this, [this] { onBlocState(); });
    LeaveGuard::forTextFields(this, {name_->edit(), phone_->edit()}, [this] { return busy_; });
    // The signal reports only later changes, so the present state is taken in by hand. refresh
    // then fills the labels, which were all created empty.
    onBlocState();
    refresh();
}

void AddMemberDialog::close()
{
    if (auto* modal = ResponsiveModal::of(this))
        modal->dismiss();
}

// Follows the bloc's add request: a result closes the dialog, and otherwise the adding flag is
// copied to the fields and buttons. States other than loaded change nothing here.
void AddMemberDialog::onBlocState()
{
    if (!bloc_)
        return;
    const auto* loaded = std::get_if<ClinicMembersLoaded>(&bloc_->state());
    if (!loaded)
        return;
    if (loaded->addResult) {
        close();
        return;
    }
    // Refused: back to the fields, with what was typed, to correct it.
    const bool refused = busy_ && !loaded->adding;
    // Overwritten only after refused is worked out, since that needs the earlier value. Busy
    // before and not adding now means the request ended without a result; two idle states in a row
    // do not count as a refusal.
    busy_ = loaded->adding;
    if (refused && confirming_)
        setConfirming(false);
    name_->setEnabled(!busy_);
    phone_->setEnabled(!busy_);
    role_->setEnabled(!busy_);
    actions_->setBusy(busy_);
}

void AddMemberDialog::changed()
{
    // Until the first submit the errors stay empty, so nobody is corrected while still filling in
    // the form. After that each edit checks the form again, and a message goes as soon as its
    // cause does.
    if (submitted_)
        errors_ = computeAddMemberErrors(locale(), name_->text(), phone_->text(), country_, roleId_);
    refresh();
}

// Serves both steps: the first press checks the form and moves to the review, the second one sends
// the request. A press while a request runs does nothing.
void AddMemberDialog::submit()
{
    if (busy_ || !bloc_)
        return;
    if (confirming_) {
        // The role is set here: the review is reached only after the checks, which demand one, and
        // selectRole ignores null. The number sent is the pending one that the review showed, not
        // the field's text read again.
        bloc_->add(ClinicMembersAddRequested{name_->text().trimmed(), pendingPhone_, *roleId_});
        return;
    }
    submitted_ = true;
    errors_ = computeAddMemberErrors(locale(), name_->text(), phone_->text(), country_, roleId_);
    if (!errors_.isEmpty()) {
        refresh();
        return;
    }
    // E.164 is the plus sign, country code and number without the leading zero, so 0770 000 0000
    // in Iraq would be +9647700000000. A number that passes the checks but cannot be built is
    // reported as invalid on the phone field.
    const std::optional<QString> e164 = buildPhoneE164(phone_->text(), country_);
    if (!e164) {
        errors_ = {{QStringLiteral("phone"), phoneInvalidMessage(AppLocalizations::of(locale()), country_)}};
        refresh();
        return;
    }
    // The number has access as soon as it is added: it is shown once more.
    pendingPhone_ = *e164;
    setConfirming(true);
}

void AddMemberDialog::back()
{
    if (!busy_)
        setConfirming(false);
}

void AddMemberDialog::setConfirming(bool confirming)
{
    confirming_ = confirming;
    // The panel gets its number when it is made, so each review needs a new one. Deleting null
    // does nothing, and the reset below keeps a later call from deleting the same panel twice.
    delete reviewNumber_;
    reviewNumber_ = nullptr;
    if (confirming_) {
        reviewNumber_ = new NumberPanel(pendingPhone_, true, reviewBox_);
        reviewNumber_->setObjectName(QStringLiteral("addMemberReviewNumber"));
        reviewBox_->layout()->addWidget(reviewNumber_);
    }
    // The two parts share the column, and exactly one of them is shown at a time.
    fields_->setVisible(!confirming_);
    reviewBox_->setVisible(confirming_);
    refresh();
    if (!confirming_)
        name_->edit()->setFocus();
}

void AddMemberDialog::pickCountry()
{
    // The dialog may be closed while the country sheet is open, so it is held by a guarded
    // pointer. That pointer is a parameter and not a capture: parameters live in the coroutine's
    // frame, while captures would go with the lambda, which is destroyed when pickCountry returns.
    auto picking = [](QPointer<AddMemberDialog> dialog, PhoneCountry current) -> QCoro::Task<> {
        auto chosen = co_await showCountryPickerSheet(dialog.data(), std::move(current));
        if (dialog)
            dialog->selectCountry(chosen);
    };
    picking(QPointer<AddMemberDialog>(this), country_);
}

void AddMemberDialog::selectCountry(const std::optional<PhoneCountry>& country)
{
    if (!country)
        return;
    // Set before changed() runs, because the phone is checked against the country: the same digits
    // can be valid in one and invalid in another. Null leaves the earlier country in place.
    country_ = *country;
    chip_->setCountry(country_);
    phoneFilter_->setCountry(country_);
    changed();
}

void AddMemberDialog::pickRole()
{
    // The answer comes later, when the dialog may be gone. A null answer means that no role was
    // picked and leaves the earlier one.
    QPointer<AddMemberDialog> self(this);
    RolePickerSheet::open(this, options_, roleId_, [self](std::optional<qint64> chosen) {
        if (self && chosen)
            self->selectRole(chosen);
    });
}

void AddMemberDialog::selectRole(std::optional<qint64> roleId)
{
    if (!roleId)
        return;
    roleId_ = roleId;
    changed();
}

void AddMemberDialog::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // An accepted key event does not travel on to the parent widgets, so Escape cannot close
        // the dialog from here and lose what was typed.
        e->accept();
        return;
    }
    MembersDialogFrame::keyPressEvent(e);
}

void AddMemberDialog::changeEvent(QEvent* e)
{
    MembersDialogFrame::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

// Writes texts, errors and button labels from the current values, whichever step is shown. Methods
// that change a value call this instead of touching single widgets.
void AddMemberDialog::refresh()
{
    const auto& l10n = AppLocalizations::of(locale());
    title_->setText(confirming_ ? l10n.clinicMembersConfirmTitle() : l10n.clinicMembersAddTitle());
    styleTitle(title_);
    if (confirming_) {
        const QString role = roleOptionName(locale(), options_, roleId_).value_or(QString());
        // The name is trimmed just as it is when sent, so the review shows what the request will
        // carry.
        review_->setText(l10n.clinicMembersConfirmBody(name_->text().trimmed(), role));
        applyTextStyle(review_, qv2Text(review_, {.size = 14, .weight = weight::medium,
                                                  .color = Qv2Palette::of(review_).text()}));
    }
    name_->setTexts(l10n.clinicMembersFullName(), l10n.clinicMembersFullName());
    phone_->setTexts(l10n.clinicMembersPhone(), phoneHint(country_));
    // A key that is not in the map gives null, which clears the message left on that field.
    const auto error = [this](const char* key) -> std::optional<QString> {
        const auto it = errors_.constFind(QLatin1String(key));
        return it == errors_.cend() ? std::nullopt : std::optional<QString>(*it);
    };
    name_->setError(error("name"));
    phone_->setError(error("phone"));
    role_->setError(error("role"));
    role_->setRoleName(roleOptionName(locale(), options_, roleId_));
    note_->setText(l10n.clinicMembersAddNote());
    if (confirming_)
        actions_->setLabels(l10n.clinicMembersBack(), l10n.clinicMembersGiveAccess());
    else
        actions_->setLabels(l10n.clinicMembersCancel(), l10n.clinicMembersAdd());
    // Messages and the change of step alter the dialog's height, so the modal has to lay it out
    // again. Nothing is done while the dialog is not in a modal.
    if (auto* modal = ResponsiveModal::of(this))
        modal->relayout();
}

// ---- ChangeRoleDialog

ChangeRoleDialog::ChangeRoleDialog(ClinicMembersBloc& bloc, ClinicMember member, QList<ClinicRoleOption> roleOptions,
                                   QWidget* parent)
    : MembersDialogFrame(400, parent), bloc_(&bloc), member_(std::move(member)), options_(std::move(roleOptions)),
      roleId_(member_.roleId)
{
    // The chosen role starts as the member's present one, so the field is filled from the
    // beginning and save can tell whether anything changed.
    setObjectName(QStringLiteral("changeRoleDialog"));
    auto* col = dialogColumn(this);
    title_ = styledLabel(QString(), {}, this, {.wrap = true});
    col->addWidget(title_);
    col->addSpacing(8);
    line_ = styledLabel(QString(), {}, this, {.wrap = true});
    col->addWidget(line_);
    col->addSpacing(18);
    role_ = new RoleField([this] { pickRole(); }, this);
    col->addWidget(role_);
    col->addSpacing(22);
    actions_ = new DialogActions({}, {}, [this] { close(); }, [this] { save(); }, false, this);
    col->addWidget(actions_);
    refresh();
}

void ChangeRoleDialog::close()
{
    if (auto* modal = ResponsiveModal::of(this))
        modal->dismiss();
}

void ChangeRoleDialog::pickRole()
{
    QPointer<ChangeRoleDialog> self(this);
    RolePickerSheet::open(this, options_, roleId_, [self](std::optional<qint64> chosen) {
        if (self && chosen)
            self->selectRole(chosen);
    });
}

void ChangeRoleDialog::selectRole(std::optional<qint64> roleId)
{
    if (!roleId)
        return;
    roleId_ = roleId;
    refresh();
}

void ChangeRoleDialog::save()
{
    // Picking the present role again sends nothing: a member with role 4 for whom 4 is chosen
    // causes no request. The dialog closes in either case without waiting for the answer.
    if (bloc_ && roleId_ && *roleId_ != member_.roleId)
        bloc_->add(ClinicMembersRoleChangeRequested{member_.userId, *roleId_});
    close();
}

void ChangeRoleDialog::changeEvent(QEvent* e)
{
    MembersDialogFrame::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

void ChangeRoleDialog::refresh()
{
    const auto& l10n = AppLocalizations::of(locale());
    title_->setText(l10n.clinicMembersChangeRole());
    styleTitle(title_);
    line_->setText(l10n.clinicMembersChangeRoleFor(member_.fullName));
    applyTextStyle(line_, qv2Text(this, {.size = 14, .weight = weight::medium, .color = Qv2Palette::of(this).muted()}));
    role_->setRoleName(roleOptionName(locale(), options_, roleId_));
    actions_->setLabels(l10n.clinicMembersCancel(), l10n.clinicMembersSave());
}

// ---- RolePickerRow

RolePickerRow::RolePickerRow(ClinicRoleOption option, bool selected, std::function<void()> onTap, QWidget* parent)
    : Qv2Hover(parent), option_(std::move(option)), selected_(selected)
{
    setOnTap(std::move(onTap));
    setTapCursor(Qt::PointingHandCursor);
    setFixedHeight(52);
}

QSize RolePickerRow::sizeHint() const { return {320, 52}; }

void RolePickerRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Selection outranks hover, so the chosen row looks the same under the pointer.
    if (selected_)
        paintBox(p, r, 12, pal.greenChip().bg, QColor::fromRgba(brand::primary));
    else
        paintBox(p, r, 12, hovered() ? pal.hover() : QColor(Qt::transparent), pal.border());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (selected_) {
        // In a row 320 wide the check runs from 288 to 306, and the name ends at 276, which leaves
        // 12 between them. Rows without a check keep the same gap, so long names are cut at the
        // same place in all of them.
        const QRectF mark = rtl ? QRectF(14, r.center().y() - 9, 18, 18) : QRectF(width() - 32, r.center().y() - 9, 18, 18);
        paintIcon(p, icons::check(), mark, pal.greenChip().fg);
    }
    const QString name = clinicRoleDisplayName(locale(), option_.nameAr, option_.nameEn.value_or(QString()));
    const TextStyle style = qv2Text(this, {.size = 14, .weight = selected_ ? weight::bold : weight::semibold,
                                           .color = selected_ ? pal.greenChip().fg : pal.text()});
    p.setFont(style.font());
    p.setPen(*style.color);
    const QRect text = rect().adjusted(rtl ? 44 : 16, 0, rtl ? -16 : -44, 0);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeading,
               QFontMetrics(style.font()).elidedText(name, Qt::ElideRight, text.width()));
}

// ---- RolePickerSheet

RolePickerSheet* RolePickerSheet::open(QWidget* context, const QList<ClinicRoleOption>& options,
                                       std::optional<qint64> selected, Done done)
{
    // A sheet at every width, laid out in a filling modal, which dims the window.
    RolePickerSheet* sheet = nullptr;
    // The builder uses this function's locals by reference, so it has to run before openFilling
    // returns. If it does not run, the result is null.
    ResponsiveModal::openFilling(context, [&](QWidget* host) -> QWidget* {
        sheet = new RolePickerSheet(host, options, selected, std::move(done));
        return sheet;
    });
    return sheet;
}

RolePickerSheet* RolePickerSheet::current(const QWidget* context)
{
    QWidget* window = RootNavigator::windowFor(context);
    if (!window)
        return nullptr;
    const auto all = window->findChildren<RolePickerSheet*>();
    // Goes backwards, so the sheet found last wins. A finished sheet can still be in the widget
    // tree until it is deleted, and is passed over.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!(*it)->finished_)
            return *it;
    }
    return nullptr;
}

RolePickerSheet::RolePickerSheet(QWidget* host, const QList<ClinicRoleOption>& options,
                                 std::optional<qint64> selected, Done done)
    : QWidget(host), done_(std::move(done))
{
    setObjectName(QStringLiteral("rolePickerSheet"));
    // Key events go to the widget with the focus, so the sheet must be able to take it for Escape
    // to work.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleRoleOf(this, QAccessible::Dialog);
    auto* list = new QWidget;
    auto* col = new QVBoxLayout(list);
    col->setContentsMargins(20, 4, 20, 20);
    col->setSpacing(8);
    for (const ClinicRoleOption& o : options) {
        // The id is copied for the row's callback, which runs long after the loop's reference has
        // ended.
        const qint64 id = o.id;
        auto* row = new RolePickerRow(o, selected && *selected == id, [this, id] { choose(id); }, list);
        rows_.append(row);
        col->addWidget(row);
    }
    sheet_ = new MobileModalSheet(AppLocalizations::of(host->locale()).clinicMembersRole(), list,
                                  [this] { choose(std::nullopt); }, true, true, this);
}

// The one way out for a tapped row, the sheet's own close, a click outside and Escape; null stands
// for no choice. finished_ lets only the first through, so the caller is answered at most once.
void RolePickerSheet::choose(std::optional<qint64> roleId)
{
    if (finished_)
        return;
    finished_ = true;
    // Moved into a local because dismissing may destroy this sheet, after which its members must
    // not be touched. The callback runs last, when the modal has already been told to go.
    Done done = std::move(done_);
    if (auto* modal = ResponsiveModal::of(this))
        modal->dismiss();
    if (done)
        done(roleId);
}

void RolePickerSheet::resizeEvent(QResizeEvent*)
{
    // The sheet stands at the bottom, centred, at most 640 wide and nine tenths of the height. In
    // an area of 1000 by 800, a sheet that wants 900 gets 640 by 720 at 180, 80.
    const int w = qMin(width(), 640);
    const int h = qMin(sheet_->sizeHint().height(), height() * 9 / 10);
    sheet_->setGeometry((width() - w) / 2, height() - h, w, h);
}

void RolePickerSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    QPainterPath path;
    // The path joins a rounded box with a plain one that starts 16 lower, so only the top corners
    // are round. With Qt's default odd-even rule the area where they overlap would stay unpainted.
    path.setFillRule(Qt::WindingFill);
    const QRectF r = sheet_->geometry();
    path.addRoundedRect(r, 16, 16);
    path.addRect(r.adjusted(0, 16, 0, 0));
    p.fillPath(path.simplified(), pal.sheet());
}

void RolePickerSheet::mousePressEvent(QMouseEvent* e)
{
    // Clicks on the sheet that no child takes arrive here as well, so the position decides: only
    // one outside the sheet closes it.
    if (!sheet_->geometry().contains(e->position().toPoint()))
        choose(std::nullopt);
}

void RolePickerSheet::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // Counts as closing without a choice, so the caller's role stays as it was.
        choose(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace orv::clinic_members
