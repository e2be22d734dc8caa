/*
 * Builds the dialog form that creates or edits a reservation and sends the result to the
 * reservation bloc. The inputs feed the form's state; submit() validates it, builds the E.164
 * phone and adds a create event, or an update event holding just the changed fields. The outcome
 * comes back through the bloc's state: follow() waits for the busy flag to fall, then runs the
 * matching callback, while failures appear inline. Validation messages sit in one map that
 * showErrors() spreads over the fields, and stay silent until the first submit. The modals and
 * show functions at the end wrap the form and close its host.
 */
#include "features/reservations/presentation/widgets/reservation_form.h"

#include "features/reservations/presentation/state/reservation_bloc.h"

#include "core/widgets/modal_kit/modal_shell.h"
#include "core/error/failure_resolver.h"
#include "core/forms/date_input_field.h"
#include "core/forms/day_picker.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/phone/country_dial_chip.h"
#include "core/phone/country_picker_sheet.h"
#include "core/phone/phone_input_filter.h"
#include "core/phone/phone_numbers.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "core/widgets/modal_close.h"
#include "core/widgets/leave_guard.h"
#include "core/widgets/modal_kit/modal_actions.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"

#include <QCoroTask>
#include <QDate>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

namespace orv {

namespace {

// Falls back to the default locale when there is no widget, so a form built without a parent still
// gets texts.
const AppLocalizations& reservationFormTexts(const QWidget* w) { return AppLocalizations::of(w ? w->locale() : QLocale()); }

QString phoneHint(const AppLocalizations& l10n, const PhoneCountry& country)
{
    // For IQ the localized hint is used straight away. Other regions show their own example
    // number, and fall through to the same localized hint when the country has none.
    if (country.regionCode != u"IQ") {
        if (const auto example = phoneCountryExample(country))
            return *example;
    }
    return l10n.reservationPhoneHint();
}

// The notes box takes the kit's field look.
void decorateNotes(QPlainTextEdit* notes, bool dark)
{
    const Qv2Palette p(dark);
    notes->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
                                        " border-radius: 10px; padding: 8px 9px; font-size: 14px; }"
                                        " QPlainTextEdit:focus { border: 1.4px solid %4; }")
                             .arg(p.btnGhostBg().name(QColor::HexArgb), p.text().name(QColor::HexArgb),
                                  p.btnGhostBorder().name(QColor::HexArgb),
                                  QColor::fromRgba(brand::primary).name(QColor::HexArgb)));
    // The style sheet sets no placeholder colour, so it goes in through the palette.
    QPalette palette = notes->palette();
    palette.setColor(QPalette::PlaceholderText, p.mutedLight());
    notes->setPalette(palette);
}

// The result points into the bloc's current state, so it must not be kept across a state change.
// It is null both without a bloc and while the state is something other than a loaded list.
const ReservationLoaded* reservationFormLoadedOf(const ReservationBloc* bloc)
{
    return bloc ? std::get_if<ReservationLoaded>(&bloc->state()) : nullptr;
}

// Both the kind and the code must match. An edit treats this one failure as an end of the form
// instead of an inline error, see follow().
bool isInvalidState(const Failure& f)
{
    return f.kind == FailureKind::Validation && f.code == QLatin1String("RESERVATION_INVALID_STATE");
}

// The box both pickers draw: ghost fill, a red border in error, the icon,
// and the shown text (or the muted placeholder) between its start and end
// insets, elided at its end.
void paintPickerBox(QWidget* w, bool dark, bool hasError, bool placeholder, const QString& text,
                    const QString& icon, const QRectF& iconRect, int startInset, int endInset)
{
    const Qv2Palette p(dark);
    QPainter painter(w);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor border = hasError ? p.pillRed().fg : p.btnGhostBorder();
    // The half-pixel inset puts the centre of a 1-wide border on pixel centres and keeps the
    // stroke inside the widget.
    paintBox(painter, QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, p.btnGhostBg(), border, hasError ? 1.4 : 1);
    paintIcon(painter, icon, iconRect, p.muted());
    const TextStyle style = qv2Text(w, {.size = 14, .weight = placeholder ? weight::medium : weight::semibold,
                                        .color = placeholder ? p.mutedLight() : p.text()});
    painter.setFont(style.font(w->font()));
    painter.setPen(style.colorOr(p.text()));
    const bool rtl = w->layoutDirection() == Qt::RightToLeft;
    // Insets are given by reading direction and swapped here for right-to-left. With a width of
    // 300, a start inset of 42 and an end inset of 14, the text runs from 42 to 286 left-to-right
    // and from 14 to 258 right-to-left.
    const QRectF textBox = QRectF(w->rect()).adjusted(rtl ? endInset : startInset, 0, rtl ? -startInset : -endInset, 0);
    const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, int(textBox.width()));
    painter.drawText(textBox, startEdgeTextFlags(w->layoutDirection(), shown), shown);
}

} // namespace

// ---- date field -------------------------------------------------------------------

