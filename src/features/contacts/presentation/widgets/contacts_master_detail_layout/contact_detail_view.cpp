/*
 * Shows one contact on the detail side as a heading row followed by icon rows, or a centred prompt
 * when there is no contact to show. The phone row, the detail view and the prompt build their
 * children once in the constructor, then call refresh() to fill in translated words, colours and
 * pixmaps. changeEvent() calls the same refresh(), so a new language or theme restyles the
 * existing widgets instead of rebuilding them. The contact is fixed at construction, so other data
 * needs a new view. Edit and delete leave through the callbacks passed in, while copying and
 * opening WhatsApp are handled by the phone row itself.
 */
#include "features/contacts/presentation/widgets/contacts_master_detail_layout/contact_detail_view.h"

#include "features/contacts/presentation/widgets/contacts_master_detail_layout/contact_visuals.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/qv2_palette.h"
#include "core/util/iraqi_phone.h"
#include "core/util/launchers.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/launch_context.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"

#include <QClipboard>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

// Draws a rounded square with a centred icon. The colours are baked into the pixmap, so callers
// have to make a new one when the palette changes.
QPixmap tilePixmap(const QString& icon, int side, const QColor& fill, const QColor& color, double radius)
{
    QPixmap pixmap(side * 2, side * 2);
    // Twice the pixels at ratio 2 keeps the tile sharp on dense screens while the painter still
    // works in logical units: side 32 gives 64 x 64 pixels that lay out as 32 x 32.
    pixmap.setDevicePixelRatio(2);
    // A new pixmap starts with undefined content, which would show in the corners outside the
    // rounded box.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paintBox(p, QRectF(0, 0, side, side), radius, fill);
    // The icon takes half the side and is centred: for side 32 it is 16 wide and starts at 8.
    const double inner = side / 2.0;
    paintIcon(p, icon, QRectF((side - inner) / 2, (side - inner) / 2, inner, inner), color);
    return pixmap;
}

// The white chat icon on the messaging green.
class WhatsAppButton : public Qv2Hover {
public:
    WhatsAppButton(std::function<void()> onTap, QWidget* parent) : Qv2Hover(parent)
    {
        setFixedSize(26, 26);
        setOnTap(std::move(onTap));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The fill is chosen at paint time from the hover state and two fixed brand colours, so
        // this button needs no refresh() on a theme change.
        paintBox(p, QRectF(rect()), 8, QColor::fromRgba(hovered() ? brand::messagingHover : brand::messaging));
        paintIcon(p, icons::chat(), QRectF(6, 6, 14, 14), Qt::white);
    }
};

} // namespace

// phone_ keeps the number as it was passed in; the shown and copied forms are derived from it when
// needed. The launcher is held by pointer, so it has to outlive this widget.
ContactPhoneField::ContactPhoneField(QString phone, UrlLauncher& launcher, QWidget* parent)
    : QWidget(parent), phone_(std::move(phone)), launcher_(&launcher)
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    label_ = styledLabel(QString(), {}, this);
    col->addWidget(label_);
    auto* rowHost = new QWidget(this);
    auto* row = new QHBoxLayout(rowHost);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    number_ = styledLabel(QString(), {}, rowHost);
    number_->setObjectName(QStringLiteral("contactPhoneNumber"));
    number_->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the field watches the label's mouse events in
    // eventFilter() instead.
    number_->installEventFilter(this);
    row->addWidget(number_);
    copy_ = new ContactIconButton(icons::copy(), 24, false, [this] { copy(); }, rowHost);
    copy_->setObjectName(QStringLiteral("contactPhoneCopy"));
    // Opacity is used rather than hide() so the icon keeps its place in the row and the WhatsApp
    // button does not shift when the pointer enters or leaves.
    copyOpacity_ = new QGraphicsOpacityEffect(copy_);
    copyOpacity_->setOpacity(0);
    copy_->setGraphicsEffect(copyOpacity_);
    copyFade_ = new QPropertyAnimation(copyOpacity_, "opacity", this);
    copyFade_->setDuration(150);
    row->addWidget(copy_);
    whatsApp_ = new WhatsAppButton([this] { openWhatsApp(); }, rowHost);
    whatsApp_->setObjectName(QStringLiteral("contactPhoneWhatsApp"));
    row->addWidget(whatsApp_);
    // Takes up the spare width, so the number and its two buttons stay together at the start of
    // the row.
    row->addStretch();
    col->addWidget(rowHost);
    refresh();
}

// Works from phone_ and not from the label's text, which may hold localized digits and direction
// marks that would spoil a paste elsewhere.
void ContactPhoneField::copy()
{
    QGuiApplication::clipboard()->setText(latinizeDigits(iraqiPhoneToLocal(phone_)));
    AppSnackbar::info(this, AppLocalizations::of(locale()).contactsCopied());
}

