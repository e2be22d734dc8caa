#pragma once
#include "core/services/clinic_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv {

// The account lists its clinics and their doctors in the records the
// clinic preferences keep, so a chosen clinic is stored as it was read.
using Doctor = ClinicDoctor;
using Clinic = ClinicSelection;

struct Account {
    qint64 id = 0;
    QString fullName;
    bool isPhysician = false;
    QList<Clinic> clinics;
    friend bool operator==(const Account&, const Account&) = default;
};

} // namespace orv
