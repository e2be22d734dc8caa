/*
 * Shows the directory as a list beside a detail area and switches the body between a loading card,
 * an error and that card. What is shown comes from two places: the state holder's state, and
 * page_, with the search text, mode, selection and edited contact. User actions change page_ and
 * then call refresh, which draws from both; a finished change moves page_ through afterMutation
 * first. refreshDetail replaces the detail only when its key differs, so a half-filled form
 * survives other updates.
 */
#include "features/contacts/presentation/widgets/contacts_master_detail_layout.h"

#include "features/contacts/presentation/state/contacts_bloc.h"
#include "features/contacts/presentation/widgets/contacts_layout_rules.h"
#include "features/contacts/presentation/widgets/contacts_master_detail_layout/contact_detail_view.h"
#include "features/contacts/presentation/widgets/contacts_master_detail_layout/contact_form_view.h"
#include "features/contacts/presentation/widgets/contacts_master_detail_layout/contact_visuals.h"
#include "features/contacts/presentation/widgets/contacts_master_detail_layout/delete_dialog.h"
#include "features/contacts/presentation/widgets/contacts_master_detail_layout/list_panel.h"
#include "features/contacts/presentation/widgets/contacts_master_detail_layout/state_cards.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/shared_controls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orv {

namespace {

// Points into the given list, so the result is good only while that list is. Null without an id or
// a match, as when a reload no longer has the selected contact.
const Contact* findContact(const QList<Contact>& contacts, std::optional<qint64> id)
{
    if (!id)
        return nullptr;
    for (const Contact& c : contacts) {
        if (c.id == *id)
            return &c;
    }
    return nullptr;
}

// One letter is enough: it only goes into refreshDetail's key and is not displayed.
QString sourceName(const Contact& c) { return c.source == ContactSource::personal ? QStringLiteral("p") : QStringLiteral("c"); }

} // namespace

// Decides where the page goes after a successful change; the search text is left alone. An open
// form closes in each case, and an update keeps the selection.
ContactsPageState afterMutation(ContactsPageState state, ContactsMutationType type, const QList<Contact>& contacts)
{
    state.editing.reset();
    switch (type) {
    case ContactsMutationType::deleted:
        state.selectedId.reset();
        state.mode = ContactsDetailMode::empty;
        break;
    case ContactsMutationType::updated:
        state.mode = ContactsDetailMode::view;
        break;
    case ContactsMutationType::created:
        // The state holder puts a created contact at the front, so the first one is the new one.
        if (!contacts.isEmpty())
            state.selectedId = contacts.first().id;
        state.mode = ContactsDetailMode::view;
        break;
    }
    return state;
}

ContactsMasterDetailLayout::ContactsMasterDetailLayout(ContactsBloc& bloc, UrlLauncher& launcher,
                                                       std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), bloc_(&bloc), launcher_(&launcher)
{
    setObjectName(QStringLiteral("ContactsMasterDetailLayout"));
    content_ = new QWidget(this);
    auto* col = new QVBoxLayout(content_);
    col->setContentsMargins(0, 0, 0, 0);

    header_ = new QWidget(content_);
    keepSnackbarsBelow(header_);
    auto* head = new QHBoxLayout(header_);
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(12);
    head->addWidget(new AppBackButton(std::move(onBack), true, 18, 36, header_));
    title_ = styledLabel(QString(), {}, header_);
    head->addWidget(title_, 1);
    col->addWidget(header_);
    col->addSpacing(20);

    body_ = new QStackedWidget(content_);
    loading_ = new ContactsLoadingCard(body_);
    body_->addWidget(loading_);
    errorHost_ = new QWidget(body_);
    new QVBoxLayout(errorHost_);
    errorHost_->layout()->setContentsMargins(0, 0, 0, 0);
    body_->addWidget(errorHost_);

    card_ = new QWidget(body_);
    // The stylesheet in refresh selects by this name, which keeps the border and radius off the
    // child widgets.
    card_->setObjectName(QStringLiteral("contactsCard"));
    card_->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(card_);
    // One pixel on each side leaves the card's border visible.
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    list_ = new ContactsListPanel(card_);
    row->addWidget(list_);
    divider_ = new QWidget(card_);
    divider_->setFixedWidth(1);
    row->addWidget(divider_);
    detailHost_ = new QWidget(card_);
    new QVBoxLayout(detailHost_);
    detailHost_->layout()->setContentsMargins(0, 0, 0, 0);
    row->addWidget(detailHost_, 1);
    body_->addWidget(card_);
    col->addWidget(body_, 1);

    // A child of the card but in no layout: it floats over the panels and is positioned by
    // placeAddButton.
    add_ = new ContactButton(ContactButton::Kind::primary, [this] { startAdd(); }, card_);
    add_->setObjectName(QStringLiteral("contactsAddButton"));
    add_->setIcon(icons::plus());
    // Installed once add_ exists, because the filter positions it.
    card_->installEventFilter(this);

    connect(list_, &ContactsListPanel::searchChanged, this, [this](const QString& text) {
        page_.search = text;
        refresh();
    });
    connect(list_, &ContactsListPanel::contactClicked, this, [this](qint64 id) { selectContact(id); });
    connect(bloc_, &StateHolderBase::stateChanged, this, [this] { onBlocState(); });
    refresh();
}

