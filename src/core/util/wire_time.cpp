#include "core/util/wire_time.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace orv {

std::optional<WireInstant> parseWireInstant(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d+))?)?)?"
        "(Z|z|[+-]\\d{2}(?::?\\d{2})?)?$"));
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const bool hasTime = m.capturedLength(4) > 0;
    const QTime time = hasTime ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()) : QTime(0, 0);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // A zone on a date alone is not ISO 8601.
    const QString zone = m.captured(8);
    if (!hasTime && !zone.isEmpty())
        return std::nullopt;

    QDateTime at;
    if (zone.isEmpty()) {
        at = QDateTime(date, time, Qt::LocalTime);
    } else if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0) {
        at = QDateTime(date, time, Qt::UTC);
    } else {
        const QString digits = QString(zone.mid(1)).remove(u':');
        const int minutes = digits.left(2).toInt() * 60 + (digits.size() > 2 ? digits.mid(2, 2).toInt() : 0);
        if (minutes > 18 * 60)
            return std::nullopt;
        at = QDateTime(date, time, QTimeZone((zone.startsWith(u'-') ? -60 : 60) * minutes));
    }
    if (!at.isValid())
        return std::nullopt;

    qint64 micros = 0;
    if (const QString fraction = m.captured(7); !fraction.isEmpty())
        micros = QString(fraction.left(6)).leftJustified(6, u'0').toLongLong();
    return WireInstant(std::chrono::microseconds(at.toMSecsSinceEpoch() * 1000 + micros));
}

WireInstant wireInstantFrom(const QDateTime& time)
{
    return WireInstant(std::chrono::microseconds(time.toMSecsSinceEpoch() * 1000));
}

QDateTime toLocalDateTime(WireInstant instant)
{
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(instant.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
}

} // namespace orv
