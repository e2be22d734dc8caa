/*
 * Starts from the stored language code, or "en" without one, and hands each later choice to the
 * store before emitting it.
 */
#include "core/locale/locale_cubit.h"

namespace orv {

LocaleCubit::LocaleCubit(PreferenceStore& preferences, QObject* parent)
    : Cubit<QString>(preferences.getString(kPreferenceKey).value_or(QStringLiteral("en")), parent),
      preferences_(preferences)
{
}

void LocaleCubit::setLocale(const QLocale& locale)
{
    // Only the language is kept: a British English locale becomes "en".
    const QString code = QLocale::languageToCode(locale.language());
    (void)preferences_.setString(kPreferenceKey, code);
    emitState(code);
}

} // namespace orv