ReservationDateField::ReservationDateField(QString date, QDate today, bool dark,
                                           std::function<void(const QString&)> onPicked, QWidget* parent)
    : QWidget(parent), date_(std::move(date)), today_(today), dark_(dark), onPicked_(std::move(onPicked)),
      picker_([today](QWidget* anchor, QDate first, QDate last, QDate initial, DayPicked done) {
          // The day picker is held as a function with today already bound, so pick() passes just
          // the range, the initial day and the callback.
          showDayPicker(anchor, first, last, initial, today, std::move(done));
      })
{
    setObjectName(QStringLiteral("reservationDate"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(46);
}

void ReservationDateField::setHasError(bool hasError)
{
    hasError_ = hasError;
    update();
}

// The text is worked out at each paint from the stored yyyy-MM-dd string, so a language change
// needs a repaint and no stored label goes stale.
QString ReservationDateField::shownText() const
{
    if (date_.isEmpty())
        return reservationFormTexts(this).reservationDateHint();
    return StringLocalization::toLocalizedDate(date_, locale());
}

// Opens the picker and finishes in its callback, which stores the day, repaints and then tells the
// owner. A dismissed picker leaves the old date and sends nothing.
void ReservationDateField::pick()
{
    if (!picker_)
        return;
    const QDate current = QDate::fromString(date_, QStringLiteral("yyyy-MM-dd"));
    // A day outside the allowed range opens the picker at the nearest bound. An empty or
    // unreadable date gives an invalid QDate and opens it at the first day. The clamp needs
    // firstDate() not to be after lastDate().
    const QDate initial = current.isValid() ? std::clamp(current, firstDate(), lastDate()) : firstDate();
    // The callback may come after the field has been destroyed, for instance when the form closes
    // first, so it holds a guarded pointer and checks it.
    QPointer<ReservationDateField> self(this);
    picker_(this, firstDate(), lastDate(), initial, [self](std::optional<QDate> picked) {
        if (!self || !picked)
            return;
        // Written in the same format that pick() parses, so the next opening starts from this day.
        self->date_ = picked->toString(QStringLiteral("yyyy-MM-dd"));
        self->update();
        if (self->onPicked_)
            self->onPicked_(self->date_);
    });
}

QSize ReservationDateField::sizeHint() const { return {300, 46}; }

void ReservationDateField::paintEvent(QPaintEvent*)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The 18-wide icon sits 14 from the start edge: 14 to 32 left-to-right, or 268 to 286 in a
    // 300-wide field right-to-left. The text starts at 42, which leaves a gap of 10 on either
    // side.
    paintPickerBox(this, dark_, hasError_, showsPlaceholder(), shownText(), QStringLiteral("calendar"),
                   QRectF(rtl ? width() - 32 : 14, height() / 2.0 - 9, 18, 18), 42, 14);
}

void ReservationDateField::mousePressEvent(QMouseEvent* e)
{
    e->accept();
    if (e->button() == Qt::LeftButton)
        pick();
}

void ReservationDateField::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::LayoutDirectionChange)
        update();
    QWidget::changeEvent(e);
}

// ---- doctor drop-down -------------------------------------------------------------

ReservationDoctorDropdown::ReservationDoctorDropdown(QList<ClinicDoctor> doctors, bool dark,
                                                     std::function<void(qint64)> onChosen, QWidget* parent)
    : QWidget(parent), doctors_(std::move(doctors)), dark_(dark), onChosen_(std::move(onChosen))
{
    setObjectName(QStringLiteral("reservationDoctor"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(46);
}

// Changes the shown doctor without calling onChosen_, so the form can preselect one and not have
// it reported back as a user's choice.
void ReservationDoctorDropdown::setChosen(std::optional<qint64> id)
{
    chosen_ = id;
    update();
}

void ReservationDoctorDropdown::setHasError(bool hasError)
{
    hasError_ = hasError;
    update();
}

// True with no choice, and also when the chosen id is not in the list. shownText() uses the same
// match, so the muted style and the prompt text go together.
bool ReservationDoctorDropdown::showsPlaceholder() const
{
    return std::none_of(doctors_.cbegin(), doctors_.cend(),
                        [this](const ClinicDoctor& d) { return chosen_ && d.id == *chosen_; });
}

QString ReservationDoctorDropdown::shownText() const
{
    for (const ClinicDoctor& d : doctors_) {
        if (chosen_ && d.id == *chosen_)
            return d.name;
    }
    return reservationFormTexts(this).reservationSelectDoctor();
}

// Takes a position in doctors_, not a doctor id. Positions out of range are ignored; picking the
// current doctor again still reports it.
void ReservationDoctorDropdown::choose(int index)
{
    if (index < 0 || index >= doctors_.size())
        return;
    const qint64 id = doctors_[index].id;
    setChosen(id);
    if (onChosen_)
        onChosen_(id);
}

QSize ReservationDoctorDropdown::sizeHint() const { return {300, 46}; }

void ReservationDoctorDropdown::paintEvent(QPaintEvent*)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The chevron sits at the end edge, opposite to the date field's icon, which is why the larger
    // inset is now the end one: 36 keeps the text clear of a 16-wide icon placed 12 from the edge.
    paintPickerBox(this, dark_, hasError_, showsPlaceholder(), shownText(), icons::chevronDown(),
                   QRectF(rtl ? 12 : width() - 28, height() / 2.0 - 8, 16, 16), 14, 36);
}

void ReservationDoctorDropdown::mousePressEvent(QMouseEvent* e)
{
    e->accept();
    if (e->button() == Qt::LeftButton)
        openMenu();
}

void ReservationDoctorDropdown::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::LayoutDirectionChange)
        update();
    QWidget::changeEvent(e);
}

