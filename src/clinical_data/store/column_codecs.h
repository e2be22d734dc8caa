#pragma once
#include "core/json/json_view.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace orv::clinical {

// Date-times are stored as ISO-8601 text: UTC values as
// "2026-01-01T09:00:00.000Z", local values with their offset as
// "2026-01-01T12:00:00.000 +03:00". A local offset with seconds cannot be
// written (ClinicalFormatError).
QString encodeDateTime(const QDateTime& value);
std::optional<QString> encodeDateTime(const std::optional<QDateTime>& value);
// Text ending in an offset reads back as local time, anything else as UTC.
QDateTime decodeDateTime(const QString& text);
std::optional<QDateTime> decodeDateTime(const std::optional<QString>& text);

// Value columns hold one JSON object as text; anything else fails the read.
QString encodeJsonObject(const Json& value);
Json decodeJsonObject(const QString& text);

} // namespace orv::clinical
