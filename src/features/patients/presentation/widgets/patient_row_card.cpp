/*
 * Builds one patient's row as a card and keeps it current without rebuilding it. The card's
 * constructor creates its parts once, then refreshTexts() writes texts and colours and arrange()
 * shows or hides parts by width; later events call the one they concern. Taps on the buttons run
 * the page's callbacks with the card's own profile. The last visit is a widget of its own, with
 * its own hover and pin state and its own refresh. Both classes keep the Clock by pointer, so it
 * must outlive them.
 */
#include "features/patients/presentation/widgets/patient_row_card.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "features/patients/presentation/widgets/last_visit_label.h"

#include "core/contact/contact_call_modal.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "core/util/iraqi_phone.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_hover_lift.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"
#include "core/widgets/qv2_widgets/theme_follow.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>

namespace orv {

namespace {

// Goes by the widget's own locale at each call, so a refresh after a LocaleChange event gets the
// new language.
const AppLocalizations& texts(const QWidget* w) { return AppLocalizations::of(w->locale()); }

// A small square icon button drawn in the row's colours.
Qv2HoverBox* iconButton(const QString& icon, int side, QWidget* parent)
{
    // The palette is looked up at each paint, so a theme change needs a repaint and not a new
    // button.
    auto* button = new Qv2HoverBox([icon, parent](QPainter& p, const QRect& r, bool hovered, bool) {
        const Qv2Palette pal = Qv2Palette::of(parent);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the outline on pixel centres, which keeps a one-pixel line
        // sharp under antialiasing: a side of 26 gives a box from 0.5 to 25.5.
        paintBox(p, QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 10, hovered ? pal.btnHover() : pal.btnGhostBg(),
                 pal.btnGhostBorder());
        const QRectF glyph(r.center().x() - 8 + 0.5, r.center().y() - 8 + 0.5, 16, 16);
        paintIcon(p, icon, glyph, hovered ? pal.text() : pal.btnText());
    }, parent);
    button->setFixedSize(side, side);
    button->setTapCursor(Qt::PointingHandCursor);
    return button;
}

// "Patient file": a document icon and the label in one line.
Qv2HoverBox* patientFileButton(QWidget* parent)
{
    auto* button = new Qv2HoverBox([parent](QPainter& p, const QRect& r, bool hovered, bool) {
        const Qv2Palette pal = Qv2Palette::of(parent);
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 10, hovered ? pal.btnHover() : pal.btnGhostBg(),
                 pal.btnGhostBorder());
        const TextStyle style = qv2Text(parent, {.size = 12.5, .weight = weight::bold, .color = &Qv2Palette::btnText});
        // The label is fetched while painting, so no text is stored that a language change would
        // have to replace.
        paintRow(p, parent, QRectF(r),
                 {RowPiece::icon(QStringLiteral("file-text"), 15, pal.btnText()), RowPiece::gap(6),
                  RowPiece::text(texts(parent).patientsPatientFile(), style)});
    }, parent);
    button->setFixedHeight(34);
    button->setTapCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// ---- PatientLastVisit

PatientLastVisit::PatientLastVisit(std::optional<QDateTime> when, const Clock& clock, QWidget* parent)
    : QWidget(parent), when_(std::move(when)), clock_(&clock), label_(new QLabel(this)), value_(new QLabel(this))
{
    setObjectName(QStringLiteral("PatientLastVisit"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* icon = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        p.setRenderHint(QPainter::Antialiasing);
        paintIcon(p, QStringLiteral("calendar"), QRectF(r), Qv2Palette::of(this).muted());
    }, this);
    icon->setFixedSize(16, 16);
    // Mouse events pass through the icon to this widget, so a click on it pins just like a click
    // beside it.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    label_->setTextFormat(Qt::PlainText);
    value_->setTextFormat(Qt::PlainText);
    // A date in either digits stands under its label, at the start side.
    keepTextAtStartEdge(label_);
    keepTextAtStartEdge(value_);
    column->addStretch(1);
    column->addWidget(label_);
    column->addWidget(value_);
    column->addStretch(1);
    row->addLayout(column, 1);
    // The hand cursor appears only with a date, matching mousePressEvent(), which ignores clicks
    // without one.
    if (when_)
        setCursor(Qt::PointingHandCursor);
    refresh();
}

QString PatientLastVisit::valueText() const { return value_->text(); }

// Rewrites both labels from when_, hovered_ and pinned_ alone, so it can be called after any
// change, in any order.
void PatientLastVisit::refresh()
{
    const auto& l = texts(this);
    label_->setText(l.patientsLastVisit());
    applyTextStyle(label_, qv2Text(this, {.size = 11, .weight = weight::semibold, .color = &Qv2Palette::muted}));
    // Without a date there is no second form to show, so hover and pin play no part.
    if (!when_) {
        value_->setText(l.patientsNoVisitsYet());
        applyTextStyle(value_, qv2Text(this, {.size = 13, .weight = weight::semibold, .color = &Qv2Palette::muted}));
        return;
    }
    // Hovering shows the other form; a click makes it the resting one.
    const bool absolute = hovered_ != pinned_;
    // lastVisitRelativeLabel() leaves its digits as they are, so they are put into the locale's
    // digits here.
    const QString text = absolute
                             ? DateTimeLocalization::toLocalized(*when_, locale(), u"dd/MM/yyyy")
                             : StringLocalization::toLocalized(
                                   lastVisitRelativeLabel(l, *when_, localToday(*clock_)), locale());
    value_->setText(text);
    applyTextStyle(value_, qv2Text(this, {.size = 13, .weight = weight::bold, .color = &Qv2Palette::text}));
}

void PatientLastVisit::enterEvent(QEnterEvent*)
{
    hovered_ = true;
    refresh();
}

void PatientLastVisit::leaveEvent(QEvent*)
{
    hovered_ = false;
    refresh();
}

// A click usually comes while hovered, so the text goes back to the old form first: unpinned and
// hovered shows the date, the click makes both flags true and shows the relative text, and leaving
// then rests on the date.
void PatientLastVisit::mousePressEvent(QMouseEvent*)
{
    if (!when_)
        return;
    pinned_ = !pinned_;
    refresh();
}

void PatientLastVisit::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // A new locale changes the words and digits, a new palette the colours; refresh() covers both.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

// ---- PatientRowCard

std::optional<qint64> patientRowAge(const PatientProfile& profile, QDate today)
{
    // The stored age may itself be absent, in which case the row shows no age.
    if (!profile.dateOfBirth || !profile.dateOfBirth->isValid())
        return profile.age;
    const QDate born = profile.dateOfBirth->date();
    // A birth date after today would count negative years, so the stored age stands in.
    if (born > today)
        return profile.age;
    // The year difference is one too high until this year's birthday: born 20 August 2000, 19
    // August 2024 gives 24 and then 23, and the next day gives 24. Someone born on 29 February
    // turns a year older on 1 March in a common year.
    qint64 years = today.year() - born.year();
    if (today.month() < born.month() || (today.month() == born.month() && today.day() < born.day()))
        --years;
    return years;
}

PatientRowCard::PatientRowCard(PatientProfile profile, bool canReadProfile, PatientRowActions actions,
                               const Clock& clock, QWidget* parent)
    : QWidget(parent), profile_(std::move(profile)), canReadProfile_(canReadProfile),
      actions_(std::move(actions)), clock_(&clock)
{
    setObjectName(QStringLiteral("patient-%1").arg(profile_.id));
    setCursor(Qt::PointingHandCursor);
    setAccessibleRoleOf(this, QAccessible::ListItem);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* body = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        const Qv2Palette pal = Qv2Palette::of(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 16, pal.card(), pal.cardBorder());
    }, nullptr);
    // The lift wraps the body, so the outer layout holds just the lift while the row's own layout
    // sits inside the body.
    lift_ = new Qv2HoverLift(body, 16, this);
    outer->addWidget(lift_);

    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(14);

