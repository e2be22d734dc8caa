/*
 * Shows the searchable contact list and switches between rows, an empty directory and no match.
 * The panel keeps neither the search result nor the selection as its own decision: typing and
 * clicking only emit signals, and show() is what filters the contacts, fills the model, hands the
 * selected id to the delegate and picks the page. The delegate paints rows straight from the
 * model's contacts. refresh() renews texts, fonts and colours and can run repeatedly.
 */
#include "features/contacts/presentation/widgets/contacts_master_detail_layout/list_panel.h"

#include "features/contacts/presentation/widgets/contacts_layout_rules.h"
#include "features/contacts/presentation/widgets/contacts_master_detail_layout/contact_visuals.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/qv2_palette.h"
#include "core/theme/rtl.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orv {

namespace {

constexpr int kRowHeight = 52;
constexpr int kAvatar = 34;

// Draws at twice the size with a pixel ratio of 2, so side stays the logical size: 16 gives a 32 x
// 32 pixmap shown at 16. The colour is baked in, so a palette change needs a new icon.
QIcon paintedIcon(const QString& name, int side, const QColor& color)
{
    QPixmap pixmap(side * 2, side * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paintIcon(p, name, QRectF(0, 0, side, side), color);
    return QIcon(pixmap);
}

} // namespace

void ContactListModel::setContacts(QList<Contact> contacts)
{
    // A full reset makes the view drop its indexes and current item. The selected row survives
    // because the delegate remembers an id, not a row.
    beginResetModel();
    contacts_ = std::move(contacts);
    endResetModel();
}

int ContactListModel::rowOf(qint64 id) const
{
    // Linear search that returns the first match, or -1 when the id is not among the filtered
    // rows.
    for (int i = 0; i < contacts_.size(); ++i) {
        if (contacts_[i].id == id)
            return i;
    }
    return -1;
}

QVariant ContactListModel::data(const QModelIndex& index, int role) const
{
    // Invalid or outdated indexes get an empty value; contactAt() has no such check of its own and
    // needs a valid row.
    if (!index.isValid() || index.row() >= contacts_.size())
        return {};
    if (role == Qt::DisplayRole)
        return contacts_[index.row()].name;
    if (role == Qt::UserRole)
        return contacts_[index.row()].id;
    return {};
}

QSize ContactRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The extra 2 px are the 1 px that paint() leaves free above and below, so the tinted row is
    // 52 high in a 54 px item.
    return {option.rect.width(), kRowHeight + 2};
}

void ContactRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast is unchecked: the view must use a ContactListModel directly. With a proxy model in
    // between, index.model() would be the proxy and this access undefined.
    const auto* model = static_cast<const ContactListModel*>(index.model());
    const Contact& c = model->contactAt(index.row());
    const QWidget* view = option.widget;
    // The view's own palette has a transparent base (its style sheet): the
    // theme is read from the panel around it.
    const auto pal = Qv2Palette::of(view && view->parentWidget() ? view->parentWidget() : view);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF row = QRectF(option.rect).adjusted(6, 1, -6, -1);
    // Compared by id, so the tint follows the contact when filtering moves it to another row.
    // Selection wins over hover.
    const bool selected = selected_ && *selected_ == c.id;
    if (selected)
        paintBox(*p, row, 10, pal.pickerRowSelBg());
    else if (option.state & QStyle::State_MouseOver)
        paintBox(*p, row, 10, pal.hover());
    const bool rtl = option.direction == Qt::RightToLeft;
    // Positions are mirrored by hand. For an item 300 wide starting at 0, the row spans 6 to 294.
    // Left to right, the avatar covers 16 to 50 and the text 60 to 284; right to left, the avatar
    // covers 250 to 284 and the text 16 to 240. The text is 224 wide both ways.
    const double avatarX = rtl ? row.right() - 10 - kAvatar : row.left() + 10;
    const QRectF avatar(avatarX, row.center().y() - kAvatar / 2.0, kAvatar, kAvatar);
    const Qv2Pill tint = c.source == ContactSource::clinic ? pal.greenChip() : pal.pillNeutral();
    paintBox(*p, avatar, kAvatar * 0.28, tint.bg);
    paintIcon(*p, QStringLiteral("user"), avatar.adjusted(kAvatar / 4.0, kAvatar / 4.0, -kAvatar / 4.0, -kAvatar / 4.0),
              tint.fg);

    // These are the left and right edges of the text area, not its reading order, so the width
    // stays positive in both directions.
    const double textStart = rtl ? row.left() + 10 : avatar.right() + 10;
    const double textEnd = rtl ? avatar.left() - 10 : row.right() - 10;
    const QFont nameFont = qv2Text(view, {.size = 14, .weight = weight::bold}).font(view->font());
    const QFont specialtyFont = qv2Text(view, {.size = 12, .weight = weight::medium}).font(view->font());
    const QFontMetricsF nm(nameFont), sm(specialtyFont);
    const double width = textEnd - textStart;
    const bool twoLines = !c.specialty.isEmpty();
    // Name and specialty are centred as one block with 1 px between them; without a specialty the
    // name alone is centred.
    const double block = nm.height() + (twoLines ? sm.height() + 1 : 0);
    double y = row.center().y() - block / 2;
    p->setFont(nameFont);
    p->setPen(pal.text());
    const QString name = nm.elidedText(c.name, Qt::ElideRight, width);
    // The flags are worked out from the elided string that is really drawn, together with the
    // layout direction.
    p->drawText(QRectF(textStart, y, width, nm.height()), startEdgeTextFlags(view->layoutDirection(), name), name);
    if (twoLines) {
        y += nm.height() + 1;
        p->setFont(specialtyFont);
        p->setPen(pal.muted());
        const QString specialty = sm.elidedText(c.specialty, Qt::ElideRight, width);
        p->drawText(QRectF(textStart, y, width, sm.height()),
                    startEdgeTextFlags(view->layoutDirection(), specialty), specialty);
    }
    p->restore();
}

