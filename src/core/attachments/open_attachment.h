#pragma once
#include "core/attachments/attachment_viewer_deps.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

class QWidget;

namespace orv {

// Opens a downloaded attachment: images and PDFs in their viewers, every
// other file in the system's default application. Completes at once for an
// image, when the viewer closes for a PDF, after the launch otherwise.
QCoro::Task<> openAttachmentUrl(QWidget* context, QString fileName, QString mimeType, QString url,
                                AttachmentViewerDeps deps = defaultAttachmentViewerDeps());

// Hands an attachment address to the system when its scheme is allowed;
// otherwise refuses with a message and logs the refusal without the address.
void openAttachmentOutside(QWidget* context, const QString& fileName, const QString& url,
                           const AttachmentViewerDeps& deps);

} // namespace orv
