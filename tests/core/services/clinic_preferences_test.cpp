/*
 * Checks how clinic preferences are saved, read back, cleared and announced. The fixture writes
 * through the service to a settings file in a temporary folder, and the round trip reads that file
 * through a second store. The tests of failed writes and odd stored values use an in-memory store
 * instead, which can be told to fail or be given raw text under a key. Several checks read keys
 * directly, so the key names and the stored JSON are fixed here along with the service's results.
 */
#include "core/platform/preference_store.h"
#include "core/services/clinic_preferences_service.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;

namespace {

// A clinic with most fields filled, including the cases that saving must handle: padded texts and
// a doctor with only the required fields.
ClinicSelection sampleClinic()
{
    ClinicSelection c;
    c.id = 12;
    c.name = QStringLiteral("Al Noor");
    c.specialty = QStringLiteral("cardiology");
    c.role = QStringLiteral("doctor");
    c.defaultVisitFee = 25000;
    // The first doctor has two optional fields set and two absent. The second has only an id and a
    // name.
    c.doctors = {ClinicDoctor{7, QStringLiteral("Dr. Sara"), QStringLiteral("سارة"), std::nullopt,
                              QStringLiteral("MBChB"), std::nullopt},
                 ClinicDoctor{9, QStringLiteral("Dr. Omar")}};
    // The padding is deliberate: this and the registration number must read back trimmed.
    c.address = QStringLiteral("  Karrada, Baghdad  ");
    c.registrationNumber = QStringLiteral("  REG-77 ");
    c.stageWrite = {QStringLiteral("vitals"), QStringLiteral("history")};
    c.collectionRead = {QStringLiteral("allergies")};
    c.permissions = {QStringLiteral("report.sign"), QStringLiteral("visit.read_notes")};
    c.roleNameAr = QStringLiteral("طبيب");
    c.roleNameEn = QStringLiteral("Doctor");
    return c;
}

// Over the real settings file, reopened for every read so nothing is kept in memory.
class ClinicPreferencesTest : public ::testing::Test {
protected:
    QString file() const { return dir.filePath(QStringLiteral("prefs.ini")); }

    // The order of these three matters. The store's initialiser calls file(), which needs the
    // folder to exist already, and the service is built on the store.
    QTemporaryDir dir;
    SettingsPreferenceStore store{file()};
    ClinicPreferencesService prefs{store};
};

} // namespace

TEST_F(ClinicPreferencesTest, SavedClinicReadsBackAfterReopening)
{
    ASSERT_TRUE(prefs.saveClinic(sampleClinic()));
    ASSERT_TRUE(prefs.saveIsPhysician(true));
    ASSERT_TRUE(prefs.saveDoctorId(42));
    ASSERT_TRUE(prefs.saveDoctorName(QStringLiteral("Sara Ali")));

    // A second store on the same path, so the values have to come through the file and not from
    // the first store's own state.
    SettingsPreferenceStore reopened(file());
    const ClinicPreferencesService again(reopened);
    EXPECT_EQ(again.getClinicId(), 12);
    EXPECT_EQ(again.getClinicName(), u"Al Noor"_qs);
    EXPECT_EQ(again.getDefaultVisitFee(), 25000);
    EXPECT_EQ(again.getClinicAddress(), u"Karrada, Baghdad"_qs);
    EXPECT_EQ(again.getClinicRegistrationNumber(), u"REG-77"_qs);
    EXPECT_EQ(again.getClinicDoctors(), sampleClinic().doctors);
    // The first set is what may be read, taken from collectionRead, and the second what may be
    // written, taken from stageWrite.
    EXPECT_EQ(again.getClinicalPermissions(),
              (ClinicalPermissions{{u"allergies"_qs}, {u"vitals"_qs, u"history"_qs}}));
    // Joins two separate saves: the permissions stored with the clinic and the physician flag.
    EXPECT_EQ(again.getCapabilities(), ClinicCapabilities({u"report.sign"_qs, u"visit.read_notes"_qs}, true));
    EXPECT_EQ(again.getClinicDisplay(), (ClinicDisplay{u"Al Noor"_qs, u"طبيب"_qs, u"Doctor"_qs}));
    EXPECT_EQ(again.getDoctorId(), 42);
    EXPECT_EQ(again.getDoctorName(), u"Sara Ali"_qs);
    EXPECT_EQ(reopened.getString(u"clinicSpecialty"_qs), u"cardiology"_qs);
    EXPECT_EQ(reopened.getString(u"clinicRole"_qs), u"doctor"_qs);
    // Compares the stored text itself, so it fixes the JSON key names, their order and the compact
    // form. Absent optional fields are left out, not written as null.
    EXPECT_EQ(reopened.getString(u"clinicDoctors"_qs),
              uR"([{"id":7,"name":"Dr. Sara","full_name_ar":"سارة","degree_ar":"MBChB"},{"id":9,"name":"Dr. Omar"}])"_qs);
}

