#pragma once
#include "core/error/result.h"

#include <QByteArray>
#include <QRectF>

#include <vector>

namespace orv {

// The dark modules of a QR code (8-bit, level M, no quiet zone) scaled to
// side x side, merged into as few rectangles as rows and runs allow. A
// payload whose modules would come out smaller than minModule fails.
Result<std::vector<QRectF>> qrCells(const QByteArray& payload, double side, double minModule = 0.5);

// The module count of one side for a payload, or 0 when it cannot be encoded.
int qrModules(const QByteArray& payload);

} // namespace orv