// Builds a fresh menu from doctors_ on each opening, so nothing has to be kept in step between
// openings.
void ReservationDoctorDropdown::openMenu()
{
    const Qv2Palette p(dark_);
    // Popped up, not run: the form keeps the one event loop while it is open.
    auto* menu = new QMenu(this);
    // The menu is parented to this widget and would otherwise pile up with each opening until the
    // widget is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setLayoutDirection(layoutDirection());
    menu->setStyleSheet(QStringLiteral("QMenu { background: %1; border: 1px solid %2; border-radius: 10px; padding: 4px; }")
                           .arg(p.card().name(QColor::HexArgb), p.cardBorder().name(QColor::HexArgb)));
    // The menu follows the field's width but does not get narrower than 200, so names stay
    // readable in a small field.
    const int width = std::max(this->width(), 200);
    for (int i = 0; i < doctors_.size(); ++i) {
        auto* action = new QWidgetAction(menu);
        auto* label = styledLabel(QString(), qv2Text(this, {.size = 14, .weight = weight::semibold, .color = &Qv2Palette::text}),
                                  menu);
        // A name takes at most two lines.
        label->setText(wrapTextLines(doctors_[i].name, label->font(), width - 28, 2).join(QLatin1Char('\n')));
        label->setContentsMargins(12, 8, 12, 8);
        label->setFixedWidth(width - 10);
        label->setStyleSheet(QStringLiteral("QLabel:hover { background: %1; border-radius: 8px; }")
                                 .arg(p.hover().name(QColor::HexArgb)));
        action->setDefaultWidget(label);
        // The entry carries its position, so doctors_ must keep its order while the menu is open.
        // With this as the context, the connection ends if the drop-down is destroyed.
        connect(action, &QAction::triggered, this, [this, i] { choose(i); });
        menu->addAction(action);
    }
    menu->popup(mapToGlobal(QPoint(0, height() + 4)));
}

// ---- scroll hint ------------------------------------------------------------------

ReservationScrollHintArrow::ReservationScrollHintArrow(bool dark, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), dark_(dark)
{
    setObjectName(QStringLiteral("reservationScrollHint"));
    // The drawing function captures dark by value and builds its palette on each paint, so it does
    // not depend on a member of the arrow.
    auto* button = new Qv2HoverBox([dark](QPainter& painter, const QRect& r, bool hovered, bool) {
        const Qv2Palette p(dark);
        const Qv2Pill chip = p.greenChip();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hovered ? QColor::fromRgba(brand::primary) : chip.bg);
        painter.drawEllipse(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
        paintIcon(painter, icons::chevronDown(), QRectF(r.center().x() - 8 + 0.5, r.center().y() - 8 + 0.5, 16, 16),
                  hovered ? QColor(Qt::white) : chip.fg);
    }, this);
    button->setObjectName(QStringLiteral("reservationScrollMore"));
    button->setFixedSize(30, 30);
    button->setOnTap(std::move(onTap));
    button_ = button;
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0);
    // The widget takes ownership of the effect here. The fade below keeps a plain pointer to it,
    // so installing another effect on the arrow would leave that pointer dangling.
    setGraphicsEffect(effect);
    fade_ = new AnimatedValue(this, 0, 180, QEasingCurve::OutCubic, [effect](double v) { effect->setOpacity(v); });
    // Starts out transparent to the mouse, matching the opacity of 0; setShown() changes both
    // together.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void ReservationScrollHintArrow::setShown(bool shown)
{
    // An unchanged request returns early, so repeated calls while scrolling do not restart the
    // fade.
    if (shown_ == shown)
        return;
    shown_ = shown;
    // Hidden, it lets every click through to the fields below it.
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    fade_->animateTo(shown ? 1 : 0);
}

double ReservationScrollHintArrow::opacity() const { return fade_->value(); }

void ReservationScrollHintArrow::paintEvent(QPaintEvent*)
{
    const Qv2Palette p(dark_);
    QPainter painter(this);
    QLinearGradient band(0, 0, 0, height());
    // The fade starts from the card colour at alpha 0 instead of plain transparent, so the band
    // changes in opacity without a dark tint in between. From 70 percent down it is solid, which
    // hides the fields behind the lower part of the button.
    QColor clear = p.card();
    clear.setAlpha(0);
    band.setColorAt(0, clear);
    band.setColorAt(0.7, p.card());
    painter.fillRect(rect(), band);
}

// Centres the button and keeps it 4 above the lower edge. In the 44-high band that placeHint()
// gives, the 30-high button starts at 10.
void ReservationScrollHintArrow::resizeEvent(QResizeEvent*)
{
    button_->move((width() - button_->width()) / 2, height() - button_->height() - 4);
}

// ---- scrollable fields ------------------------------------------------------------

