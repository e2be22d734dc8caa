#pragma once
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/patients/presentation/entry/document_picker.h"

#include "core/bloc/state_holder.h"

#include <QSet>

#include <memory>
#include <optional>

namespace orv {

// The outcome of one finished batch; `seq` numbers the batches of one
// holder from 1, so equal counts of two batches still differ.
struct PatientUploadResult {
    qint64 seq = 0;
    qint64 patientId = 0;
    int ok = 0;
    int failed = 0;
    friend bool operator==(const PatientUploadResult&, const PatientUploadResult&) = default;
};

struct PatientAttachmentUploadState {
    QSet<qint64> uploading;
    std::optional<PatientUploadResult> lastResult;

    bool isUploading(std::optional<qint64> patientId) const { return patientId && uploading.contains(*patientId); }
    // An absent result keeps the old one.
    PatientAttachmentUploadState copyWith(QSet<qint64> newUploading,
                                          std::optional<PatientUploadResult> result = std::nullopt) const
    {
        return {std::move(newUploading), result ? result : lastResult};
    }
    friend bool operator==(const PatientAttachmentUploadState&, const PatientAttachmentUploadState&) = default;
};

// Uploads batches of documents to patients' files, one file at a time per
// batch; batches of different patients run side by side, a second batch for
// a patient whose batch runs is ignored.
class PatientAttachmentUploadCubit : public Cubit<PatientAttachmentUploadState> {
    Q_OBJECT
public:
    explicit PatientAttachmentUploadCubit(std::shared_ptr<UploadPatientAttachmentUseCase> upload,
                                          QObject* parent = nullptr);

    // Completes when the batch is done; never fails. After close() the batch
    // still finishes its uploads but publishes nothing.
    QCoro::Task<> upload(qint64 patientId, QList<PickedDocument> documents);

private:
    std::shared_ptr<UploadPatientAttachmentUseCase> upload_;
    qint64 batches_ = 0;
};

} // namespace orv
