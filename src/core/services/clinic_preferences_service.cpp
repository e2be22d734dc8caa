/*
 * Saves and reads the chosen clinic, the user's details and some layout choices as separate
 * entries in the preference store. Doctors are packed into one JSON text and collapsed flags into
 * one comma-joined text, and the getters unpack them again. Saves and clears of several entries
 * gather their outcomes in Writes, and the revision moves only after all of them succeeded.
 * Getters for missing entries return none or a neutral default, so callers need no separate check
 * for a first run.
 */
#include "core/services/clinic_preferences_service.h"

#include "core/json/json_text.h"
#include "core/json/json_view.h"
#include "core/platform/preference_store.h"

#include <algorithm>

namespace orv {

namespace {

namespace key {
// These strings are the names under which values lie in the store, so changing one cuts off what
// was saved under it.
const QString clinicId = QStringLiteral("clinicId");
const QString clinicName = QStringLiteral("clinicName");
const QString clinicSpecialty = QStringLiteral("clinicSpecialty");
const QString clinicRole = QStringLiteral("clinicRole");
const QString defaultVisitFee = QStringLiteral("clinicDefaultVisitFee");
const QString doctors = QStringLiteral("clinicDoctors");
const QString address = QStringLiteral("clinicAddress");
const QString registrationNumber = QStringLiteral("clinicRegistrationNumber");
const QString stageWrite = QStringLiteral("clinicStageWrite");
const QString collectionRead = QStringLiteral("clinicCollectionRead");
const QString permissions = QStringLiteral("clinicPermissions");
const QString roleNameAr = QStringLiteral("clinicRoleNameAr");
const QString roleNameEn = QStringLiteral("clinicRoleNameEn");
const QString isPhysician = QStringLiteral("isPhysician");
const QString doctorId = QStringLiteral("doctorId");
const QString doctorName = QStringLiteral("doctorName");
const QString lastSelectedDoctorId = QStringLiteral("lastSelectedDoctorId");
const QString collapsedClinicalFlags = QStringLiteral("collapsedClinicalFlags");
const QString collapsedVisitHistory = QStringLiteral("collapsedVisitHistory");
const QString clinicalTabLayout = QStringLiteral("clinicalTabLayout");
const QString referralDelivery = QStringLiteral("referralDelivery");
const QString referralAccessMode = QStringLiteral("referralAccessMode");
} // namespace key

// Every write is attempted; the first failure is the result.
class Writes {
public:
    void add(Result<void> r)
    {
        // Once result_ holds a failure its test is false, so later failures do not replace the
        // first.
        if (!r && result_)
            result_ = std::move(r);
    }
    Result<void> result() const { return result_; }

private:
    Result<void> result_;
};

// Optional fields that are absent are left out rather than written as null: a doctor with id 7 and
// name "A" alone becomes [{"id":7,"name":"A"}].
QString encodeDoctors(const QList<ClinicDoctor>& doctors)
{
    // Starting from an explicit array makes an empty list "[]"; a default value would be written
    // as null, which decodeDoctors() rejects.
    Json list = Json::array();
    for (const auto& d : doctors) {
        Json o{{"id", d.id}, {"name", toStd(d.name)}};
        const auto optional = [&o](const char* name, const std::optional<QString>& v) {
            if (v)
                o[name] = toStd(*v);
        };
        optional("full_name_ar", d.fullNameAr);
        optional("full_name_en", d.fullNameEn);
        optional("degree_ar", d.degreeAr);
        optional("degree_en", d.degreeEn);
        list.push_back(std::move(o));
    }
    return toQString(list.dump());
}

// A missing or null field is none; any other non-text value spoils the list.
bool readOptionalText(const Json& o, const char* name, std::optional<QString>& out)
{
    const auto it = o.find(name);
    if (it == o.end() || it->is_null())
        return true;
    if (!it->is_string())
        return false;
    out = toQString(it->get_ref<const std::string&>());
    return true;
}

// Strict on purpose of the contract in the header: if the second of two entries has its id as the
// text "7", the result is none although the first entry is well formed.
std::optional<QList<ClinicDoctor>> decodeDoctors(const QString& text)
{
    // The bytes need a name of their own, since the view handed to the parser does not keep them
    // alive.
    const QByteArray bytes = text.toUtf8();
    const Json list = parseJsonText(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (list.is_discarded() || !list.is_array())
        return std::nullopt;
    QList<ClinicDoctor> out;
    for (const auto& o : list) {
        if (!o.is_object())
            return std::nullopt;
        const auto id = o.find("id");
        const auto name = o.find("name");
        // The id must be a JSON integer; 7.0 counts as a floating-point number and spoils the
        // list.
        if (id == o.end() || !id->is_number_integer() || name == o.end() || !name->is_string())
            return std::nullopt;
        ClinicDoctor d;
        d.id = id->get<qint64>();
        d.name = toQString(name->get_ref<const std::string&>());
        if (!readOptionalText(o, "full_name_ar", d.fullNameAr) || !readOptionalText(o, "full_name_en", d.fullNameEn)
            || !readOptionalText(o, "degree_ar", d.degreeAr) || !readOptionalText(o, "degree_en", d.degreeEn))
            return std::nullopt;
        out.append(std::move(d));
    }
    return out;
}

} // namespace

const QStringList& ClinicPreferencesService::clearedKeys()
{
    // A new key tied to the clinic or the user belongs here too, or its value outlives clear() and
    // is read in the next session.
    static const QStringList keys{key::clinicId,       key::clinicName,     key::clinicSpecialty, key::clinicRole,
                                  key::defaultVisitFee, key::doctors,       key::stageWrite,      key::collectionRead,
                                  key::permissions,    key::roleNameAr,     key::roleNameEn,      key::isPhysician,
                                  key::doctorId,       key::doctorName,     key::lastSelectedDoctorId};
    return keys;
}

Result<void> ClinicPreferencesService::saveClinic(const ClinicSelection& clinic)
{
    Writes w;
    w.add(store_->setInt(key::clinicId, clinic.id));
    w.add(store_->setString(key::clinicName, clinic.name));
    w.add(store_->setString(key::clinicSpecialty, clinic.specialty));
    w.add(store_->setString(key::clinicRole, clinic.role));
    w.add(store_->setInt(key::defaultVisitFee, clinic.defaultVisitFee));
    w.add(store_->setString(key::doctors, encodeDoctors(clinic.doctors)));

    const QString address = clinic.address.trimmed();
    // clear() leaves the address in place, so a clinic without one has to remove the key;
    // otherwise the previous clinic's address would be read as its own. Text of spaces only counts
    // as none.
    w.add(address.isEmpty() ? store_->remove(key::address) : store_->setString(key::address, address));
    // Absent and blank numbers end up alike as an empty string, which removes the key for the same
    // reason as the address.
    const QString registration = clinic.registrationNumber.value_or(QString()).trimmed();
    w.add(registration.isEmpty() ? store_->remove(key::registrationNumber)
                                 : store_->setString(key::registrationNumber, registration));

    w.add(store_->setStringList(key::stageWrite, clinic.stageWrite));
    w.add(store_->setStringList(key::collectionRead, clinic.collectionRead));
    w.add(store_->setStringList(key::permissions, clinic.permissions));
    w.add(store_->setString(key::roleNameAr, clinic.roleNameAr));
    // An empty English name is treated like an absent one, so getClinicDisplay() reports none for
    // it. The Arabic name is a plain string and is stored even when empty.
    if (clinic.roleNameEn && !clinic.roleNameEn->isEmpty())
        w.add(store_->setString(key::roleNameEn, *clinic.roleNameEn));
    else
        w.add(store_->remove(key::roleNameEn));

    auto result = w.result();
    // The revision moves last, so whoever reacts to it reads the new clinic in full. After a
    // failure it stays where it was and the caller gets the error.
    if (result)
        revision_.set(revision_.value() + 1);
    return result;
}

Result<void> ClinicPreferencesService::saveIsPhysician(bool isPhysician)
{
    // getCapabilities() reads this flag, so a change has to move the revision for anything that
    // depends on those capabilities.
    auto result = store_->setBool(key::isPhysician, isPhysician);
    if (result)
        revision_.set(revision_.value() + 1);
    return result;
}

// Neither this nor saveDoctorName() moves the revision, so listeners are not told of a change to
// them.
Result<void> ClinicPreferencesService::saveDoctorId(qint64 id)
{
    return store_->setInt(key::doctorId, id);
}

Result<void> ClinicPreferencesService::saveDoctorName(const QString& name)
{
    return store_->setString(key::doctorName, name);
}

Result<void> ClinicPreferencesService::clear()
{
    Writes w;
    // A failed removal does not stop the loop; the remaining keys are still tried.
    for (const auto& k : clearedKeys())
        w.add(store_->remove(k));
    auto result = w.result();
    if (result)
        revision_.set(revision_.value() + 1);
    return result;
}

std::optional<qint64> ClinicPreferencesService::getClinicId() const { return store_->getInt(key::clinicId); }
std::optional<QString> ClinicPreferencesService::getClinicName() const { return store_->getString(key::clinicName); }
std::optional<qint64> ClinicPreferencesService::getDoctorId() const { return store_->getInt(key::doctorId); }
std::optional<QString> ClinicPreferencesService::getDoctorName() const { return store_->getString(key::doctorName); }
std::optional<QString> ClinicPreferencesService::getClinicAddress() const { return store_->getString(key::address); }

std::optional<QString> ClinicPreferencesService::getClinicRegistrationNumber() const
{
    return store_->getString(key::registrationNumber);
}

qint64 ClinicPreferencesService::getDefaultVisitFee() const
{
    // A stored fee of 0 and a fee that was not saved look the same to the caller.
    return store_->getInt(key::defaultVisitFee).value_or(0);
}

QList<ClinicDoctor> ClinicPreferencesService::getClinicDoctors() const
{
    const auto text = store_->getString(key::doctors);
    if (!text || text->isEmpty())
        return {};
    return decodeDoctors(*text).value_or(QList<ClinicDoctor>{});
}

ClinicalPermissions ClinicPreferencesService::getClinicalPermissions() const
{
    // Both members are string lists filled by position, collectionRead first, so swapping the two
    // reads would still compile and exchange the permissions.
    return {store_->getStringList(key::collectionRead).value_or(QStringList{}),
            store_->getStringList(key::stageWrite).value_or(QStringList{})};
}

ClinicCapabilities ClinicPreferencesService::getCapabilities() const
{
    const QStringList permissions = store_->getStringList(key::permissions).value_or(QStringList{});
    // A missing flag reads as not a physician, which keeps the credential-bound actions closed
    // until the flag is saved. Going through a set also drops duplicate permissions.
    return {QSet<QString>(permissions.cbegin(), permissions.cend()), store_->getBool(key::isPhysician).value_or(false)};
}

ClinicDisplay ClinicPreferencesService::getClinicDisplay() const
{
    return {store_->getString(key::clinicName), store_->getString(key::roleNameAr).value_or(QString()),
            store_->getString(key::roleNameEn)};
}

Result<void> ClinicPreferencesService::saveLastSelectedDoctorId(qint64 id)
{
    return store_->setInt(key::lastSelectedDoctorId, id);
}

std::optional<qint64> ClinicPreferencesService::getLastSelectedDoctorId() const
{
    return store_->getInt(key::lastSelectedDoctorId);
}

Result<void> ClinicPreferencesService::saveCollapsedClinicalFlags(const QSet<QString>& keys)
{
    QStringList sorted(keys.cbegin(), keys.cend());
    // The iteration order of a QSet is not fixed, so sorting gives equal sets equal text: "b" and
    // "a" are stored as "a,b".
    std::sort(sorted.begin(), sorted.end());
    // The comma is the separator and is not escaped, so a key must not contain one: "x,y" would
    // come back as two keys.
    return store_->setString(key::collapsedClinicalFlags, sorted.join(u','));
}

QSet<QString> ClinicPreferencesService::getCollapsedClinicalFlags() const
{
    // Splitting an empty text would otherwise yield one empty piece; skipping it lets a saved
    // empty set, or a missing entry, come back as an empty set.
    const QStringList pieces =
        store_->getString(key::collapsedClinicalFlags).value_or(QString()).split(u',', Qt::SkipEmptyParts);
    return QSet<QString>(pieces.cbegin(), pieces.cend());
}

Result<void> ClinicPreferencesService::saveCollapsedVisitHistory(bool collapsed)
{
    return store_->setBool(key::collapsedVisitHistory, collapsed);
}

bool ClinicPreferencesService::getCollapsedVisitHistory() const
{
    // The visit history counts as expanded until a choice has been saved.
    return store_->getBool(key::collapsedVisitHistory).value_or(false);
}

Result<void> ClinicPreferencesService::saveClinicalTabLayout(const QString& layout)
{
    return store_->setString(key::clinicalTabLayout, layout);
}

std::optional<QString> ClinicPreferencesService::getClinicalTabLayout() const
{
    return store_->getString(key::clinicalTabLayout);
}

Result<void> ClinicPreferencesService::saveReferralDelivery(const QString& mode)
{
    return store_->setString(key::referralDelivery, mode);
}

std::optional<QString> ClinicPreferencesService::getReferralDelivery() const
{
    // saveReferralDelivery() writes only this key, so a newly saved choice takes precedence over a
    // value under the older one.
    if (auto mode = store_->getString(key::referralDelivery))
        return mode;
    return store_->getString(key::referralAccessMode);
}

} // namespace orv