    // Neutral for anything but exactly "male" or "female".
    avatar_ = new GenderAvatar(profile_.gender, 22, body);
    avatar_->setFixedSize(46, 46);
    row->addWidget(avatar_, 0, Qt::AlignVCenter);

    auto* main = new QVBoxLayout;
    main->setSpacing(4);
    main->addStretch(1);
    // A Latin name keeps to the start edge in Arabic too, cut to the width
    // its label is given.
    name_ = elidedLabel(QString(), {}, body);
    name_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    name_->setMinimumWidth(40);
    // Ignored keeps the name's full width out of the layout, so a long name takes the room left
    // over instead of pushing the other parts out; the minimum of 40 still holds.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    main->addWidget(name_);
    auto* phoneRow = new QHBoxLayout;
    phoneRow->setSpacing(8);
    contact_ = iconButton(icons::phone(), 26, body);
    contact_->setOnTap([this] {
        // An unset callback is skipped here, since calling an empty std::function throws.
        if (actions_.contact)
            actions_.contact(profile_);
    });
    phoneRow->addWidget(contact_);
    phone_ = new QLabel(body);
    phone_->setTextFormat(Qt::PlainText);
    phone_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Set on the label itself so that it does not inherit a right-to-left direction from its
    // parents; a phone number reads left to right in Arabic too.
    phone_->setLayoutDirection(Qt::LeftToRight);
    phoneRow->addWidget(phone_);
    phoneRow->addStretch(1);
    main->addLayout(phoneRow);
    const auto openFile = [this] {
        if (actions_.openFile)
            actions_.openFile(profile_);
    };
    // Both file buttons are made up front, this one under the phone and fileSide_ further along
    // the row. arrange() shows at most one of them, so a resize never has to move a button between
    // layouts.
    fileUnder_ = patientFileButton(body);
    fileUnder_->setFixedWidth(128);
    fileUnder_->setOnTap(openFile);
    main->addWidget(fileUnder_, 0, Qt::AlignLeading);
    main->addStretch(1);
    row->addLayout(main, 1);

