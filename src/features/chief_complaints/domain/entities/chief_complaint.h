#pragma once
#include <QString>

namespace orv {

// A clinic's common complaint.
struct ChiefComplaint {
    QString nameEn;
    QString nameAr;
    friend bool operator==(const ChiefComplaint&, const ChiefComplaint&) = default;
};

} // namespace orv
