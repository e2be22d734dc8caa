/*
 * Finds the upload holder that serves a widget by climbing its parents until one has a scope as a
 * direct child, and reports when uploading starts or stops for one patient. A watch lives in a
 * named child object of the widget.
 */
#include "features/patients/presentation/entry/patient_attachment_upload_context.h"

#include "features/patients/presentation/entry/patient_attachment_upload_cubit.h"

#include <QWidget>

namespace orv {

namespace {
constexpr const char* kWatcherName = "PatientUploadingWatch";
}

PatientAttachmentUploadScope::PatientAttachmentUploadScope(PatientAttachmentUploadCubit* cubit, QWidget* root)
    : QObject(root), cubit_(cubit)
{
    setObjectName(QStringLiteral("PatientAttachmentUploadScope"));
}

PatientAttachmentUploadCubit* PatientAttachmentUploadScope::read(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* scope = w->findChild<PatientAttachmentUploadScope*>(QString(), Qt::FindDirectChildrenOnly))
            return scope->cubit();
    }
    return nullptr;
}

bool watchPatientUploading(QWidget* widget, std::optional<qint64> patientId, std::function<void()> onChange)
{
    // Removed before the checks below, so a call without a patient also ends the earlier watch.
    delete widget->findChild<QObject*>(QLatin1String(kWatcherName), Qt::FindDirectChildrenOnly);
    PatientAttachmentUploadCubit* cubit = PatientAttachmentUploadScope::read(widget);
    if (!cubit || !patientId)
        return false;
    const bool now = cubit->state().isUploading(patientId);
    auto* watcher = new QObject(widget);
    watcher->setObjectName(QLatin1String(kWatcherName));
    // The watcher is the connection's context, so deleting it, alone or with the widget,
    // disconnects the lambda.
    QObject::connect(cubit, &StateHolderBase::stateChanged, watcher,
                     [cubit, patientId, last = now, onChange = std::move(onChange)]() mutable {
                         // The holder also signals for other patients; an answer equal to the last
                         // one is dropped.
                         const bool answer = cubit->state().isUploading(patientId);
                         if (answer == last)
                             return;
                         last = answer;
                         if (onChange)
                             onChange();
                     });
    return now;
}

} // namespace orv
