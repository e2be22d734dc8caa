#pragma once
#include "features/active_visit/domain/repositories/visits_table_repository.h"

#include <QStringList>

namespace orv {

// A generic table over rows of JSON objects: "#" first, then every key in
// the order first seen; "visit_id" is never a column.
struct JsonTable {
    QStringList columns;
    QList<VisitsTableRow> rows;

    static JsonTable fromRows(QList<VisitsTableRow> rows);

    // "#" is; any other column when it holds at least one value and every
    // value is a number (a missing key counts as null).
    bool isNumericColumn(const QString& column) const;
    // What a cell shows: the row's position under "#", nothing for a
    // missing or null value, numbers through formatNumber, lists and
    // objects as their JSON text.
    QString cellText(int row, const QString& column) const;
};

// A number as the grid writes it, with Latin digits: whole numbers as
// digits; reals as their shortest round-trip text, without decimals when
// whole below 1e15 and with ".0" when whole from 1e15 to below 1e21.
QString formatNumber(const Json& value);

} // namespace orv
