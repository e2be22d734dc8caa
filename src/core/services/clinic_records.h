#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv {

// A doctor of a clinic, as the account lists them and the clinic keeps them.
struct ClinicDoctor {
    qint64 id = 0;
    QString name;
    std::optional<QString> fullNameAr;
    std::optional<QString> fullNameEn;
    std::optional<QString> degreeAr;
    std::optional<QString> degreeEn;

    friend bool operator==(const ClinicDoctor&, const ClinicDoctor&) = default;
};

// One clinic membership of the signed-in user: what the account lists and
// what the preferences keep of the clinic chosen.
struct ClinicSelection {
    qint64 id = 0;
    QString name;
    QString specialty;
    QString role; // "doctor", "medical_assistant", "secretary", ...
    qint64 defaultVisitFee = 0;
    QList<ClinicDoctor> doctors;
    QString address;
    std::optional<QString> registrationNumber;
    QStringList stageWrite;
    QStringList collectionRead;
    QStringList permissions;
    QString roleNameAr;                // empty when the service sent none
    std::optional<QString> roleNameEn; // absent when the service sent none

    friend bool operator==(const ClinicSelection&, const ClinicSelection&) = default;
};

} // namespace orv
