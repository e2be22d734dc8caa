#pragma once
#include "core/bloc/state_holder.h"
#include "core/platform/preference_store.h"

#include <QLocale>

namespace orv {

// The interface language as a language code ("en" or "ar"), kept under the
// "locale" preference; English when nothing is stored.
class LocaleCubit : public Cubit<QString> {
    Q_OBJECT
public:
    static inline const QString kPreferenceKey = QStringLiteral("locale");

    explicit LocaleCubit(PreferenceStore& preferences, QObject* parent = nullptr);

    QLocale locale() const { return QLocale(state()); }

    // The new language applies at once; a failed preference write leaves it
    // in force for this run only.
    void setLocale(const QLocale& locale);

private:
    PreferenceStore& preferences_;
};

} // namespace orv
