#pragma once
// Service times at the edges of the day in Baghdad (UTC+3), with the local
// calendar day each falls on: the one table every screen that shows a day
// is checked against. Run it under `ScopedTimeZone zone(kLocalDayZone)`.
#include "core/json/service_time.h"

#include <QDate>
#include <QDateTime>

#include <vector>

namespace orv::test {

inline constexpr const char* kLocalDayZone = "Asia/Baghdad";

struct LocalDayEdge {
    const char* wire;
    QDate day;   // the local day it is shown on
    QDate other; // the UTC day, which must not show where it differs

    QDateTime instant() const { return *parseServiceTime(QStringView(QString::fromLatin1(wire))); }
};

inline const std::vector<LocalDayEdge>& localDayEdges()
{
    static const std::vector<LocalDayEdge> edges{
        {"2025-03-05T20:59:59Z", QDate(2025, 3, 5), QDate(2025, 3, 5)},      // 23:59:59 local
        {"2025-03-05T21:00:00Z", QDate(2025, 3, 6), QDate(2025, 3, 5)},      // local midnight
        {"2025-03-05T22:30:00", QDate(2025, 3, 6), QDate(2025, 3, 5)},       // zone-less is UTC
        {"2025-03-06T00:30:00+03:00", QDate(2025, 3, 6), QDate(2025, 3, 5)}, // the local offset
        {"2025-12-31T23:30:00-02:00", QDate(2026, 1, 1), QDate(2026, 1, 1)}, // another offset, a new year
        {"2025-12-31T21:30:00Z", QDate(2026, 1, 1), QDate(2025, 12, 31)},
    };
    return edges;
}

} // namespace orv::test
