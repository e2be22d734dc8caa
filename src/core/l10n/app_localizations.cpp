/*
 * Chooses the message catalogue for a locale in two ways. The of functions return a shared
 * instance and fall back to English for other languages, while lookupAppLocalizations builds a new
 * one that the caller owns and throws when the language has no catalogue.
 */
#include "core/l10n/app_localizations.h"

#include "core/l10n/app_localizations_ar.h"
#include "core/l10n/app_localizations_en.h"

#include <stdexcept>

namespace orv {

const AppLocalizations& AppLocalizations::of(const QLocale& locale)
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const AppLocalizationsEn en;
    static const AppLocalizationsAr ar;
    return locale.language() == QLocale::Arabic ? static_cast<const AppLocalizations&>(ar) : en;
}

const AppLocalizations& AppLocalizations::of(QStringView languageCode)
{
    // QLocale turns an unknown code into the C locale, which then gets English.
    return of(QLocale(languageCode));
}

bool AppLocalizations::isSupported(const QLocale& locale)
{
    return locale.language() == QLocale::English || locale.language() == QLocale::Arabic;
}

QList<QLocale> AppLocalizations::supportedLocales()
{
    return {QLocale(QLocale::English), QLocale(QLocale::Arabic)};
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale& locale)
{
    switch (locale.language()) {
    case QLocale::Arabic: return std::make_unique<AppLocalizationsAr>();
    case QLocale::English: return std::make_unique<AppLocalizationsEn>();
    default: break;
    }
    throw std::invalid_argument("AppLocalizations: unsupported locale \"" + locale.bcp47Name().toStdString()
                                + "\"; the catalogues exist for en and ar only");
}

} // namespace orv
