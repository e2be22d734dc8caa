#include "features/patients/presentation/entry/patient_attachment_upload_cubit.h"

#include <QPointer>

namespace orv {

PatientAttachmentUploadCubit::PatientAttachmentUploadCubit(std::shared_ptr<UploadPatientAttachmentUseCase> upload,
                                                           QObject* parent)
    : Cubit(PatientAttachmentUploadState{}, parent), upload_(std::move(upload))
{
}

QCoro::Task<> PatientAttachmentUploadCubit::upload(qint64 patientId, QList<PickedDocument> documents)
{
    if (documents.isEmpty() || state().isUploading(patientId))
        co_return;
    QSet<qint64> started = state().uploading;
    started.insert(patientId);
    emitState(state().copyWith(std::move(started)));

    // The holder may go away while the files go up; the batch keeps its own
    // use case and looks the holder up again at the end.
    QPointer<PatientAttachmentUploadCubit> self(this);
    const auto useCase = upload_;
    int ok = 0;
    int failed = 0;
    for (const PickedDocument& document : documents) {
        auto result = co_await useCase->call(patientId, document.name, document.path, document.size);
        if (result)
            ++ok;
        else
            ++failed;
    }
    if (!self)
        co_return;
    QSet<qint64> remaining = self->state().uploading;
    remaining.remove(patientId);
    const PatientUploadResult finished{++self->batches_, patientId, ok, failed};
    self->emitState(self->state().copyWith(std::move(remaining), finished));
}

} // namespace orv
