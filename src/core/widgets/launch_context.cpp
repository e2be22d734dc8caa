/*
 * Builds the launch context of a screen, whose callback shows a warning or an error snackbar and,
 * as it holds the screen through a QPointer, does nothing once the screen is destroyed.
 */
#include "core/widgets/launch_context.h"

#include "core/widgets/app_snackbar.h"

#include <QPointer>
#include <QWidget>

namespace orv {

LaunchContext snackbarLaunchContext(QWidget* screen)
{
    QPointer<QWidget> guard(screen);
    return {screen, screen->locale(), [guard](LaunchNotice notice, const QString& message) {
                if (guard)
                    AppSnackbar::show(guard, notice == LaunchNotice::warning ? AppSnackbarVariant::warning
                                                                             : AppSnackbarVariant::error,
                                      message);
            }};
}

} // namespace orv
