/*
 * Passes a URL to the desktop's default handler, refusing invalid or scheme-less ones first.
 */
#include "core/platform/url_launcher.h"

#include <QDesktopServices>

namespace orv {

bool DesktopUrlLauncher::open(const QUrl& url)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace orv
