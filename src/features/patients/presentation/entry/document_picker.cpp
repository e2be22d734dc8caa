#include "features/patients/presentation/entry/document_picker.h"

#include "core/logging/logger.h"

#include <QFileDialog>
#include <QFileInfo>

#include <exception>

namespace orv {

QCoro::Task<QList<PickedDocument>> FileDialogDocumentPicker::pickDocuments(QWidget* parent)
{
    const QStringList paths = QFileDialog::getOpenFileNames(parent);
    QList<PickedDocument> out;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        out << PickedDocument{info.absoluteFilePath(), info.fileName(), info.size()};
    }
    co_return out;
}

QCoro::Task<QList<PickedDocument>> pickPatientDocuments(DocumentPicker& picker, QWidget* parent)
{
    try {
        auto picked = co_await picker.pickDocuments(parent);
        co_return picked;
    } catch (const std::exception& e) {
        Logger(QStringLiteral("PatientDocumentPicker"))
            .warning(QStringLiteral("file browser pick failed"), QString::fromUtf8(e.what()), QStringLiteral("(no stack)"));
        throw;
    }
}

} // namespace orv