ContactsListPanel::ContactsListPanel(QWidget* parent) : QWidget(parent)
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 12, 12, 8);
    col->setSpacing(10);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("contactsSearch"));
    search_->setClearButtonEnabled(true);
    search_->setFixedHeight(38);
    col->addWidget(search_);
    connect(search_, &QLineEdit::textChanged, this, &ContactsListPanel::searchChanged);

    area_ = new QStackedWidget(this);
    list_ = new QListView(area_);
    list_->setObjectName(QStringLiteral("contactsList"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    // The view's own selection is off; the highlight comes solely from the id passed to show(), so
    // a click changes nothing until the owner answers contactClicked.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Lets the view measure one item for all. This holds because sizeHint() ignores the contact;
    // row heights that depend on content would need it removed.
    list_->setUniformItemSizes(true);
    list_->viewport()->setCursor(Qt::PointingHandCursor);
    model_ = new ContactListModel(list_);
    delegate_ = new ContactRowDelegate(list_);
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    connect(list_, &QListView::clicked, this,
            [this](const QModelIndex& index) { Q_EMIT contactClicked(model_->contactAt(index.row()).id); });
    area_->addWidget(list_);

    empty_ = new QWidget(area_);
    auto* ecol = new QVBoxLayout(empty_);
    ecol->addStretch();
    auto* icon = new QLabel(empty_);
    icon->setObjectName(QStringLiteral("contactsEmptyIcon"));
    icon->setAlignment(Qt::AlignCenter);
    ecol->addWidget(icon);
    emptyTitle_ = styledLabel(QString(), {}, empty_, {.wrap = true});
    emptyTitle_->setAlignment(Qt::AlignCenter);
    ecol->addWidget(emptyTitle_);
    emptySubtitle_ = styledLabel(QString(), {}, empty_, {.wrap = true});
    emptySubtitle_->setAlignment(Qt::AlignCenter);
    ecol->addWidget(emptySubtitle_);
    ecol->addStretch();
    area_->addWidget(empty_);

    // Parented to the stack like the other two pages, whose pointers show() and shownState()
    // compare and select.
    noMatch_ = styledLabel(QString(), {}, area_, {.wrap = true});
    noMatch_->setAlignment(Qt::AlignCenter);
    area_->addWidget(noMatch_);
    col->addWidget(area_, 1);
    refresh();
}

void ContactsListPanel::show(const QList<Contact>& all, const QString& search, std::optional<qint64> selectedId)
{
    const QList<Contact> shown = filterContacts(all, search);
    model_->setContacts(shown);
    delegate_->setSelectedId(selectedId);
    // setSelectedId() only stores the id, so the repaint is requested here.
    list_->viewport()->update();
    // The full list is tested first: an empty directory also gives an empty filter result and
    // would otherwise be shown as no match.
    if (all.isEmpty())
        area_->setCurrentWidget(empty_);
    else if (shown.isEmpty())
        area_->setCurrentWidget(noMatch_);
    else
        area_->setCurrentWidget(list_);
}

QString ContactsListPanel::shownState() const
{
    if (area_->currentWidget() == empty_)
        return QStringLiteral("empty");
    if (area_->currentWidget() == noMatch_)
        return QStringLiteral("noMatch");
    return QStringLiteral("rows");
}

void ContactsListPanel::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // A new locale changes the texts, a new palette the baked icon and label colours; both are
    // handled by the same full refresh.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

void ContactsListPanel::refresh()
{
    const auto& l10n = AppLocalizations::of(locale());
    const auto pal = Qv2Palette::of(this);
    search_->setPlaceholderText(l10n.contactsSearchHint());
    search_->setFont(qv2Text(this, {.size = 13.5, .weight = weight::medium}).font(font()));
    // Without removing the old action, each refresh would add another magnifier. actions() returns
    // its own list, so deleting inside the loop does not disturb the iteration.
    for (QAction* a : search_->actions()) {
        if (a->objectName() == u"contactsSearchIcon") {
            search_->removeAction(a);
            delete a;
        }
    }
    auto* magnifier = new QAction(paintedIcon(QStringLiteral("search"), 16, pal.muted()), QString(), search_);
    magnifier->setObjectName(QStringLiteral("contactsSearchIcon"));
    search_->addAction(magnifier, QLineEdit::LeadingPosition);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    // The icon label has no member and is found by the object name set in the constructor; the two
    // names must match.
    auto* icon = empty_->findChild<QLabel*>(QStringLiteral("contactsEmptyIcon"));
    icon->setPixmap(paintedIcon(QStringLiteral("users"), 40, pal.mutedLight()).pixmap(40, 40));
    emptyTitle_->setText(l10n.contactsEmptyTitle());
    styleContactsLabel(emptyTitle_, {.size = 15, .weight = weight::bold}, pal.text());
    emptySubtitle_->setText(l10n.contactsEmptySubtitle());
    styleContactsLabel(emptySubtitle_, {.size = 13, .weight = weight::medium}, pal.muted());
    noMatch_->setText(l10n.contactsNoMatch());
    styleContactsLabel(noMatch_, {.size = 13, .weight = weight::medium}, pal.muted());
}

} // namespace orv
