#include "core/locale/locale_cubit.h"

#include <exception>

namespace orv {
namespace {

QCoro::Task<> storeQuietly(StringPreferences& preferences, QString key, QString value)
{
    try {
        co_await preferences.setString(key, value);
    } catch (const std::exception&) {
    }
}

} // namespace

LocaleCubit::LocaleCubit(StringPreferences& preferences, QObject* parent)
    : Cubit<QString>(preferences.getString(kPreferenceKey).value_or(QStringLiteral("en")), parent),
      preferences_(preferences)
{
}

void LocaleCubit::setLocale(const QLocale& locale)
{
    const QString code = QLocale::languageToCode(locale.language());
    storeQuietly(preferences_, kPreferenceKey, code);
    emitState(code);
}

} // namespace orv
