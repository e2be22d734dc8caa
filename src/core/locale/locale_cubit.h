#pragma once
#include "core/bloc/state_holder.h"
#include "core/locale/string_preferences.h"

#include <QLocale>

namespace orv {

// The interface language as a language code ("en" or "ar"), kept under the
// "locale" preference; English when nothing is stored.
class LocaleCubit : public Cubit<QString> {
    Q_OBJECT
public:
    static inline const QString kPreferenceKey = QStringLiteral("locale");

    explicit LocaleCubit(StringPreferences& preferences, QObject* parent = nullptr);

    QLocale locale() const { return QLocale(state()); }

    // The new language applies at once; the preference write runs on its
    // own, and a failed write leaves the language in force for this run.
    void setLocale(const QLocale& locale);

private:
    StringPreferences& preferences_;
};

} // namespace orv
