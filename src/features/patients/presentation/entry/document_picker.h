#pragma once
#include <QCoroTask>
#include <QList>
#include <QString>

class QWidget;

namespace orv {

// One file chosen in the file browser, as the browser reported it.
struct PickedDocument {
    QString path;
    QString name;
    qint64 size = 0;
    friend bool operator==(const PickedDocument&, const PickedDocument&) = default;
};

// The system's open-file dialog: several files, any type, contents not read.
// Cancelling gives an empty list.
class DocumentPicker {
public:
    virtual ~DocumentPicker() = default;
    virtual QCoro::Task<QList<PickedDocument>> pickDocuments(QWidget* parent) = 0;
};

class FileDialogDocumentPicker final : public DocumentPicker {
public:
    QCoro::Task<QList<PickedDocument>> pickDocuments(QWidget* parent) override;
};

// The documents to add to a patient's file; a picker that fails is logged
// as "file browser pick failed" under "PatientDocumentPicker" and the error
// reaches the caller.
QCoro::Task<QList<PickedDocument>> pickPatientDocuments(DocumentPicker& picker, QWidget* parent = nullptr);

} // namespace orv