TEST_F(ClinicPreferencesTest, BlankOptionalTextsRemoveTheirKeys)
{
    ASSERT_TRUE(prefs.saveClinic(sampleClinic()));
    auto next = sampleClinic();
    // Only spaces, so nothing is left after trimming. The key must go, or the earlier address
    // would still be read for the new clinic.
    next.address = QStringLiteral("   ");
    next.registrationNumber = QStringLiteral(" ");
    next.roleNameEn = QString();
    ASSERT_TRUE(prefs.saveClinic(next));
    EXPECT_FALSE(store.contains(u"clinicAddress"_qs));
    EXPECT_FALSE(store.contains(u"clinicRegistrationNumber"_qs));
    EXPECT_FALSE(store.contains(u"clinicRoleNameEn"_qs));
    EXPECT_EQ(prefs.getClinicDisplay().roleNameEn, std::nullopt);

    // An absent value must act like a blank one, even though these keys are already gone.
    next.registrationNumber.reset();
    next.roleNameEn.reset();
    ASSERT_TRUE(prefs.saveClinic(next));
    EXPECT_EQ(prefs.getClinicRegistrationNumber(), std::nullopt);

    // Without its key the Arabic role name still reads as a string, where the English one reads as
    // nullopt.
    ASSERT_TRUE(store.remove(u"clinicRoleNameAr"_qs));
    EXPECT_EQ(prefs.getClinicDisplay().roleNameAr, QString(u""_qs));
}

TEST_F(ClinicPreferencesTest, ClearRemovesTheClinicAndUserButKeepsLayoutChoices)
{
    ASSERT_TRUE(prefs.saveClinic(sampleClinic()));
    ASSERT_TRUE(prefs.saveIsPhysician(true));
    ASSERT_TRUE(prefs.saveDoctorId(42));
    ASSERT_TRUE(prefs.saveDoctorName(u"Sara"_qs));
    // From here on come a user's choices, not clinic data. The collapsed history, the tab layout
    // and the referral delivery must outlast the clear.
    ASSERT_TRUE(prefs.saveLastSelectedDoctorId(7));
    ASSERT_TRUE(prefs.saveCollapsedVisitHistory(true));
    ASSERT_TRUE(prefs.saveClinicalTabLayout(u"split"_qs));
    ASSERT_TRUE(prefs.saveReferralDelivery(u"qr"_qs));

    ASSERT_TRUE(prefs.clear());
    for (const auto& k : ClinicPreferencesService::clearedKeys())
        EXPECT_FALSE(store.contains(k)) << k.toStdString();
    // Fixes the size of the list, so adding or dropping a cleared key also means changing this
    // number.
    EXPECT_EQ(ClinicPreferencesService::clearedKeys().size(), 15);
    EXPECT_EQ(prefs.getClinicId(), std::nullopt);
    EXPECT_EQ(prefs.getCapabilities(), ClinicCapabilities());
    // The address and registration number stay readable after a clear, although the clinic id is
    // gone.
    EXPECT_EQ(prefs.getClinicAddress(), u"Karrada, Baghdad"_qs);
    EXPECT_EQ(prefs.getClinicRegistrationNumber(), u"REG-77"_qs);
    EXPECT_TRUE(prefs.getCollapsedVisitHistory());
    EXPECT_EQ(prefs.getClinicalTabLayout(), u"split"_qs);
    EXPECT_EQ(prefs.getReferralDelivery(), u"qr"_qs);
}

TEST_F(ClinicPreferencesTest, RevisionRisesOnClinicPhysicianAndClearOnly)
{
    QList<int> seen;
    // Collects each new revision as it is announced, so an extra or missing step shows up and not
    // just a wrong final value.
    auto sub = prefs.revision().changes().listen([&](const int& v) { seen.append(v); });
    ASSERT_TRUE(prefs.saveClinic(sampleClinic()));
    ASSERT_TRUE(prefs.saveDoctorId(1));
    ASSERT_TRUE(prefs.saveDoctorName(u"x"_qs));
    ASSERT_TRUE(prefs.saveLastSelectedDoctorId(3));
    ASSERT_TRUE(prefs.saveIsPhysician(false));
    ASSERT_TRUE(prefs.clear());
    // The clinic save gives 1, although it writes many keys, the physician flag 2 and the clear 3.
    // The doctor id, doctor name and last selected doctor add nothing.
    EXPECT_EQ(seen, (QList<int>{1, 2, 3}));
}