    // Painted rather than filled as its background: a widget that fills its
    // background is opaque, and the list's region of opaque children, one
    // rectangle per card, is worked out again for every card added or moved.
    divider_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        p.fillRect(r, Qv2Palette::of(this).divider());
    }, body);
    divider_->setFixedWidth(1);
    divider_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(divider_);
    // The visit is handed over once and profile_ is not changed after construction. A changed row
    // therefore needs a new card, which PatientCardList::setRows() asks its builder for.
    lastVisit_ = new PatientLastVisit(profile_.lastVisitAt, clock, body);
    lastVisit_->setFixedWidth(150);
    row->addWidget(lastVisit_);

    fileSide_ = patientFileButton(body);
    fileSide_->setFixedWidth(128);
    fileSide_->setOnTap(openFile);
    row->addWidget(fileSide_, 0, Qt::AlignVCenter);

    // The slot keeps its width without an age, so the edit buttons line up.
    ageSlot_ = new QWidget(body);
    ageSlot_->setFixedWidth(74);
    auto* ageRow = new QHBoxLayout(ageSlot_);
    ageRow->setContentsMargins(0, 0, 0, 0);
    ageRow->addStretch(1);
    age_ = new QLabel(ageSlot_);
    age_->setTextFormat(Qt::PlainText);
    age_->setAlignment(Qt::AlignCenter);
    age_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ageRow->addWidget(age_, 0, Qt::AlignVCenter);
    row->addWidget(ageSlot_);

    edit_ = iconButton(QStringLiteral("pencil"), 38, body);
    edit_->setOnTap([this] {
        if (actions_.edit)
            actions_.edit(profile_);
    });
    row->addWidget(edit_, 0, Qt::AlignVCenter);

    // These two use the parts created above, so they come after them. The width is not yet the one
    // the list gives; resizeEvent() arranges again when it arrives.
    refreshTexts();
    arrange();
    // The name, phone and age take their colours from the theme.
    followTheme(this, [this](const Qv2Palette&) { refreshTexts(); });
}

