#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv {

struct Doctor {
    qint64 id = 0;
    QString fullName;
    std::optional<QString> fullNameAr;
    std::optional<QString> fullNameEn;
    std::optional<QString> degreeAr;
    std::optional<QString> degreeEn;
    friend bool operator==(const Doctor&, const Doctor&) = default;
};

// One clinic membership of the signed-in user.
struct Clinic {
    qint64 id = 0;
    QString name;
    QString specialty;
    QString addressOfficial;
    std::optional<QString> registrationNumber;
    QString role; // "doctor", "medical_assistant", "secretary", ...
    qint64 defaultVisitFee = 0;
    QList<Doctor> doctors;
    QStringList stageWrite;
    QStringList collectionRead;
    QStringList permissions;
    QString roleNameAr;                // empty when the service sent none
    std::optional<QString> roleNameEn; // absent when the service sent none
    friend bool operator==(const Clinic&, const Clinic&) = default;
};

struct Account {
    qint64 id = 0;
    QString fullName;
    bool isPhysician = false;
    QList<Clinic> clinics;
    friend bool operator==(const Account&, const Account&) = default;
};

} // namespace orv
