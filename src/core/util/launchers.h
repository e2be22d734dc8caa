#pragma once
#include "core/platform/url_launcher.h"

#include <QLocale>
#include <QPointer>
#include <QString>

#include <functional>

namespace orv {

enum class LaunchNotice { warning, error };

// The screen that asked: while `screen` lives it is still shown, and a
// failure is reported through `showSnackbar` in its language.
struct LaunchContext {
    QPointer<QObject> screen;
    QLocale locale;
    std::function<void(LaunchNotice, const QString&)> showSnackbar;
};

// A "tel:" address of the national number; the warning snackbar when nothing
// handles it.
void launchPhoneCall(UrlLauncher& launcher, LaunchContext context, QString phone);
// The messaging application, then its click-to-chat page (`clickToChat`, a
// setting of the build); the error snackbar when neither opens.
void launchWhatsApp(UrlLauncher& launcher, LaunchContext context, QString phone, QString clickToChat);
void launchWhatsApp(UrlLauncher& launcher, LaunchContext context, QString phone);
// A web address from remote data: only https (plain http only for loopback
// hosts) is opened; anything else gets the error snackbar.
void launchExternalUrl(UrlLauncher& launcher, LaunchContext context, QString address);

// Whether launchExternalUrl would hand the address on.
bool isAllowedExternalUrl(const QUrl& address);

} // namespace orv