ReservationScrollableFields::ReservationScrollableFields(QWidget* fields, bool dark, QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("reservationFields"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The hint arrow tells there is more; the wheel still scrolls.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(fields);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // Must follow setWidget(), which turns automatic background filling on for the widget it is
    // given. Left on, it would paint over the card.
    fields->setAutoFillBackground(false);
    // A child of the scroll area and not of the fields, so it stays at the bottom of the view
    // while the content moves beneath it.
    hint_ = new ReservationScrollHintArrow(dark, [this] { scrollMore(); }, this);
    scroll_ = new AnimatedValue(this, 0, 260, QEasingCurve::OutCubic,
                                [this](double v) { verticalScrollBar()->setValue(int(std::lround(v))); });
    // A scroll is judged at once, whereas a range change is judged a turn later, because it can
    // arrive in the middle of a layout pass.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { recompute(); });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { recomputeLater(); });
    fields->installEventFilter(this);
}

QSize ReservationScrollableFields::sizeHint() const
{
    // The whole height of the fields: the card decides how much of it shows.
    const QSize inner = widget() ? widget()->sizeHint() : QSize();
    return {inner.width(), inner.height()};
}

// Low enough that a short window can shrink the fields and scroll them, instead of forcing the
// card to their full height.
QSize ReservationScrollableFields::minimumSizeHint() const { return {0, 60}; }

// Moves on by 80 percent of the visible height, so some of what was visible stays in view. With a
// view of 300, a position of 100 and a maximum of 250, the target 340 is clamped to 250.
void ReservationScrollableFields::scrollMore()
{
    QScrollBar* bar = verticalScrollBar();
    const int target = std::clamp(bar->value() + int(viewport()->height() * 0.8), 0, bar->maximum());
    // The wheel moves the bar without updating scroll_. Syncing it first makes the animation start
    // where the view is now and not where the last animation ended.
    scroll_->jumpTo(bar->value());
    scroll_->animateTo(target);
}

void ReservationScrollableFields::recompute()
{
    const QScrollBar* bar = verticalScrollBar();
    // The hint shows while more than kHintThreshold is left below the view. When everything fits,
    // maximum and value are both 0 and it stays hidden.
    const bool shown = bar->maximum() - bar->value() > kHintThreshold;
    if (shown == hintShown_)
        return;
    hintShown_ = shown;
    hint_->setShown(shown);
}

void ReservationScrollableFields::recomputeLater()
{
    // A zero timer runs after the pending events, when the new sizes have been applied. With this
    // as the context, the call is dropped if the widget goes away first.
    QTimer::singleShot(0, this, [this] { recompute(); });
}

void ReservationScrollableFields::placeHint()
{
    const QRect view = viewport()->geometry();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. For a view at 0 with a
    // height of 300 the band covers rows 256 to 299.
    hint_->setGeometry(view.left(), view.bottom() + 1 - 44, view.width(), 44);
    hint_->raise();
}

void ReservationScrollableFields::resizeEvent(QResizeEvent* e)
{
    // The base class lays out the viewport first; placeHint() reads that geometry.
    QScrollArea::resizeEvent(e);
    placeHint();
    recomputeLater();
}

void ReservationScrollableFields::showEvent(QShowEvent* e)
{
    QScrollArea::showEvent(e);
    placeHint();
    recomputeLater();
}

bool ReservationScrollableFields::eventFilter(QObject* watched, QEvent* event)
{
    // Watches without consuming: the events go on to QScrollArea, which needs the same ones to
    // keep its scroll range right.
    if (watched == widget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        // The fields grew (an error line) or shrank: the card may place
        // itself anew, and the hint is decided again.
        if (event->type() == QEvent::LayoutRequest)
            updateGeometry();
        recomputeLater();
    }
    return QScrollArea::eventFilter(watched, event);
}

// ---- the form ---------------------------------------------------------------------

ReservationCreateForm::ReservationCreateForm(ReservationBloc* bloc, bool dark, QString date,
                                             std::optional<Reservation> reservation,
                                             const ClinicPreferencesService* preferences, const Clock* clock,
                                             OnSuccess onSuccess, std::function<void()> onCancel,
                                             std::function<void()> onNothingToDo, QWidget* parent)
    : QWidget(parent), bloc_(bloc), dark_(dark), reservation_(std::move(reservation)),
      onSuccess_(std::move(onSuccess)), onCancel_(std::move(onCancel)), onNothingToDo_(std::move(onNothingToDo)),
      date_(std::move(date)), country_(kDefaultPhoneCountry())
{
    setObjectName(QStringLiteral("reservationForm"));
    const Qv2Palette p(dark);
    const AppLocalizations& l10n = reservationFormTexts(parent);

    // A reservation switches the form to editing, and its date replaces the one passed in. If its
    // phone cannot be split, the default country stays selected.
    if (reservation_) {
        date_ = reservation_->date;
        gender_ = reservation_->gender;
        if (const auto split = splitPhoneE164(reservation_->phone)) {
            country_ = split->first;
        }
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("reservationFormBody"));
    auto* bodyColumn = new QVBoxLayout(body_);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    outer->addWidget(body_);

    // Parented at once, so every label inherits the window's language.
    auto* fields = new QWidget(body_);
    auto* column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(14);

    // The doctor box is made empty and hidden. loadDoctors() puts the drop-down in and shows it,
    // unless there is exactly one doctor.
    if (!isEdit()) {
        doctorBox_ = new ModalFormField(l10n.reservationDoctorLabel(), nullptr, dark, std::nullopt, fields);
        doctorBox_->hide();
        column->addWidget(doctorBox_);
    }

    name_ = new QLineEdit(fields);
    name_->setObjectName(QStringLiteral("reservationName"));
    // Only a cap on typing. The accepted length is tighter and is checked in computeErrors().
    name_->setMaxLength(200);
    if (reservation_)
        name_->setText(reservation_->fullName);
    // textEdited fires for typing but not for setText() or clear(), so filling in or resetting the
    // field does not start validation.
    connect(name_, &QLineEdit::textEdited, this, [this] { onFieldChanged(); });
    nameBox_ = new ModalFormField(l10n.reservationFullNameLabel(), name_, dark, std::nullopt, fields);
    column->addWidget(nameBox_);

    phone_ = new QLineEdit(fields);
    phone_->setObjectName(QStringLiteral("reservationPhone"));
    phoneFilter_ = preparePhoneInput(phone_, country_);
    // The chip lives inside the phone field. Its tap is ignored while a request runs, so the
    // country cannot change under the number being sent.
    chip_ = new CountryDialChip(country_, [this] {
        if (!busy_)
            pickCountry();
    }, phone_);
    phoneFilter_->setOnOtherCountry([this](const PhoneCountry& country) { selectCountry(country); });
    if (reservation_) {
        const auto split = splitPhoneE164(reservation_->phone);
        // A stored number that cannot be split is still shown, in local form, so the user can
        // correct it instead of facing an empty field.
        phone_->setText(split ? split->second : localFromE164(reservation_->phone));
    }
    connect(phone_, &QLineEdit::textEdited, this, [this] { onFieldChanged(); });
    phoneBox_ = new ModalFormField(l10n.reservationPhoneLabel(), phone_, dark, std::nullopt, fields);
    column->addWidget(phoneBox_);

    // The picker does not update itself here: the callback stores the value, hands it back for
    // display and then revalidates. genderPicker_ is read when a tap comes, by which time it has
    // been assigned.
    genderPicker_ = new ModalGenderPicker(gender_, dark, [this](const QString& value) {
        gender_ = value;
        genderPicker_->setValue(value);
        onFieldChanged();
    }, fields);
    column->addWidget(new ModalFormField(l10n.reservationGenderLabel() + QLatin1Char(' ') +
                                                    l10n.reservationOptional(),
                                                genderPicker_, dark, std::nullopt, fields));

    if (!isEdit()) {
        // The clock is read only when creating, so it must not be null then. Editing may pass
        // null, as EditReservationModal does.
        const QDate today = localToday(*clock);
        dateField_ = new ReservationDateField(date_, today, dark,
                                              [this](const QString& value) {
                                                  date_ = value;
                                                  onFieldChanged();
                                              },
                                              fields);
        dateBox_ = new ModalFormField(l10n.reservationDateLabel(), dateField_, dark, std::nullopt, fields);
        column->addWidget(dateBox_);
    }

    notes_ = new QPlainTextEdit(fields);
    notes_->setObjectName(QStringLiteral("reservationNotes"));
    // Without this, Tab would put a tab character into the notes and keyboard users could not move
    // on.
    notes_->setTabChangesFocus(true);
    keepTextAtStartEdge(notes_);
    notes_->setPlaceholderText(l10n.reservationNotesHint());
    decorateNotes(notes_, dark);
    // Room for two lines plus 30 for padding and border: a line spacing of 17 gives 64.
    notes_->setFixedHeight(QFontMetrics(notes_->font()).lineSpacing() * 2 + 30);
    if (reservation_)
        notes_->setPlainText(reservation_->notes);
    column->addWidget(new ModalFormField(l10n.reservationNotesLabel(), notes_, dark, std::nullopt, fields));

    scroll_ = new ReservationScrollableFields(fields, dark, body_);
    bodyColumn->addWidget(scroll_, 1);

    // The failure line sits below the scroll area and not inside it, so it is visible wherever the
    // fields are scrolled to.
    errorSlot_ = new QWidget(body_);
    auto* errorColumn = new QVBoxLayout(errorSlot_);
    errorColumn->setContentsMargins(0, 12, 0, 0);
    errorSlot_->hide();
    bodyColumn->addWidget(errorSlot_);
    bodyColumn->addSpacing(18);

    // Parented to the form and not to body_, so the dimming and pointer block in setBusy() do not
    // cover the buttons. They get the busy state on their own.
    actions_ = new ModalActions(l10n.reservationCancel(),
                                isEdit() ? l10n.reservationSaveChanges() : l10n.reservationCreateSubmit(),
                                [this] {
                                           if (!busy_ && onCancel_)
                                               onCancel_();
                                       },
                                       [this] { submit(); }, false, false, dark, this);
    outer->addWidget(actions_);

    applyPhoneCountry();
    // errors_ is still empty here, so this call just gives the fields their normal look and hints.
    showErrors();
    if (!isEdit())
        loadDoctors(preferences);
    LeaveGuard::forTextFields(this, {name_, phone_, notes_}, [this] { return busy_; });

    if (bloc) {
        connect(bloc, &StateHolderBase::stateChanged, this, [this] { follow(); });
        // Seeds the last busy flag from the current state, so the first follow() cannot mistake an
        // older result for a request that has just ended.
        if (const ReservationLoaded* s = reservationFormLoadedOf(bloc))
            lastLoadedBusy_ = isEdit() ? s->isUpdating : s->isCreating;
        // The signal reports later changes only; this call picks up the state the bloc is already
        // in.
        follow();
    }
}

ReservationDoctorDropdown* ReservationCreateForm::doctorDropdown() const
{
    // Uses isHidden() instead of isVisible(), so the answer does not depend on the window having
    // been shown yet.
    return doctor_ && doctorBox_ && !doctorBox_->isHidden() ? doctor_ : nullptr;
}

// Picks the first match of: the only doctor, the last one selected, the user's own id. Ids absent
// from the list are skipped. With doctors 4 and 7, a last selection of 9 and an own id of 7, the
// result is 7.
std::optional<qint64> ReservationCreateForm::preselectDoctor(const QList<ClinicDoctor>& doctors,
                                                              std::optional<qint64> lastSelected,
                                                              std::optional<qint64> own)
{
    if (doctors.size() == 1)
        return doctors.front().id;
    const auto listed = [&](std::optional<qint64> id) {
        return id && std::any_of(doctors.cbegin(), doctors.cend(), [&](const ClinicDoctor& d) { return d.id == *id; });
    };
    if (listed(lastSelected))
        return lastSelected;
    if (listed(own))
        return own;
    return std::nullopt;
}

// Turns an Iraqi international number into its local form: "+964770" and "964770" both become
// "0770". Other text comes back trimmed but otherwise unchanged.
QString ReservationCreateForm::localFromE164(const QString& text)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1String("+964")))
        return QLatin1Char('0') + t.mid(4);
    if (t.startsWith(QLatin1String("964")))
        return QLatin1Char('0') + t.mid(3);
    return t;
}