// Passes the number as stored, not the local form shown in the label.
void ContactPhoneField::openWhatsApp() { launchWhatsApp(*launcher_, snackbarLaunchContext(this), phone_); }

// Starts from the current opacity so that a quick enter and leave does not jump: leaving when the
// icon has reached 0.4 fades from 0.4 to 0, not from 1.
void ContactPhoneField::fadeCopy(bool in)
{
    copyFade_->stop();
    copyFade_->setStartValue(copyOpacity_->opacity());
    copyFade_->setEndValue(in ? 1.0 : 0.0);
    copyFade_->start();
}

// The whole field counts as the hover area, the caption included, and moving onto a child such as
// the copy icon does not count as leaving it.
void ContactPhoneField::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    fadeCopy(true);
}

void ContactPhoneField::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    fadeCopy(false);
}

bool ContactPhoneField::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the release of the left button only, so a right click on the number does not copy.
    if (watched == number_ && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        copy();
    // The event is not consumed here, so the label still handles the release itself.
    return QWidget::eventFilter(watched, event);
}

void ContactPhoneField::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

void ContactPhoneField::refresh()
{
    const auto& l10n = AppLocalizations::of(locale());
    const auto pal = Qv2Palette::of(this);
    label_->setText(l10n.contactsPhone());
    styleContactsLabel(label_, {.size = 12, .weight = weight::semibold}, pal.muted());
    // The number's own marks keep it left to right inside an Arabic row.
    number_->setText(LocalizedPhoneDisplay::toLocalizedPhone(phone_, locale()));
    styleContactsLabel(number_, {.size = 15, .weight = weight::semibold}, pal.text());
    copy_->setToolTip(l10n.contactsCopyPhone());
    whatsApp_->setToolTip(l10n.contactsOpenWhatsApp());
}

// Builds the rows from the contact's data, so which rows and buttons exist is settled here. The
// members of parts that are left out stay null, and later code has to check for that.
ContactDetailView::ContactDetailView(Contact contact, UrlLauncher& launcher, std::function<void()> onEdit,
                                     std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent), contact_(std::move(contact))
{
    QWidget* body = contactsScrollBody(this);
    // The cast relies on contactsScrollBody() giving its body a QVBoxLayout; another layout type
    // there would make it undefined behaviour.
    auto* col = static_cast<QVBoxLayout*>(body->layout());
    col->setSpacing(18);

    auto* head = new QHBoxLayout;
    head->setSpacing(14);
    head->addWidget(new ContactAvatar(contact_.source, 52, body), 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(6);
    // Wrapped text would take its side from its own script (a Latin name in
    // an Arabic page): it starts at the page's reading side instead.
    name_ = styledLabel(QString(), {}, body, {.wrap = true, .startEdge = true, .selectable = true});
    name_->setObjectName(QStringLiteral("contactDetailName"));
    names->addWidget(name_);
    badge_ = styledLabel(QString(), {}, body);
    badge_->setObjectName(QStringLiteral("contactDetailBadge"));
    // The alignment keeps the badge as wide as its text; without it the coloured pill would
    // stretch over the whole name column.
    names->addWidget(badge_, 0, Qt::AlignLeading);
    // The stretch gives the names the spare width, which pushes the buttons to the far edge.
    head->addLayout(names, 1);
    // For any other source the two buttons are not created, and editButton() and deleteButton()
    // return null.
    if (contact_.source == ContactSource::clinic) {
        edit_ = new ContactIconButton(QStringLiteral("pen"), 34, false, std::move(onEdit), body);
        edit_->setObjectName(QStringLiteral("contactDetailEdit"));
        delete_ = new ContactIconButton(QStringLiteral("trash-2"), 34, true, std::move(onDelete), body);
        delete_->setObjectName(QStringLiteral("contactDetailDelete"));
        head->addWidget(edit_, 0, Qt::AlignTop);
        head->addWidget(delete_, 0, Qt::AlignTop);
    }
    col->addLayout(head);
    divider_ = new QWidget(body);
    divider_->setFixedHeight(1);
    col->addWidget(divider_);

    const auto addRow = [&](const QString& icon, QWidget* content) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* tile = styledLabel(QString(), {}, body);
        // The icon's name is kept on the tile so that refresh() can redraw it in new colours
        // without a second list.
        tile->setProperty("icon", icon);
        tile->setFixedSize(32, 32);
        tiles_.append(tile);
        row->addWidget(tile, 0, Qt::AlignTop);
        row->addWidget(content, 1);
        col->addLayout(row);
    };
    // The label and value pointers are taken by reference because this fills the view's members,
    // which refresh() uses later.
    const auto textRow = [&](const QString& icon, QLabel*& label, QLabel*& value, const QString& text) {
        auto* box = new QWidget(body);
        auto* bcol = new QVBoxLayout(box);
        bcol->setContentsMargins(0, 0, 0, 0);
        bcol->setSpacing(2);
        label = styledLabel(QString(), {}, box);
        value = styledLabel(QString(), {}, box, {.wrap = true, .startEdge = true, .selectable = true});
        value->setText(text);
        bcol->addWidget(label);
        bcol->addWidget(value);
        addRow(icon, box);
    };
    // An empty specialty gets no row at all, and its two members stay null; notes work the same
    // way. The phone row is added in every case.
    if (!contact_.specialty.isEmpty())
        textRow(QStringLiteral("stethoscope"), specialtyLabel_, specialtyValue_, contact_.specialty);
    phone_ = new ContactPhoneField(contact_.phone, launcher, body);
    addRow(icons::phone(), phone_);
    if (!contact_.notes.isEmpty())
        textRow(QStringLiteral("sticky-note"), notesLabel_, notesValue_, contact_.notes);
    col->addStretch();
    refresh();
}

