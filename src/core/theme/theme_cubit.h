#pragma once
#include "core/bloc/state_holder.h"

namespace orv {

class PreferenceStore;

// The light/dark choice, kept under "isDark" (false when absent). A failed
// write leaves the new choice in force for this run only.
class ThemeCubit : public Cubit<bool> {
    Q_OBJECT
public:
    static QString key() { return QStringLiteral("isDark"); }

    explicit ThemeCubit(PreferenceStore& preferences, QObject* parent = nullptr);

    bool isDark() const { return state(); }
    void toggle();
    void setDark(bool dark);

private:
    PreferenceStore* preferences_;
};

} // namespace orv
