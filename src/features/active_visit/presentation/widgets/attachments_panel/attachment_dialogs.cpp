/*
 * Builds two modal dialogs of the attachments panel and wraps them in functions that can be
 * awaited: one asks before a file is deleted, the other says that no visit is open. The buttons
 * close their dialog, and for the question the value given to close() becomes the awaited answer.
 */
#include "features/active_visit/presentation/widgets/attachments_panel/attachment_dialogs.h"

#include "core/l10n/app_localizations.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/responsive_modal.h"

#include <QHBoxLayout>
#include <QLabel>

namespace orv {

DeleteAttachmentConfirmDialog::DeleteAttachmentConfirmDialog(const QString& fileName, QWidget* parent)
    : VisitDialogCard(parent)
{
    setObjectName(QStringLiteral("DeleteAttachmentConfirmDialog"));
    // Without a parent the dialog's own locale decides the language.
    const auto& l = AppLocalizations::of((parent ? parent : this)->locale());
    addBadge(icons::warning(), Qv2Palette::of(parent).pillRed());
    addHeading(l.visitDeleteAttachmentTitle());
    addMessage(l.visitDeleteAttachmentBody(fileName));
    auto* buttons = addButtonRow(22);
    cancel_ = new Qv2RowButton(l.visitCancel(), std::nullopt, Qv2SecondaryKind::ghost, [this] { close(false); }, this);
    cancel_->setObjectName(QStringLiteral("deleteAttachmentCancel"));
    delete_ = new VisitDangerButton(l.visitDeleteAction(), [this] { close(true); }, this);
    delete_->setObjectName(QStringLiteral("deleteAttachmentConfirm"));
    addButton(buttons, cancel_);
    addButton(buttons, delete_);
}

NoVisitAttachmentDialog::NoVisitAttachmentDialog(QWidget* parent) : VisitDialogCard(parent)
{
    setObjectName(QStringLiteral("NoVisitAttachmentDialog"));
    const auto& l = AppLocalizations::of((parent ? parent : this)->locale());
    addBadge(icons::warning(), Qv2Palette::of(parent).pillAmber());
    addHeading(l.visitNoVisitOpenTitle());
    addMessage(l.visitNoVisitOpenBody());
    auto* buttons = addButtonRow(22);
    close_ = new Qv2RowButton(l.visitClose(), Qv2PrimaryKind::green, std::nullopt, [this] { close(); }, this);
    close_->setObjectName(QStringLiteral("noVisitAttachmentClose"));
    buttons->addWidget(close_, 1);
}

QCoro::Task<> NoVisitAttachmentDialog::show(QWidget* context)
{
    const ResponsiveModal::Builder builder = [](QWidget* host) -> QWidget* { return new NoVisitAttachmentDialog(host); };
    // The result type has no meaning here: the button closes the dialog without a value, and only
    // the closing is awaited.
    auto shown = showResponsiveModal<bool>(context, builder);
    co_await shown;
}

// The name is taken by value so that the coroutine owns it across the await; the builder captures
// a copy of its own.
QCoro::Task<bool> confirmAttachmentDeletion(QWidget* context, QString fileName)
{
    const ResponsiveModal::Builder builder = [fileName](QWidget* host) -> QWidget* {
        return new DeleteAttachmentConfirmDialog(fileName, host);
    };
    auto shown = showResponsiveModal<bool>(context, builder);
    const std::optional<bool> answer = co_await shown;
    // A dialog dismissed without a button gives no value, which becomes false, so a deletion needs
    // an explicit yes.
    co_return answer.value_or(false);
}

} // namespace orv
