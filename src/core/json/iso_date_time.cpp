/*
 * Turns date-time text into a QDateTime in two stages: a pattern checks the shape and cuts out the
 * parts, then QDate and QTime reject impossible values such as 30 February or 24:00.
 * readIsoDateTime applies this to a JSON value and reports a failed parse through it.
 */
#include "core/json/iso_date_time.h"

#include <QRegularExpression>

namespace orv {

std::optional<QDateTime> parseIsoDateTime(QStringView text, ZonelessTime zoneless)
{
    // The end anchor settles undivided digits: for 20250301 the year group first takes six, then
    // backs off to 2025 so that month and day still fit.
    static const QRegularExpression form(QStringLiteral(
        "^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"
        "(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?$"));
    const auto m = form.match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;
    const auto number = [&](int group) { return m.capturedView(group).isEmpty() ? 0 : m.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    int ms = 0;
    // Padded, then cut without rounding: "5" becomes 500 ms and "123456789" becomes 123.
    if (const QStringView fraction = m.capturedView(7); !fraction.isEmpty())
        ms = QString(fraction.toString() + QStringLiteral("00")).left(3).toInt();
    const QTime time(number(4), number(5), number(6), ms);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    if (m.capturedView(8).isEmpty())
        return QDateTime(date, time, zoneless == ZonelessTime::Utc ? Qt::UTC : Qt::LocalTime);
    int offsetSeconds = 0;
    if (!m.capturedView(9).isEmpty()) {
        const int hours = number(10);
        const int minutes = number(11);
        if (hours > 23 || minutes >= 60)
            return std::nullopt;
        offsetSeconds = (hours * 60 + minutes) * 60 * (m.capturedView(9) == u"-" ? -1 : 1);
    }
    // 08:30+03:00 subtracts 10800 seconds and yields 05:30 UTC; a Z leaves the offset at 0.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

QDateTime readIsoDateTime(const JsonView& value, ZonelessTime zoneless)
{
    const QString text = value.string();
    auto parsed = parseIsoDateTime(text, zoneless);
    if (!parsed)
        value.fail(QStringLiteral("not a date-time: ") + text);
    return *parsed;
}

} // namespace orv
