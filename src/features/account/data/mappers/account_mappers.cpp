/*
 * Turns the parsed account answer into domain entities, from the account through its clinics to
 * their doctors, keeping the order of the lists. The account's phone, language and superuser flag
 * stay behind in the model.
 */
#include "features/account/data/mappers/account_mappers.h"

namespace orv {

Doctor DoctorModelMapper::toEntity(const DoctorModel& m)
{
    // Filled by position: the last four values share one type, so swapping two would still compile
    // and show the wrong text.
    return {m.id, m.fullName, m.fullNameAr, m.fullNameEn, m.degreeAr, m.degreeEn};
}

Clinic ClinicModelMapper::toEntity(const ClinicModel& m)
{
    Clinic c{.id = m.id,
             .name = m.name,
             .specialty = m.specialty,
             .role = m.role,
             .defaultVisitFee = m.defaultVisitFee,
             .doctors = {},
             .address = m.addressOfficial,
             .registrationNumber = m.registrationNumber,
             .stageWrite = m.stageWrite,
             .collectionRead = m.collectionRead,
             .permissions = m.permissions,
             .roleNameAr = m.roleNameAr,
             .roleNameEn = m.roleNameEn};
    for (const DoctorModel& d : m.doctors)
        c.doctors << DoctorModelMapper::toEntity(d);
    return c;
}

Account AccountModelMapper::toEntity(const AccountModel& m)
{
    Account a{m.id, m.fullName, m.isPhysician, {}};
    for (const ClinicModel& c : m.clinics)
        a.clinics << ClinicModelMapper::toEntity(c);
    return a;
}

} // namespace orv
