#pragma once
#include "core/json/iso_date_time.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace orv {

// The service's times: without a zone they are UTC. Throws JsonFormatError
// naming `field` when the text is not a time.
QDateTime parseServerDateTime(const QString& text, const QString& field);
// The same for an optional field: absent, or not a time, gives none.
std::optional<QDateTime> tryParseServerDateTime(const std::optional<QString>& text);
// Dates of birth: a calendar date, so a plain date is local midnight; absent
// or not a time gives none.
std::optional<QDateTime> parseLenientDateTime(const std::optional<QString>& text);

// UTC with milliseconds and "Z", as the service takes times.
QString toServerTime(const QDateTime& time);

} // namespace orv
