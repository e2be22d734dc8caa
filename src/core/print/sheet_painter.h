#pragma once
#include "core/error/result.h"
#include "core/print/sheet_model.h"

#include <QByteArray>

class QPagedPaintDevice;

namespace orv {

// Paints every page of the model on a paged device (a PDF writer, a
// printer), one device page per sheet page, at the device's resolution.
// Text stays text; emoji of a fallback text are drawn as raster images,
// since PDF output leaves colour glyphs out.
Result<void> paintSheet(const SheetModel& model, QPagedPaintDevice& device);

// The model as a PDF document.
Result<QByteArray> writeSheetPdf(const SheetModel& model, const QString& title = {});

} // namespace orv