TEST(ClinicPreferencesFailures, FailedWritesFailAndLeaveTheRevision)
{
    MemoryPreferenceStore store;
    ClinicPreferencesService prefs(store);
    // Clearing counts as a write too, so all three calls below must report failure.
    store.failWrites = true;
    EXPECT_FALSE(prefs.saveClinic(sampleClinic()));
    EXPECT_FALSE(prefs.saveIsPhysician(true));
    EXPECT_FALSE(prefs.clear());
    // The revision must not move for a change that was not stored, or its listeners would be told
    // of one that never happened.
    EXPECT_EQ(prefs.revision().value(), 0);
}

TEST(ClinicPreferencesReads, MalformedDoctorListsReadAsEmpty)
{
    MemoryPreferenceStore store;
    const ClinicPreferencesService prefs(store);
    const QString doctors = u"clinicDoctors"_qs;
    // One bad entry voids the whole list: in the fourth case the first doctor is valid, but the
    // second has its id as text, so neither is returned. A fractional id, a missing or null name
    // and an optional field of the wrong type have the same effect.
    const QString cases[] = {
        u""_qs,
        u"not json"_qs,
        uR"({"id":1,"name":"a"})"_qs,
        uR"([{"id":1,"name":"a"},{"id":"2","name":"b"}])"_qs,
        uR"([{"id":1,"name":"a"}, 3])"_qs,
        uR"([{"id":1.5,"name":"a"}])"_qs,
        uR"([{"id":1,"name":null}])"_qs,
        uR"([{"id":1}])"_qs,
        uR"([{"id":1,"name":"a","degree_en":5}])"_qs,
    };
    for (const auto& text : cases) {
        ASSERT_TRUE(store.setString(doctors, text));
        EXPECT_TRUE(prefs.getClinicDoctors().isEmpty()) << text.toStdString();
    }
    // Null is accepted for an optional field and reads as absent, unlike a null name.
    ASSERT_TRUE(store.setString(doctors, uR"([{"id":1,"name":"a","degree_en":null}])"_qs));
    EXPECT_EQ(prefs.getClinicDoctors(), (QList<ClinicDoctor>{ClinicDoctor{1, u"a"_qs}}));

    // Stored with another type: the default, never a failure.
    ASSERT_TRUE(store.setString(u"clinicId"_qs, u"12"_qs));
    ASSERT_TRUE(store.setString(u"clinicDefaultVisitFee"_qs, u"x"_qs));
    // Text is not converted, even when it looks like a number: a stored "12" gives no id, and the
    // fee falls back to 0.
    EXPECT_EQ(prefs.getClinicId(), std::nullopt);
    EXPECT_EQ(prefs.getDefaultVisitFee(), 0);
}

TEST(ClinicPreferencesReads, CollapsedFlagsAndReferralFallback)
{
    MemoryPreferenceStore store;
    ClinicPreferencesService prefs(store);
    EXPECT_TRUE(prefs.getCollapsedClinicalFlags().isEmpty());
    // The flags are split at commas and empty parts are dropped, so this gives two flags. Spaces
    // are kept, as the " a " below shows.
    ASSERT_TRUE(store.setString(u"collapsedClinicalFlags"_qs, u"allergy,,chronic,"_qs));
    EXPECT_EQ(prefs.getCollapsedClinicalFlags(), (QSet<QString>{u"allergy"_qs, u"chronic"_qs}));
    ASSERT_TRUE(store.setString(u"collapsedClinicalFlags"_qs, u" a ,b"_qs));
    EXPECT_EQ(prefs.getCollapsedClinicalFlags(), (QSet<QString>{u" a "_qs, u"b"_qs}));
    ASSERT_TRUE(prefs.saveCollapsedClinicalFlags({u"x"_qs, u"y"_qs}));
    EXPECT_EQ(prefs.getCollapsedClinicalFlags(), (QSet<QString>{u"x"_qs, u"y"_qs}));

    EXPECT_EQ(prefs.getReferralDelivery(), std::nullopt);
    // Read only as a fallback: "link" counts while no delivery has been saved, and the saved "qr"
    // then takes its place.
    ASSERT_TRUE(store.setString(u"referralAccessMode"_qs, u"link"_qs));
    EXPECT_EQ(prefs.getReferralDelivery(), u"link"_qs);
    ASSERT_TRUE(prefs.saveReferralDelivery(u"qr"_qs));
    EXPECT_EQ(prefs.getReferralDelivery(), u"qr"_qs);
}