// Runs once, in the constructor, when creating. Without preferences the list stays empty and
// validation will ask for a doctor.
void ReservationCreateForm::loadDoctors(const ClinicPreferencesService* preferences)
{
    if (!preferences)
        return;
    // The store answers at once; three reads in the service's order.
    const QList<ClinicDoctor> doctors = preferences->getClinicDoctors();
    const std::optional<qint64> own = preferences->getDoctorId();
    const std::optional<qint64> last = preferences->getLastSelectedDoctorId();
    doctors_ = doctors;
    doctorsLoaded_ = true;
    chosenDoctor_ = preselectDoctor(doctors_, last, own);
    // Exactly one doctor is booked without asking.
    if (doctors_.size() != 1) {
        doctor_ = new ReservationDoctorDropdown(doctors_, dark_, [this](qint64 id) {
            chosenDoctor_ = id;
            onFieldChanged();
        });
        doctor_->setChosen(chosenDoctor_);
        auto* layout = static_cast<QVBoxLayout*>(doctorBox_->layout());
        // The drop-down is created without a parent and gets one here. The cast holds only as long
        // as ModalFormField lays itself out with a QVBoxLayout, and the index depends on the order
        // of its items.
        layout->insertWidget(2, doctor_);
        doctorBox_->show();
    }
    // Repeated because the drop-down did not exist when the constructor first called it.
    showErrors();
}

