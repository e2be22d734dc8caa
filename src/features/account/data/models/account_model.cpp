/*
 * Parses the account answer into models, from the account through its clinics to their doctors.
 * The opt readers accept a missing key and the plain ones throw, and nothing here catches, so a
 * single clinic without a name fails the whole account.
 */
#include "features/account/data/models/account_model.h"

namespace orv {

namespace {

// A missing list gives an empty one, but each entry of a list that is present must be a string.
QStringList optTexts(const JsonView& json)
{
    QStringList out;
    if (auto items = json.optArray()) {
        for (const JsonView& item : *items)
            out << item.string();
    }
    return out;
}

} // namespace

DoctorModel DoctorModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    return {o["id"].int64(),           o["full_name"].string(), o["full_name_ar"].optString(),
            o["full_name_en"].optString(), o["degree_ar"].optString(), o["degree_en"].optString()};
}

ClinicModel ClinicModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    ClinicModel c;
    c.id = o["id"].int64();
    c.name = o["name"].string();
    c.specialty = o["specialty"].string();
    c.addressOfficial = o["address_official"].string();
    c.registrationNumber = o["registration_number"].optString();
    c.role = o["role"].string();
    // A missing fee becomes 0, so later code can't tell it from a fee of 0.
    c.defaultVisitFee = o["default_visit_fee"].optInt64().value_or(0);
    if (auto doctors = o["doctors"].optArray()) {
        for (const JsonView& d : *doctors)
            c.doctors << DoctorModel::fromJson(d);
    }
    c.stageWrite = optTexts(o["stage_write"]);
    c.collectionRead = optTexts(o["collection_read"]);
    c.permissions = optTexts(o["permissions"]);
    // A missing Arabic name becomes an empty string, while a missing English one stays nullopt;
    // test them accordingly.
    c.roleNameAr = o["role_name_ar"].optString().value_or(QString());
    c.roleNameEn = o["role_name_en"].optString();
    return c;
}

AccountModel AccountModel::fromJson(const Json& json)
{
    const JsonView o = JsonView(json).object();
    AccountModel a;
    a.id = o["id"].int64();
    a.phone = o["phone"].string();
    a.fullName = o["full_name"].string();
    a.language = o["language"].string();
    a.isSuperuser = o["is_superuser"].boolean();
    a.isPhysician = o["is_physician"].optBoolean().value_or(false);
    // Unlike a clinic's doctors, this list is required: a user without clinics needs an empty
    // array.
    for (const JsonView& c : o["clinics"].array())
        a.clinics << ClinicModel::fromJson(c);
    return a;
}

} // namespace orv
