/*
 * Holds the dark flag as cubit state, seeded from the preference store; a change is written to the
 * store before it is emitted.
 */
#include "core/theme/theme_cubit.h"

#include "core/platform/preference_store.h"

namespace orv {

ThemeCubit::ThemeCubit(PreferenceStore& preferences, QObject* parent)
    : Cubit<bool>(preferences.getBool(key()).value_or(false), parent), preferences_(&preferences)
{
}

void ThemeCubit::toggle() { setDark(!state()); }

void ThemeCubit::setDark(bool dark)
{
    static_cast<void>(preferences_->setBool(key(), dark));
    emitState(dark);
}

} // namespace orv