QString ContactsMasterDetailLayout::bodyState() const
{
    if (body_->currentWidget() == loading_)
        return QStringLiteral("loading");
    if (body_->currentWidget() == errorHost_)
        return QStringLiteral("error");
    return QStringLiteral("card");
}

// Also leaves an open add or edit form, whose typed text is dropped.
void ContactsMasterDetailLayout::selectContact(qint64 id)
{
    page_.selectedId = id;
    page_.mode = ContactsDetailMode::view;
    page_.editing.reset();
    refresh();
}

// The selection goes too, so that cancelling the form leads back to the prompt.
void ContactsMasterDetailLayout::startAdd()
{
    page_.selectedId.reset();
    page_.mode = ContactsDetailMode::add;
    page_.editing.reset();
    refresh();
}

void ContactsMasterDetailLayout::startEdit(const Contact& contact)
{
    page_.mode = ContactsDetailMode::edit;
    // A copy, so a list arriving later does not change the contact being edited.
    page_.editing = contact;
    refresh();
}

void ContactsMasterDetailLayout::cancelForm()
{
    // The edited contact stays selected, so its detail comes back.
    page_.mode = page_.editing || page_.selectedId ? ContactsDetailMode::view : ContactsDetailMode::empty;
    page_.editing.reset();
    refresh();
}

void ContactsMasterDetailLayout::confirmDelete(const Contact& contact)
{
    // page_ stays as it is until the state holder reports the delete as done.
    ContactDeleteDialog::open(this, *bloc_, contact);
}

void ContactsMasterDetailLayout::onBlocState()
{
    if (const auto* loaded = bloc_->loaded()) {
        const auto& l10n = AppLocalizations::of(locale());
        // Set in one state only, as copyWith does not carry it over, so each message appears once.
        if (loaded->lastMutation) {
            switch (*loaded->lastMutation) {
            case ContactsMutationType::created:
                AppSnackbar::success(this, l10n.contactsAdded());
                break;
            case ContactsMutationType::updated:
                AppSnackbar::success(this, l10n.contactsUpdated());
                break;
            case ContactsMutationType::deleted:
                AppSnackbar::success(this, l10n.contactsDeleted());
                break;
            }
            page_ = afterMutation(page_, *loaded->lastMutation, loaded->contacts);
        } else if (loaded->mutationError) {
            AppSnackbar::error(this, FailureResolver::toMessage(*loaded->mutationError, l10n));
            // The dismissal emits the state again without the error, and that one refreshes, hence
            // the return. page_ is untouched, so a form stays open with its text after a failed
            // change.
            bloc_->add(ContactsMutationErrorDismissed{});
            return;
        }
    }
    refresh();
}

void ContactsMasterDetailLayout::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange) {
        error_ = nullptr;
        refresh();
    }
}