// Chosen by permission and width, the same tests arrange() uses, and not by asking which button is
// visible; it therefore also answers for a card that is not shown yet.
Qv2HoverBox* PatientRowCard::fileButton() const
{
    if (!canReadProfile_)
        return nullptr;
    return fileBeside() ? fileSide_ : fileUnder_;
}

bool PatientRowCard::fileBeside() const { return width() >= kFileBesideFrom; }

// Hidden parts take no room in the row's layout. With the right to open files, a width of 500
// shows the file button under the phone and no last visit, 700 adds the divider and last visit,
// and 860 moves the file button beside them.
void PatientRowCard::arrange()
{
    const int w = width();
    const bool wide = w >= kLastVisitFrom;
    divider_->setVisible(wide);
    lastVisit_->setVisible(wide);
    // The two width tests are exact opposites, so both buttons can never show together; without
    // the right to open files both stay hidden.
    fileSide_->setVisible(canReadProfile_ && w >= kFileBesideFrom);
    fileUnder_->setVisible(canReadProfile_ && w < kFileBesideFrom);
}

// Writes every text again from profile_, so repeated calls are harmless. The last visit is left
// out because it refreshes itself on its own change events.
void PatientRowCard::refreshTexts()
{
    const auto& l = texts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    name_->setFullText(profile_.fullName);
    applyTextStyle(name_, qv2Text(this, {.size = 15, .weight = weight::extraBold, .color = &Qv2Palette::heading}));
    phone_->setText(LocalizedPhoneDisplay::toLocalizedPhone(profile_.phone, locale()));
    applyTextStyle(phone_, qv2Tabular(qv2Text(this, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted})));
    // The button shows only an icon, so the tooltip and the accessible name are where its meaning
    // is put into words.
    contact_->setToolTip(l.patientsContact());
    contact_->setAccessibleName(l.patientsContact());
    edit_->setToolTip(l.patientsEdit());
    edit_->setAccessibleName(l.patientsEdit());
    // Tests whether an age is known, not its value, so an infant of 0 years still gets a chip.
    if (const auto years = patientRowAge(profile_, localToday(*clock_))) {
        age_->setText(l.patientsAgeYears(NumLocalization::toLocalized(*years, locale())));
        const Qv2Pill chip = pal.neutralChip();
        applyTextStyle(age_, qv2Text(this, {.size = 12, .weight = weight::bold, .color = chip.fg}));
        // The colour goes in the sheet too: a sheet put back the palette the
        // label had when it was first styled, so a theme switch kept the old one.
        age_->setStyleSheet(
            QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 3px 9px; }")
                .arg(chip.bg.name(QColor::HexArgb), chip.fg.name(QColor::HexArgb)));
    } else {
        age_->clear();
        // The sheet goes as well as the text, because its padding and background would still draw
        // a small empty chip.
        age_->setStyleSheet({});
    }
}

void PatientRowCard::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    arrange();
}

void PatientRowCard::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Palette changes are not handled here, as followTheme() in the constructor already runs
    // refreshTexts() for them.
    if (e->type() == QEvent::LocaleChange)
        refreshTexts();
    if (e->type() == QEvent::LayoutDirectionChange)
        arrange();
}

// Qt sends no leave event when the pointer moves from a widget onto its child, so the card stays
// lifted over its buttons and labels.
void PatientRowCard::enterEvent(QEnterEvent*) { lift_->setHovered(true); }
void PatientRowCard::leaveEvent(QEvent*) { lift_->setHovered(false); }

} // namespace orv
