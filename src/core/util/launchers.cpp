#include "core/util/launchers.h"

#include "core/config/build_config.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/util/iraqi_phone.h"

#include <QHostAddress>
#include <QUrlQuery>

#include <exception>

namespace orv {
namespace {

QCoro::Task<bool> tryOpen(LinkOpener& opener, QUrl address)
{
    if (!address.isValid())
        co_return false;
    try {
        co_return co_await opener.openExternal(address);
    } catch (const std::exception&) {
        co_return false;
    }
}

void report(const LaunchContext& context, LaunchNotice kind, QString (AppLocalizations::*text)() const)
{
    if (context.screen && context.showSnackbar)
        context.showSnackbar(kind, (AppLocalizations::of(context.locale).*text)());
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

bool isAllowedExternalUrl(const QUrl& address)
{
    if (!address.isValid() || address.host().isEmpty())
        return false;
    const QString scheme = address.scheme().toLower();
    return scheme == u"https" || (scheme == u"http" && isLoopbackHost(address.host()));
}

QCoro::Task<> launchPhoneCall(LinkOpener& opener, LaunchContext context, QString phone)
{
    QUrl address;
    address.setScheme(QStringLiteral("tel"));
    address.setPath(iraqiPhoneToLocal(latinizeDigits(phone)));
    if (!co_await tryOpen(opener, address))
        report(context, LaunchNotice::warning, &AppLocalizations::launchCallUnsupported);
}

QCoro::Task<> launchWhatsApp(LinkOpener& opener, LaunchContext context, QString phone, QString clickToChat)
{
    const QString digits = whatsAppDigits(phone);
    QUrl app(QStringLiteral("whatsapp://send"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("phone"), digits);
    app.setQuery(query);
    if (co_await tryOpen(opener, app))
        co_return;

    QUrl web(clickToChat);
    QString path = web.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    web.setPath(path + u'/' + digits);
    if (!clickToChat.isEmpty() && isAllowedExternalUrl(web) && co_await tryOpen(opener, web))
        co_return;
    report(context, LaunchNotice::error, &AppLocalizations::launchWhatsAppFailed);
}

QCoro::Task<> launchWhatsApp(LinkOpener& opener, LaunchContext context, QString phone)
{
    co_await launchWhatsApp(opener, std::move(context), std::move(phone), clickToChatUrlSetting());
}

QCoro::Task<> launchExternalUrl(LinkOpener& opener, LaunchContext context, QString address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!isAllowedExternalUrl(url) || !co_await tryOpen(opener, url))
        report(context, LaunchNotice::error, &AppLocalizations::launchLinkFailed);
}

} // namespace orv
