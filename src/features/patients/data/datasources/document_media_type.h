#pragma once
#include <QString>

namespace orv {

// The media type announced for an uploaded file, from its name's extension
// (case does not matter); "application/octet-stream" for any other. A fixed
// table, so every machine announces the same type for the same file.
QString documentMediaType(const QString& fileName);

} // namespace orv