std::optional<qint64> ReservationCreateForm::effectiveDoctorId() const
{
    if (chosenDoctor_)
        return chosenDoctor_;
    if (doctors_.size() == 1)
        return doctors_.front().id;
    return std::nullopt;
}

// Changes nothing and returns one message per failing field. The keys must match those that
// showErrors() looks up. Doctor and date are checked only when creating, since the edit form has
// no such fields.
QMap<QString, QString> ReservationCreateForm::computeErrors() const
{
    const AppLocalizations& l10n = reservationFormTexts(this);
    QMap<QString, QString> errors;
    if (!isEdit() && !effectiveDoctorId())
        errors.insert(QStringLiteral("doctor"), l10n.reservationErrorDoctor());
    // Surrounding spaces do not count: " A " has length 1 and fails, while 2 and 60 both pass.
    const qsizetype nameLength = name_->text().trimmed().size();
    if (nameLength < 2 || nameLength > 60)
        errors.insert(QStringLiteral("name"), l10n.reservationErrorName());
    if (!isValidPhoneNumber(phone_->text(), country_))
        errors.insert(QStringLiteral("phone"), phoneInvalidMessage(l10n, country_));
    if (!isEdit() && date_.isEmpty())
        errors.insert(QStringLiteral("date"), l10n.reservationErrorDate());
    return errors;
}

// Spreads errors_ over the widgets without recomputing it, so callers set errors_ first. A field
// without an entry is cleared, which is how a corrected error disappears.
void ReservationCreateForm::showErrors()
{
    const auto errorOf = [this](const char* key) -> std::optional<QString> {
        const auto it = errors_.constFind(QLatin1String(key));
        return it == errors_.cend() ? std::nullopt : std::optional(*it);
    };
    const AppLocalizations& l10n = reservationFormTexts(this);
    if (doctorBox_)
        doctorBox_->setError(errorOf("doctor"));
    if (doctor_)
        doctor_->setHasError(errors_.contains(QStringLiteral("doctor")));
    nameBox_->setError(errorOf("name"));
    modalInputDecoration(name_, dark_, l10n.reservationFullNameHint(), errors_.contains(QStringLiteral("name")));
    phoneBox_->setError(errorOf("phone"));
    modalInputDecoration(phone_, dark_, phoneHint(l10n, country_), errors_.contains(QStringLiteral("phone")));
    // Comes after the phone field has been given its look, so the chip is placed on the field as
    // it will be shown.
    applyPhoneCountry();
    // dateBox_ and dateField_ are created together, so one check covers both.
    if (dateBox_) {
        dateBox_->setError(errorOf("date"));
        dateField_->setHasError(errors_.contains(QStringLiteral("date")));
    }
}

// The input filter and the dial chip both take their country here, which keeps what is accepted
// and what is shown in step with country_.
void ReservationCreateForm::applyPhoneCountry()
{
    phoneFilter_->setCountry(country_);
    placeDialChip(phone_, chip_, country_);
}

void ReservationCreateForm::onFieldChanged()
{
    // Nothing turns red while the form is first being filled in. After a submit, each edit
    // rechecks all the fields.
    if (!errorsShown_)
        return;
    errors_ = computeErrors();
    showErrors();
}

// Validates, builds the phone and then sends an event. It does not set the busy state itself: that
// comes back through the bloc's state and follow().
void ReservationCreateForm::submit()
{
    if (busy_)
        return;
    errors_ = computeErrors();
    errorsShown_ = true;
    showErrors();
    if (!errors_.isEmpty())
        return;
    // Building the number can still fail after validation has passed. That is reported as a phone
    // error, and nothing is sent.
    const std::optional<QString> phoneE164 = buildPhoneE164(phone_->text(), country_);
    if (!phoneE164) {
        errors_ = {{QStringLiteral("phone"), phoneInvalidMessage(reservationFormTexts(this), country_)}};
        showErrors();
        return;
    }
    // Once busy, the body blocks the pointer but not the keyboard, so focus is taken away to stop
    // typing from going on in the field.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    if (isEdit()) {
        submitEdit(*phoneE164);
        return;
    }
    if (!bloc_)
        return;
    const QString fullName = name_->text().trimmed();
    const QString notes = notes_->toPlainText().trimmed();
    // Kept for the success callback, so it names the person who was sent even if the field has
    // changed since.
    pendingName_ = fullName;
    // The doctor id can be dereferenced because computeErrors() has just found one. Empty gender
    // and notes are sent as absent and not as empty text.
    bloc_->add(ReservationCreateRequested{.doctorId = *effectiveDoctorId(),
                                          .date = date_,
                                          .fullName = fullName,
                                          .phone = *phoneE164,
                                          .gender = gender_.isEmpty() ? std::nullopt : std::optional(gender_),
                                          .notes = notes.isEmpty() ? std::nullopt : std::optional(notes)});
}

