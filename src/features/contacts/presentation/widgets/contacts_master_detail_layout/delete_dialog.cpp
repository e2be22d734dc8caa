/*
 * Asks for confirmation and sends the delete request for one contact to the bloc. Confirming does
 * not close the dialog: it waits for the bloc's next states, which lock the buttons while a change
 * runs and dismiss the modal once a mutation is reported. Texts, colours and the icon tile are set
 * apart from the layout, in refresh(), so they can be renewed when the language or palette
 * changes.
 */
#include "features/contacts/presentation/widgets/contacts_master_detail_layout/delete_dialog.h"

#include "features/contacts/presentation/state/contacts_bloc.h"
#include "features/contacts/presentation/widgets/contacts_master_detail_layout/contact_visuals.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/responsive_modal.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orv {

ContactDeleteDialog::ContactDeleteDialog(ContactsBloc& bloc, Contact contact, QWidget* parent)
    : QWidget(parent), bloc_(&bloc), contact_(std::move(contact))
{
    markModalCard(this, {.border = true});
    setObjectName(QStringLiteral("contactDeleteDialog"));
    setFixedWidth(400);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(28, 28, 28, 28);
    col->setSpacing(0);
    tile_ = styledLabel(QString(), {}, this);
    tile_->setFixedSize(48, 48);
    col->addWidget(tile_, 0, Qt::AlignHCenter);
    col->addSpacing(16);
    title_ = styledLabel(QString(), {}, this, {.wrap = true});
    title_->setAlignment(Qt::AlignCenter);
    col->addWidget(title_);
    col->addSpacing(8);
    message_ = styledLabel(QString(), {}, this, {.wrap = true});
    message_->setAlignment(Qt::AlignCenter);
    col->addWidget(message_);
    col->addSpacing(24);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    cancel_ = new ContactButton(ContactButton::Kind::secondary, [this] { close(); }, this);
    cancel_->setObjectName(QStringLiteral("contactDeleteCancel"));
    delete_ = new ContactButton(ContactButton::Kind::danger, [this] {
        // Only the request is sent here; onBlocState() handles the outcome.
        bloc_->add(ContactsDeleteRequested{contact_.id});
    }, this);
    delete_->setObjectName(QStringLiteral("contactDeleteConfirm"));
    row->addWidget(cancel_, 1);
    row->addWidget(delete_, 1);
    col->addLayout(row);
    connect(bloc_, &StateHolderBase::stateChanged, this, [this] { onBlocState(); });
    // stateChanged reports later changes only, so the current state is applied once by hand.
    // refresh() then fills the labels, which were created empty.
    onBlocState();
    refresh();
}

ResponsiveModal* ContactDeleteDialog::open(QWidget* context, ContactsBloc& bloc, const Contact& contact)
{
    // The builder holds a QPointer, not a reference, so it can tell when the bloc has been
    // destroyed before it runs and answer with no widget. The contact is captured by value and
    // does not depend on the caller's object.
    QPointer<ContactsBloc> guard(&bloc);
    return ResponsiveModal::open(context, [guard, contact](QWidget* host) -> QWidget* {
        if (!guard)
            return nullptr;
        return new ContactDeleteDialog(*guard, contact, host);
    });
}

// The width is the fixed 400; the height comes from the layout.
QSize ContactDeleteDialog::sizeHint() const { return {400, QWidget::sizeHint().height()}; }

void ContactDeleteDialog::close()
{
    // Outside a modal there is nothing to dismiss, and the call does nothing.
    if (auto* modal = ResponsiveModal::of(this))
        modal->dismiss();
}

void ContactDeleteDialog::onBlocState()
{
    // loaded() can be null; the dialog then counts as idle and its buttons stay active.
    const auto* loaded = bloc_->loaded();
    // Checked before the buttons: a reported mutation ends the dialog, so there is no state left
    // to show.
    if (loaded && loaded->lastMutation) {
        close();
        return;
    }
    const bool mutating = loaded && loaded->isMutating;
    cancel_->setActive(!mutating);
    delete_->setActive(!mutating);
    delete_->setBusy(mutating);
}

void ContactDeleteDialog::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

void ContactDeleteDialog::refresh()
{
    const auto& l10n = AppLocalizations::of(locale());
    const auto pal = Qv2Palette::of(this);
    // 96 device pixels at a ratio of 2 make a 48 x 48 tile, sharp on high-density screens.
    // Painting uses the logical size: the 22 px icon at 13 leaves 13 on each side.
    QPixmap tile(96, 96);
    tile.setDevicePixelRatio(2);
    tile.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label.
        QPainter p(&tile);
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, QRectF(0, 0, 48, 48), 14, pal.dangerBg());
        paintIcon(p, QStringLiteral("trash-2"), QRectF(13, 13, 22, 22), pal.danger());
    }
    tile_->setPixmap(tile);
    title_->setText(l10n.contactsDelete());
    styleContactsLabel(title_, {.size = 18, .weight = weight::extraBold}, pal.heading());
    message_->setText(l10n.contactsDeleteMessage());
    styleContactsLabel(message_, {.size = 14, .weight = weight::medium}, pal.muted());
    cancel_->setLabel(l10n.contactsCancel());
    delete_->setLabel(l10n.contactsDelete());
}

} // namespace orv
