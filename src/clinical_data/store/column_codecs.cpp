/*
 * Converts date-times and JSON objects to the text kept in SQLite columns and back. Input that
 * cannot be represented throws ClinicalFormatError, while the optional overloads pass an empty
 * value through, so a NULL column is not mistaken for a malformed one. The ending written for a
 * date-time matters, because decoding uses it to choose between local time and UTC.
 */
#include "clinical_data/store/column_codecs.h"

#include "clinical_data/errors.h"
#include "core/json/json_text.h"
#include "core/json/service_time.h"

#include <QRegularExpression>

namespace orv::clinical {

QString encodeDateTime(const QDateTime& value)
{
    if (!value.isValid())
        throw ClinicalFormatError(QStringLiteral("cannot store an invalid date-time"));
    // Only a UTC time spec gets the Z. A local time whose offset happens to be zero is written
    // with " +00:00" and so still reads back as local.
    if (value.timeSpec() == Qt::UTC)
        return value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
    const int offset = value.offsetFromUtc();
    if (offset % 60 != 0)
        throw ClinicalFormatError(QStringLiteral("cannot store a UTC offset with seconds"));
    // The sign is written separately, so the split works on the absolute value: -12600 seconds is
    // 210 minutes, written as "-03:30".
    const int minutes = std::abs(offset) / 60;
    return value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u' ' + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

std::optional<QString> encodeDateTime(const std::optional<QDateTime>& value)
{
    return value ? std::optional<QString>(encodeDateTime(*value)) : std::nullopt;
}

QDateTime decodeDateTime(const QString& text)
{
    // A value written with its local offset reads back in local time; one
    // written in UTC, or without a zone, in UTC.
    static const QRegularExpression offsetAtEnd(QStringLiteral("\\s?[+-]\\d{2}(:?\\d{2})?$"));
    const auto parsed = parseServiceTime(QStringView(text));
    if (!parsed)
        throw ClinicalFormatError(QStringLiteral("not a stored date-time: ") + text);
    // The position test keeps the end of a bare date from passing as an offset: in "2026-01-01"
    // the pattern matches "-01" at index 7, before the ten date characters end.
    const auto m = offsetAtEnd.match(text);
    return m.hasMatch() && m.capturedStart() >= 10 ? parsed->toLocalTime() : *parsed;
}

std::optional<QDateTime> decodeDateTime(const std::optional<QString>& text)
{
    return text ? std::optional<QDateTime>(decodeDateTime(*text)) : std::nullopt;
}

QString encodeJsonObject(const Json& value)
{
    if (!value.is_object())
        throw ClinicalFormatError(QStringLiteral("a stored value must be a JSON object"));
    return toQString(value.dump());
}

Json decodeJsonObject(const QString& text)
{
    const std::string bytes = toStd(text);
    Json parsed = parseJsonText(bytes);
    // Well-formed JSON of another kind, such as an array or null, is refused just like unparsable
    // text.
    if (parsed.is_discarded() || !parsed.is_object())
        throw ClinicalFormatError(QStringLiteral("stored value is not a JSON object"));
    return parsed;
}

} // namespace orv::clinical
