/*
 * Turns the service's time texts into QDateTime and back. The tolerant reader wraps the strict
 * one, while dates of birth use parseIsoDateTime's own default for texts without a zone.
 */
#include "features/patients/wire/server_time.h"

#include "core/json/json_view.h"

namespace orv {

QDateTime parseServerDateTime(const QString& text, const QString& field)
{
    auto parsed = parseIsoDateTime(text, ZonelessTime::Utc);
    if (!parsed)
        throw JsonFormatError(field, QStringLiteral("not a time: ") + text);
    return *parsed;
}

std::optional<QDateTime> tryParseServerDateTime(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    try {
        return parseServerDateTime(*text, QString());
    } catch (const JsonFormatError&) {
        return std::nullopt;
    }
}

std::optional<QDateTime> parseLenientDateTime(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return parseIsoDateTime(*text);
}

// Half past twelve at UTC+3 is sent as "...T09:30:00.000Z".
QString toServerTime(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }

} // namespace orv
