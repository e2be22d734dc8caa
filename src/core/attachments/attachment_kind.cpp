/*
 * Classifies attachments by media type or file name, ignoring case, and checks their addresses.
 */
#include "core/attachments/attachment_kind.h"

#include "core/util/launchers.h"

namespace orv {

bool isImageAttachment(const QString& fileName, const QString& mimeType)
{
    if (mimeType.toLower().startsWith(QLatin1String("image/")))
        return true;
    const QString name = fileName.toLower();
    // Reached when the media type is missing or not an image type, so "photo.HEIC" sent as
    // "application/octet-stream" still counts as an image.
    for (const char* ext : {".png", ".jpg", ".jpeg", ".gif", ".webp", ".bmp", ".heic"}) {
        if (name.endsWith(QLatin1String(ext)))
            return true;
    }
    return false;
}

bool isPdfAttachment(const QString& fileName, const QString& mimeType)
{
    return mimeType.toLower() == QLatin1String("application/pdf") || fileName.toLower().endsWith(QLatin1String(".pdf"));
}

bool isAllowedAttachmentUrl(const QUrl& url) { return url.isValid() && isAllowedExternalUrl(url); }

} // namespace orv
