/*
 * Empties the image cache on each status change that finds nobody authenticated; images is
 * captured by reference and must outlive status.
 */
#include "app/sign_out_cleanup.h"

#include "core/attachments/cached_image_loader.h"
#include "core/services/auth_status_notifier.h"

namespace orv {

void forgetCachedImagesAtSignOut(AuthStatusNotifier& status, CachedImageLoader& images)
{
    QObject::connect(&status, &ObservableBase::changed, &status, [&status, &images] {
        if (!status.isAuthenticated())
            images.clear();
    });
}

} // namespace orv
