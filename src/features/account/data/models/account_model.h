#pragma once
#include "core/json/json_view.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv {

// The answer of GET "/account/", one to one. fromJson throws
// JsonFormatError for a required key that is missing or of the wrong type.
struct DoctorModel {
    qint64 id = 0;
    QString fullName;
    std::optional<QString> fullNameAr, fullNameEn, degreeAr, degreeEn;
    static DoctorModel fromJson(const JsonView& json);
};

struct ClinicModel {
    qint64 id = 0;
    QString name;
    QString specialty;
    QString addressOfficial;
    std::optional<QString> registrationNumber;
    QString role;
    qint64 defaultVisitFee = 0;
    QList<DoctorModel> doctors;
    QStringList stageWrite;
    QStringList collectionRead;
    QStringList permissions;
    QString roleNameAr;
    std::optional<QString> roleNameEn;
    static ClinicModel fromJson(const JsonView& json);
};

struct AccountModel {
    qint64 id = 0;
    QString phone;
    QString fullName;
    QString language;
    bool isSuperuser = false;
    bool isPhysician = false;
    QList<ClinicModel> clinics;
    static AccountModel fromJson(const Json& json);
};

} // namespace orv
