/*
 * Opens calls, chats and web links through a UrlLauncher. Each launch function first reduces its
 * input to a restricted address, then tries to open it, and reports through the context's snackbar
 * only when every attempt has failed.
 */
#include "core/util/launchers.h"

#include "core/config/build_config.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/util/iraqi_phone.h"

#include <QHostAddress>
#include <QUrlQuery>


namespace orv {
namespace {

bool tryOpen(UrlLauncher& launcher, const QUrl& address)
{
    return address.isValid() && launcher.open(address);
}

void report(const LaunchContext& context, LaunchNotice kind, QString (AppLocalizations::*text)() const)
{
    // The QPointer turns null once the screen is destroyed, so a late failure is dropped silently.
    // The text is passed as a member pointer and looked up only when it will be shown.
    if (context.screen && context.showSnackbar)
        context.showSnackbar(kind, (AppLocalizations::of(context.locale).*text)());
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // A host name that is not a numeric address gives a null QHostAddress and is refused, without
    // any name lookup.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

bool isAllowedExternalUrl(const QUrl& address)
{
    // The host test also refuses addresses such as "https:page", which have a scheme but no host.
    if (!address.isValid() || address.host().isEmpty())
        return false;
    const QString scheme = address.scheme().toLower();
    return scheme == u"https" || (scheme == u"http" && isLoopbackHost(address.host()));
}

void launchPhoneCall(UrlLauncher& launcher, LaunchContext context, QString phone)
{
    // Only what a dialler reads as a number: ";" and the like would add
    // parameters to the address.
    QString number;
    // Trimming comes first so that the "+964" prefix is found at the start: " +964 770-12" becomes
    // "0 770-12" and then "077012". A "+" survives only as the first character, as in a foreign
    // number.
    for (const QChar c : iraqiPhoneToLocal(latinizeDigits(phone.trimmed())))
        if ((c >= u'0' && c <= u'9') || (c == u'+' && number.isEmpty()))
            number += c;
    QUrl address;
    address.setScheme(QStringLiteral("tel"));
    address.setPath(number);
    // With no digits left the launcher is not called at all.
    if (number.isEmpty() || !tryOpen(launcher, address))
        report(context, LaunchNotice::warning, &AppLocalizations::launchCallUnsupported);
}

void launchWhatsApp(UrlLauncher& launcher, LaunchContext context, QString phone, QString clickToChat)
{
    const QString digits = whatsAppDigits(phone);
    QUrl app(QStringLiteral("whatsapp://send"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("phone"), digits);
    app.setQuery(query);
    if (tryOpen(launcher, app))
        return;

    QUrl web(clickToChat);
    QString path = web.path();
    // Trailing slashes are cut so that exactly one separates the path from the digits: "/a//"
    // gives "/a/964770".
    while (path.endsWith(u'/'))
        path.chop(1);
    web.setPath(path + u'/' + digits);
    if (!clickToChat.isEmpty() && isAllowedExternalUrl(web) && tryOpen(launcher, web))
        return;
    report(context, LaunchNotice::error, &AppLocalizations::launchWhatsAppFailed);
}

void launchWhatsApp(UrlLauncher& launcher, LaunchContext context, QString phone)
{
    launchWhatsApp(launcher, std::move(context), std::move(phone), clickToChatUrlSetting());
}

void launchExternalUrl(UrlLauncher& launcher, LaunchContext context, QString address)
{
    // Strict parsing makes a malformed address invalid instead of repairing it into something the
    // sender did not write.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!isAllowedExternalUrl(url) || !tryOpen(launcher, url))
        report(context, LaunchNotice::error, &AppLocalizations::launchLinkFailed);
}

} // namespace orv