// Draws the whole page from the current state and page_. Texts and colours are set on every pass,
// so a new language or palette takes the same way as a new state.
void ContactsMasterDetailLayout::refresh()
{
    const auto& l10n = AppLocalizations::of(locale());
    const auto pal = Qv2Palette::of(this);
    title_->setText(l10n.contactsTitle());
    styleContactsLabel(title_, {.size = 22, .weight = weight::extraBold}, pal.heading());
    card_->setStyleSheet(QStringLiteral("#contactsCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                             .arg(contactsCss(pal.card()), contactsCss(pal.cardBorder())));
    divider_->setStyleSheet(QStringLiteral("background: %1;").arg(contactsCss(pal.divider())));
    add_->setLabel(l10n.contactsAdd());

    const ContactsState& state = bloc_->state();
    if (const auto* failed = std::get_if<ContactsError>(&state)) {
        delete error_;
        error_ = new Qv2ErrorState(std::nullopt, l10n.contactsLoadFailed(), FailureResolver::toMessage(failed->failure, l10n),
                                   [this] { bloc_->add(ContactsLoadRequested{}); }, errorHost_);
        errorHost_->layout()->addWidget(error_);
        body_->setCurrentWidget(errorHost_);
    } else if (const auto* loaded = bloc_->loaded()) {
        list_->show(loaded->contacts, page_.search, page_.selectedId);
        body_->setCurrentWidget(card_);
        refreshDetail();
    } else {
        // Covers both ContactsInitial and ContactsLoading. The detail is left in place behind the
        // card, so a form that was open returns when the list does.
        body_->setCurrentWidget(loading_);
    }
    applyMetrics();
}

void ContactsMasterDetailLayout::refreshDetail()
{
    const auto* loaded = bloc_->loaded();
    if (!loaded)
        return;
    // Names what the detail shows, for example "add", "edit:7" or "view:7:A|B|C|D|c". An edit key
    // has only the id, so a changed list does not rebuild the form; a view key has every shown
    // text, so a new phone number does.
    QString key;
    const Contact* shown = nullptr;
    if (page_.mode == ContactsDetailMode::add) {
        key = QStringLiteral("add");
    } else if (page_.mode == ContactsDetailMode::edit && page_.editing) {
        key = QStringLiteral("edit:%1").arg(page_.editing->id);
    } else if ((shown = findContact(loaded->contacts, page_.selectedId))) {
        // The texts go in by one call with several arguments, so a "%1" inside a name is not taken
        // for a place to fill.
        key = QStringLiteral("view:%1:%2|%3|%4|%5|%6")
                  .arg(shown->id)
                  .arg(shown->name, shown->phone, shown->specialty, shown->notes, sourceName(*shown));
    } else {
        key = QStringLiteral("prompt");
    }
    // detail_ is checked as well, so that the first pass always builds one.
    if (key == detailKey_ && detail_)
        return;
    detailKey_ = key;
    delete detail_;
    if (page_.mode == ContactsDetailMode::add) {
        detail_ = new ContactFormView(*bloc_, std::nullopt, [this] { cancelForm(); }, detailHost_);
    } else if (page_.mode == ContactsDetailMode::edit && page_.editing) {
        detail_ = new ContactFormView(*bloc_, page_.editing, [this] { cancelForm(); }, detailHost_);
    } else if (shown) {
        // Copied because shown points into the state's list, which the next emitted state
        // replaces, while the callbacks run later.
        const Contact contact = *shown;
        detail_ = new ContactDetailView(contact, *launcher_, [this, contact] { startEdit(contact); },
                                        [this, contact] { confirmDelete(contact); }, detailHost_);
    } else {
        detail_ = new ContactsSelectPrompt(detailHost_);
    }
    detailHost_->layout()->addWidget(detail_);
    add_->raise();
}

// Centres the content by hand. At a width of 1000 the margin is 24, so w is 880 - 48 = 832 and the
// left edge (1000 - 832) / 2 = 84. A window smaller than its margins gives 0, not a negative size.
void ContactsMasterDetailLayout::applyMetrics()
{
    const ContactsFrameMetrics m = contactsFrameMetrics(width());
    const int w = std::max(0, std::min(width(), kContactsMaxContentWidth) - 2 * m.sideMargin);
    content_->setGeometry((width() - w) / 2, m.verticalMargin, w, std::max(0, height() - 2 * m.verticalMargin));
    // Item 1 is the spacing the constructor adds between header and body; a widget inserted before
    // it would shift the index.
    if (auto* spacer = static_cast<QVBoxLayout*>(content_->layout())->itemAt(1); spacer && spacer->spacerItem())
        spacer->spacerItem()->changeSize(0, m.headerGap, QSizePolicy::Fixed, QSizePolicy::Fixed);
    // changeSize does not tell the layout, so without this the old gap could stay.
    content_->layout()->invalidate();
    list_->setFixedWidth(int(m.listWidth));
    loading_->setListWidth(m.listWidth);
    placeAddButton();
}

// Keeps the button 16 from the bottom and from the trailing edge: in a card 832 wide, a button of
// 120 starts at 832 - 16 - 120 = 696, or at 16 in a right-to-left layout.
void ContactsMasterDetailLayout::placeAddButton()
{
    const QSize hint = add_->sizeHint();
    const int x = layoutDirection() == Qt::RightToLeft ? 16 : card_->width() - 16 - hint.width();
    add_->setGeometry(x, card_->height() - 16 - hint.height(), hint.width(), hint.height());
    add_->raise();
}

bool ContactsMasterDetailLayout::eventFilter(QObject* watched, QEvent* event)
{
    // The layouts may size the card after applyMetrics has run, so the button is placed again from
    // the final size. The event still goes on to the card.
    if (watched == card_ && event->type() == QEvent::Resize)
        placeAddButton();
    return QWidget::eventFilter(watched, event);
}

void ContactsMasterDetailLayout::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    applyMetrics();
}

} // namespace orv
