#pragma once
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;

namespace orv {

class PatientAttachmentUploadCubit;

// Makes one upload holder available to a widget subtree (the queue page).
class PatientAttachmentUploadScope : public QObject {
    Q_OBJECT
public:
    PatientAttachmentUploadScope(PatientAttachmentUploadCubit* cubit, QWidget* root);

    PatientAttachmentUploadCubit* cubit() const { return cubit_; }
    // The holder of the nearest scope at or above widget; none without one.
    static PatientAttachmentUploadCubit* read(const QWidget* widget);

private:
    QPointer<PatientAttachmentUploadCubit> cubit_;
};

// Whether a batch for the patient runs in the holder above widget; false
// without a patient or without a holder. onChange runs (in the widget's
// lifetime) each time that answer changes; calling again replaces the
// widget's earlier watch.
bool watchPatientUploading(QWidget* widget, std::optional<qint64> patientId, std::function<void()> onChange);

} // namespace orv