// Sends only what differs from the original reservation. If just the notes were edited, the
// changes hold the single key "notes". A cleared gender or note is sent as empty text, unlike when
// creating.
void ReservationCreateForm::submitEdit(const QString& phoneE164)
{
    const Reservation& r = *reservation_;
    const QString fullName = name_->text().trimmed();
    const QString notes = notes_->toPlainText().trimmed();
    Json changes = Json::object();
    if (fullName != r.fullName)
        changes["full_name"] = fullName.toStdString();
    // Compares the built E.164 number with the stored text, so a number stored in local form
    // counts as changed even if the user did not touch it.
    if (phoneE164 != r.phone.trimmed())
        changes["phone"] = phoneE164.toStdString();
    if (notes != r.notes)
        changes["notes"] = notes.toStdString();
    if (gender_ != r.gender)
        changes["gender"] = gender_.toStdString();
    // Nothing differs, so no request is made. The edit modal passes its close action for this
    // case.
    if (changes.empty()) {
        if (onNothingToDo_)
            onNothingToDo_();
        return;
    }
    if (!bloc_)
        return;
    pendingName_ = fullName;
    bloc_->add(ReservationUpdateRequested{r.id, std::move(changes)});
}

void ReservationCreateForm::selectCountry(const PhoneCountry& country)
{
    country_ = country;
    // Needed besides onFieldChanged(), which does nothing before the first submit: the chip, the
    // filter and the hint must follow the new country at once. onFieldChanged() then checks the
    // number against that country.
    showErrors();
    onFieldChanged();
}

void ReservationCreateForm::pickCountry()
{
    // The coroutine lambda captures nothing and takes its data as parameters. Parameters are
    // copied into the coroutine's frame, while captures would die with the lambda as soon as
    // pickCountry() returns.
    auto picking = [](QPointer<ReservationCreateForm> form, PhoneCountry current) -> QCoro::Task<> {
        auto chosen = co_await showCountryPickerSheet(form.data(), std::move(current));
        // The form may have been closed while the sheet was open, so the guarded pointer is
        // checked after the wait. Dismissing the sheet leaves the country as it was.
        if (form && chosen)
            form->selectCountry(*chosen);
    };
    picking(QPointer<ReservationCreateForm>(this), country_);
}

// Prepares the form for another booking on the same day: date and doctor are kept. The errors are
// cleared and errorsShown_ goes back to false, so the emptied fields are not marked as wrong.
void ReservationCreateForm::resetFieldsExceptDate()
{
    name_->clear();
    phone_->clear();
    notes_->clear();
    gender_.clear();
    genderPicker_->setValue(gender_);
    country_ = kDefaultPhoneCountry();
    errors_.clear();
    errorsShown_ = false;
    showErrors();
}

// Runs on each state change and acts on the moment a request ends, so unrelated changes to the
// list do not report a result again.
void ReservationCreateForm::follow()
{
    const ReservationLoaded* s = reservationFormLoadedOf(bloc_);
    if (!s) {
        // Nothing to follow without a list: neither busy nor failed.
        setBusy(false);
        setFailure(std::nullopt);
        return;
    }
    const bool busy = isEdit() ? s->isUpdating : s->isCreating;
    std::optional<Failure> failure = isEdit() ? s->updateError : s->createError;
    // Not shown inline, because it ends the edit form further down instead.
    if (isEdit() && failure && isInvalidState(*failure))
        failure.reset();
    // Only a change from busy to idle counts. The flag is stored before the callbacks run, so a
    // state change caused by one of them does not report the same result twice.
    const bool settled = lastLoadedBusy_ && !busy;
    lastLoadedBusy_ = busy;
    setBusy(busy);
    setFailure(failure);
    if (!settled)
        return;
    const QString name = pendingName_.value_or(name_->text().trimmed());
    if (!isEdit()) {
        // The failure is already on display through setFailure(); the fields keep their content
        // for another try.
        if (s->createError)
            return;
        // Copied because s points into the bloc's state, which the callback could cause to change.
        const std::optional<Reservation> created = s->lastCreated;
        resetFieldsExceptDate();
        pendingName_.reset();
        if (onSuccess_)
            onSuccess_(name, created);
        return;
    }
    if (!s->updateError) {
        pendingName_.reset();
        if (onSuccess_)
            onSuccess_(name, std::nullopt);
    } else if (isInvalidState(*s->updateError)) {
        // The failure held back above ends here through the same callback as an edit without
        // changes. Other update failures leave the form open with the inline message.
        if (onNothingToDo_)
            onNothingToDo_();
    }
}

void ReservationCreateForm::setBusy(bool busy)
{
    // The effect exists only while busy, so this skips a repeated busy call. A repeated idle call
    // runs through and ends in the same look.
    if (busy_ == busy && body_->graphicsEffect())
        return;
    busy_ = busy;
    auto* effect = new QGraphicsOpacityEffect(body_);
    effect->setOpacity(busy ? 0.6 : 1.0);
    // Installing an effect hands it to body_ and deletes the previous one; passing null removes
    // it. When idle, the new effect was not installed, so it is deleted by hand.
    body_->setGraphicsEffect(busy ? effect : nullptr);
    if (!busy)
        delete effect;
    // The fields take no pointer input while the request runs.
    body_->setAttribute(Qt::WA_TransparentForMouseEvents, busy);
    actions_->setBusy(busy);
}

