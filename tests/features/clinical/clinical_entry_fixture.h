#pragma once
#include "core/async/observable.h"
#include "core/clinical/access/clinical_access.h"
#include "core/platform/preference_store.h"
#include "core/services/clinic_preferences_service.h"
#include "support/fake_clinical_data.h"
#include "support/virtual_time.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace orv::test {

// The clinical entry points' world: a scriptable engine behind the
// installed access, the session's active clinic, and the preferences in a
// real settings file.
class ClinicalEntryFixture : public ::testing::Test {
protected:
    ClinicalEntryFixture()
    {
        reopenPreferences();
        installClinicalAccess({[this]() -> std::optional<ClinicalEngine> {
                                   if (!engineRegistered)
                                       return std::nullopt;
                                   return ClinicalEngine{data, clinic};
                               },
                               &time, &time,
                               [this]() -> std::shared_ptr<ClinicPreferencesService> {
                                   return preferencesRegistered ? preferences : nullptr;
                               }});
    }
    ~ClinicalEntryFixture() override { installClinicalAccess({}); }

    // A new store over the same file, as the next start of the app reads it.
    void reopenPreferences()
    {
        preferences.reset();
        store = std::make_shared<SettingsPreferenceStore>(dir.filePath(QStringLiteral("prefs.ini")));
        preferences = std::make_shared<ClinicPreferencesService>(*store);
    }

    QTemporaryDir dir;
    VirtualTime time{QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC)};
    std::shared_ptr<FakeClinicalData> data = std::make_shared<FakeClinicalData>();
    std::shared_ptr<Observable<std::optional<qint64>>> clinic =
        std::make_shared<Observable<std::optional<qint64>>>(std::optional<qint64>(7));
    std::shared_ptr<SettingsPreferenceStore> store;
    std::shared_ptr<ClinicPreferencesService> preferences;
    bool engineRegistered = true;
    bool preferencesRegistered = true;
};

} // namespace orv::test
