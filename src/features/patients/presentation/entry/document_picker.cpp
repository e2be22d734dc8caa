#include "features/patients/presentation/entry/document_picker.h"

#include "core/logging/logger.h"
#include "core/widgets/platform_dialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include <exception>
#include <memory>

namespace orv {

QCoro::Task<QList<PickedDocument>> FileDialogDocumentPicker::pickDocuments(QWidget* parent)
{
    auto* dialog = new QFileDialog(parent);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    // Read as it is accepted: the dialog is gone by the answer.
    auto chosen = std::make_shared<QStringList>();
    QObject::connect(dialog, &QFileDialog::filesSelected, [chosen](const QStringList& files) { *chosen = files; });
    const bool accepted = co_await openPlatformDialog(dialog);
    const QStringList paths = accepted ? *chosen : QStringList();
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
