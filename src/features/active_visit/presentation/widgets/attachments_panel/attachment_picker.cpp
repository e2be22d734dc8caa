/*
 * Turns the files chosen in a dialog into queued uploads and hands them to the visit's bloc as one
 * event. A pick that throws is logged where it happens and rethrown, and the add action turns it
 * into a message for the user.
 */
#include "features/active_visit/presentation/widgets/attachments_panel/attachment_picker.h"

#include "features/active_visit/presentation/state/active_visit_bloc.h"
#include "features/active_visit/presentation/widgets/attachments_panel/attachment_dialogs.h"
#include "features/patients/presentation/entry/document_picker.h"

#include "core/l10n/app_localizations.h"
#include "core/logging/logger.h"
#include "core/widgets/app_snackbar.h"

#include <QPointer>

#include <exception>

namespace orv {

// The picker is held by reference across the await, so it must outlive the returned task.
QCoro::Task<QList<PendingAttachment>> pickVisitFilesFromBrowser(DocumentPicker& picker, QWidget* parent)
{
    try {
        const QList<PickedDocument> picked = co_await picker.pickDocuments(parent);
        QList<PendingAttachment> out;
        for (const auto& file : picked)
            out.append(PendingAttachment{file.path, file.name, file.path, file.size, AttachmentUploadStatus::queued});
        co_return out;
    } catch (const std::exception& e) {
        Logger(QStringLiteral("VisitAttachmentPicker"))
            .warning(QStringLiteral("file browser pick failed"), QString::fromUtf8(e.what()), QStringLiteral("(no stack)"));
        throw;
    }
}

QCoro::Task<QList<PendingAttachment>> pickVisitFiles(DocumentPicker& picker, QWidget* parent)
{
    return pickVisitFilesFromBrowser(picker, parent);
}

QCoro::Task<> pickAndAddVisitFiles(QWidget* context, ActiveVisitBloc* bloc, DocumentPicker* picker)
{
    QPointer<QWidget> view(context);
    QPointer<ActiveVisitBloc> holder(bloc);
    if (!holder || !picker)
        co_return;
    // Stops only a loaded page without a current visit; in other states the file dialog opens.
    if (const auto* page = holder->state().get<ActiveVisitLoaded>(); page && !page->currentVisitId) {
        co_await NoVisitAttachmentDialog::show(context);
        co_return;
    }
    bool failed = false;
    try {
        const QList<PendingAttachment> files = co_await pickVisitFiles(*picker, context);
        // The bloc may have been destroyed while the dialog was open, and a cancelled dialog gives
        // an empty list; neither case adds an event.
        if (!files.isEmpty() && holder)
            holder->add(ActiveVisitAttachmentsAdded{files});
    } catch (const std::exception&) {
        failed = true;
    }
    // If the view has gone in the meantime, the failure is left to the log.
    if (failed && view)
        AppSnackbar::error(view, AppLocalizations::of(view->locale()).visitPickerFailed());
}

} // namespace orv
