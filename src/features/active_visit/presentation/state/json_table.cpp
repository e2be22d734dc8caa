/*
 * Turns rows of JSON objects into a table and its cells into text. JsonTable::fromRows fixes the
 * column list once, then isNumericColumn and cellText look values up in the stored rows by column
 * name. Numbers pass through formatNumber, which settles integers and small whole values itself
 * and leaves the remaining finite reals to shortestText.
 */
#include "features/active_visit/presentation/state/json_table.h"

#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace orv {

namespace {

const QString kIndex = QStringLiteral("#");
const std::string kHiddenKey = "visit_id";

// The shortest text that reads back as `x` (finite, not zero), laid out as
// ECMAScript's Number-to-String does: plain digits up to 21 integer digits,
// "0.000ddd" down to 1e-6, exponent form ("1.5e-7", "1e+21") beyond.
std::string shortestText(double x)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::abs(x), std::chars_format::scientific).ptr;
    const std::string sci(buffer, end);
    const auto e = sci.find('e');
    std::string digits = sci.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    // The sign and leading zeros of the exponent parse as decimal, so "-07" gives -7.
    const int exponent = std::stoi(sci.substr(e + 1));
    const int k = int(digits.size());
    // n is where the decimal point falls within the digits: 123.45 has digits "12345" and n = 3,
    // while 0.00015 has "15" and n = -3, which puts three zeros after "0.".
    const int n = exponent + 1;
    std::string out;
    if (k <= n && n <= 21) {
        out = digits + std::string(std::size_t(n - k), '0');
    } else if (0 < n && n <= 21) {
        out = digits.substr(0, std::size_t(n)) + '.' + digits.substr(std::size_t(n));
    } else if (-6 < n && n <= 0) {
        out = "0." + std::string(std::size_t(-n), '0') + digits;
    } else {
        out = digits.substr(0, 1);
        if (k > 1)
            out += '.' + digits.substr(1);
        out += 'e';
        out += n - 1 >= 0 ? '+' : '-';
        out += std::to_string(std::abs(n - 1));
    }
    return x < 0 ? '-' + out : out;
}

} // namespace

QString formatNumber(const Json& value)
{
    // Unsigned values are read as such, since those above the signed 64-bit maximum would not fit
    // qint64.
    if (value.is_number_integer())
        return value.is_number_unsigned() ? QString::number(value.get<quint64>()) : QString::number(value.get<qint64>());
    const double x = value.get<double>();
    // Negative zero also compares equal to 0, so it prints without a sign.
    if (x == 0 || !std::isfinite(x))
        return x == 0 ? QStringLiteral("0") : QString::fromStdString(value.dump());
    const bool whole = std::trunc(x) == x;
    if (std::abs(x) >= 1e15) {
        std::string text = shortestText(x);
        // 2.5e15 becomes "2500000000000000.0"; from 1e21 the text is in exponent form and takes no
        // suffix.
        if (whole && std::abs(x) < 1e21)
            text += ".0";
        return QString::fromStdString(text);
    }
    // The magnitude is below 1e15 here, so the cast is exact and 3.0 prints as "3".
    if (whole)
        return QString::number(qint64(x));
    return QString::fromStdString(shortestText(x));
}

JsonTable JsonTable::fromRows(QList<VisitsTableRow> rows)
{
    JsonTable table;
    table.columns.append(kIndex);
    QSet<QString> seen;
    for (const VisitsTableRow& row : rows) {
        // Such a row adds no columns but stays in the table, keeping row positions equal to those
        // of the input.
        if (!row.is_object())
            continue;
        for (auto it = row.begin(); it != row.end(); ++it) {
            // Only the column is dropped; the stored row still holds the value.
            if (it.key() == kHiddenKey)
                continue;
            const QString key = QString::fromStdString(it.key());
            if (!seen.contains(key)) {
                seen.insert(key);
                table.columns.append(key);
            }
        }
    }
    table.rows = std::move(rows);
    return table;
}

bool JsonTable::isNumericColumn(const QString& column) const
{
    if (column == kIndex)
        return true;
    const std::string key = column.toStdString();
    // Stays false when the column has only missing or null values, so an empty column is not
    // numeric.
    bool any = false;
    for (const VisitsTableRow& row : rows) {
        const auto it = row.find(key);
        if (it == row.end() || it->is_null())
            continue;
        if (!it->is_number())
            return false;
        any = true;
    }
    return any;
}

QString JsonTable::cellText(int row, const QString& column) const
{
    if (column == kIndex)
        return QString::number(row + 1);
    // Needs a row index within the list, unlike "#", which is answered without touching the rows.
    const VisitsTableRow& r = rows.at(row);
    const auto it = r.find(column.toStdString());
    if (it == r.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_number())
        return formatNumber(*it);
    if (it->is_boolean())
        return it->get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return QString::fromStdString(it->dump());
}

} // namespace orv