// Follows the order in which the constructor adds the rows. The phone caption belongs to
// ContactPhoneField, so its text is looked up again here. A contact with notes but no specialty
// gives phone, then notes.
QStringList ContactDetailView::fieldLabels() const
{
    QStringList out;
    if (specialtyLabel_)
        out << specialtyLabel_->text();
    out << AppLocalizations::of(locale()).contactsPhone();
    if (notesLabel_)
        out << notesLabel_->text();
    return out;
}

void ContactDetailView::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange
        || e->type() == QEvent::LayoutDirectionChange)
        refresh();
}

void ContactDetailView::refresh()
{
    const auto& l10n = AppLocalizations::of(locale());
    const auto pal = Qv2Palette::of(this);
    name_->setText(contact_.name);
    styleContactsLabel(name_, {.size = 22, .weight = weight::extraBold}, pal.heading());
    const bool clinic = contact_.source == ContactSource::clinic;
    const Qv2Pill chip = clinic ? pal.greenChip() : pal.neutralChip();
    badge_->setText(clinic ? l10n.contactsSourceClinic() : l10n.contactsSourcePersonal());
    // The font is set apart from the style sheet, which carries only the pill's colours, corners
    // and padding.
    badge_->setFont(qv2Text(this, {.size = 12, .weight = weight::bold}).font(font()));
    badge_->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 3px 10px;")
                              .arg(contactsCss(chip.fg), contactsCss(chip.bg)));
    if (edit_)
        edit_->setToolTip(l10n.contactsEdit());
    if (delete_)
        delete_->setToolTip(l10n.contactsDelete());
    divider_->setStyleSheet(QStringLiteral("background: %1;").arg(contactsCss(pal.divider())));
    // The tiles are redrawn on each refresh because their pixmaps hold the old palette's colours.
    for (QLabel* tile : tiles_)
        tile->setPixmap(tilePixmap(tile->property("icon").toString(), 32, pal.compNumBg(), pal.muted(), 9));
    const auto style = [&](QLabel* label, QLabel* value, const QString& text) {
        // Checking the label alone is enough, since textRow() sets label and value together.
        if (!label)
            return;
        label->setText(text);
        styleContactsLabel(label, {.size = 12, .weight = weight::semibold}, pal.muted());
        styleContactsLabel(value, {.size = 14.5, .weight = weight::medium}, pal.text());
    };
    style(specialtyLabel_, specialtyValue_, l10n.contactsSpecialty());
    style(notesLabel_, notesValue_, l10n.contactsNotes());
}

// The stretches above and below keep the tile and text in the middle of the height.
ContactsSelectPrompt::ContactsSelectPrompt(QWidget* parent) : QWidget(parent)
{
    auto* col = new QVBoxLayout(this);
    col->addStretch();
    tile_ = styledLabel(QString(), {}, this);
    tile_->setFixedSize(56, 56);
    col->addWidget(tile_, 0, Qt::AlignHCenter);
    col->addSpacing(12);
    text_ = styledLabel(QString(), {}, this, {.wrap = true});
    text_->setAlignment(Qt::AlignCenter);
    col->addWidget(text_);
    col->addStretch();
    refresh();
}

void ContactsSelectPrompt::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

void ContactsSelectPrompt::refresh()
{
    const auto pal = Qv2Palette::of(this);
    // At side 56 the icon is 28 wide and starts at 14.
    tile_->setPixmap(tilePixmap(QStringLiteral("users"), 56, pal.compNumBg(), pal.muted(), 16));
    text_->setText(AppLocalizations::of(locale()).contactsSelectPrompt());
    styleContactsLabel(text_, {.size = 14, .weight = weight::medium}, pal.muted());
}

} // namespace orv