void ReservationCreateForm::setFailure(std::optional<Failure> failure)
{
    // Called on each state change, so an unchanged failure keeps its label instead of rebuilding
    // it. The second test makes sure that the label is there exactly when there is a failure.
    if (failure == failure_ && (inlineError_ != nullptr) == failure.has_value())
        return;
    failure_ = failure;
    // Deleting the widget also takes it out of the slot's layout; deleting null does nothing.
    delete inlineError_;
    inlineError_ = nullptr;
    if (failure) {
        inlineError_ = new ModalInlineError(FailureResolver::toMessage(*failure, reservationFormTexts(this)), dark_, errorSlot_, {.alertIcon = true});
        errorSlot_->layout()->addWidget(inlineError_);
    }
    // Hiding the slot also removes its upper margin of 12, so the card has no gap when there is no
    // failure.
    errorSlot_->setVisible(failure.has_value());
}

// ---- modals -----------------------------------------------------------------------

ReservationFormModal::ReservationFormModal(QString title, bool dark, std::function<void()> onClose, QWidget* parent)
    : ModalShell(std::move(title), nullptr, dark, std::move(onClose), kMaxWidth, std::nullopt, false, parent)
{
}

// The shell is built without content and gets the form afterwards, because the form needs the
// modal as its parent. form_ is kept for the Escape check.
void ReservationFormModal::setForm(ReservationCreateForm* form)
{
    form_ = form;
    addToBody(form);
}

void ReservationFormModal::keyPressEvent(QKeyEvent* e)
{
    // Escape is the back action, refused while the request runs.
    if (e->key() == Qt::Key_Escape && form_ && form_->busy()) {
        // Accepting the event stops it from reaching the shell or a parent, which could close the
        // window in the middle of a request.
        e->accept();
        return;
    }
    ModalShell::keyPressEvent(e);
}

CreateReservationModal::CreateReservationModal(ReservationBloc* bloc, const ClinicPreferencesService* preferences,
                                               const Clock* clock, bool dark, QString date,
                                               std::function<void()> onClose, OnCreated onCreated, QWidget* parent)
    : ReservationFormModal(reservationFormTexts(parent).reservationNewTitle(), dark, onClose, parent)
{
    setObjectName(QStringLiteral("CreateReservationModal"));
    // onClose is passed on by copy, as it serves both the shell and the form's cancel button. The
    // empty argument is the nothing-to-do callback, which only editing uses.
    setForm(new ReservationCreateForm(
        bloc, dark, std::move(date), std::nullopt, preferences, clock,
        [onCreated = std::move(onCreated)](const QString& name, const std::optional<Reservation>& created) {
            // onCreated takes the reservation itself, so it is skipped when the state carries
            // none.
            if (onCreated && created)
                onCreated(name, *created);
        },
        onClose, {}, this));
}

EditReservationModal::EditReservationModal(ReservationBloc* bloc, bool dark, Reservation reservation,
                                           std::function<void()> onClose,
                                           std::function<void(const QString& fullName)> onSaved, QWidget* parent)
    : ReservationFormModal(reservationFormTexts(parent).reservationEditTitle(), dark, onClose, parent)
{
    setObjectName(QStringLiteral("EditReservationModal"));
    // Preferences and clock may be null here because editing builds neither the doctor nor the
    // date field. onClose is passed twice: for cancel and for nothing to do.
    setForm(new ReservationCreateForm(
        bloc, dark, QString(), std::move(reservation), nullptr, nullptr,
        [onSaved = std::move(onSaved)](const QString& name, const std::optional<Reservation>&) {
            if (onSaved)
                onSaved(name);
        },
        onClose, onClose, this));
}

ResponsiveModal* showCreateReservationModal(QWidget* context, ReservationBloc* bloc,
                                            const ClinicPreferencesService* preferences, const Clock* clock, bool dark,
                                            const QString& date, CreateReservationModal::OnCreated onCreated)
{
    // The builder captures the arguments by reference, so it has to run before openFilling()
    // returns. The callbacks inside it outlive that call and therefore hold host and onCreated by
    // value.
    return ResponsiveModal::openFilling(context, [&](QWidget* host) -> QWidget* {
        return new CreateReservationModal(
            bloc, preferences, clock, dark, date,
            closingModalOf(host),
            [host, onCreated](const QString& name, const Reservation& created) {
                // closingModalOf() returns a function, which the trailing call runs at once. The
                // inner lambda refers to name and created, which are valid only during this call,
                // so it must not be stored for later.
                closingModalOf(host, [&] {
                    if (onCreated)
                        onCreated(name, created);
                })();
            },
            host);
    });
}

// Follows the same pattern as the create function. The modal takes its own copy of the
// reservation, which submitEdit() later compares the fields with.
ResponsiveModal* showEditReservationModal(QWidget* context, ReservationBloc* bloc, bool dark,
                                          const Reservation& reservation,
                                          std::function<void(const QString& fullName)> onSaved)
{
    return ResponsiveModal::openFilling(context, [&](QWidget* host) -> QWidget* {
        return new EditReservationModal(
            bloc, dark, reservation,
            closingModalOf(host),
            [host, onSaved](const QString& name) {
                // Also run at once, since name is captured by reference and is valid only during
                // this callback.
                closingModalOf(host, [&] {
                    if (onSaved)
                        onSaved(name);
                })();
            },
            host);
    });
}

} // namespace orv
