#pragma once
#include <QString>
#include <QUrl>

namespace orv {

// An image by its media type, else by its file name's extension.
bool isImageAttachment(const QString& fileName, const QString& mimeType = {});
// A PDF by its media type, else by its ".pdf" name.
bool isPdfAttachment(const QString& fileName, const QString& mimeType = {});

// Attachment addresses come from remote data: only https (plain http only
// for a loopback test host) is fetched or handed to the system.
bool isAllowedAttachmentUrl(const QUrl& url);

} // namespace orv
