/*
 * Turns a payload into the geometry of its QR code, with libqrencode doing the encoding. Both
 * public functions encode afresh through one helper and treat a null code as a failure. The
 * drawing function then scans the module matrix row by row and merges equal runs of neighbouring
 * rows.
 */
#include "core/print/sheet_qr.h"

#include <qrencode.h>

#include <map>
#include <memory>
#include <utility>

namespace orv {

namespace {

Failure qrTooLong() { return {FailureKind::Validation, QStringLiteral("sheet_qr_too_long")}; }

using Code = std::unique_ptr<QRcode, decltype(&QRcode_free)>;

// The deleter travels with the pointer, so each caller frees the library's code on return. Version
// 0 lets the library pick the smallest symbol that fits.
Code encode(const QByteArray& payload)
{
    if (payload.isEmpty())
        return {nullptr, &QRcode_free};
    return {QRcode_encodeData(int(payload.size()), reinterpret_cast<const unsigned char*>(payload.constData()), 0,
                              QR_ECLEVEL_M),
            &QRcode_free};
}

} // namespace

int qrModules(const QByteArray& payload)
{
    const Code code = encode(payload);
    return code ? code->width : 0;
}

Result<std::vector<QRectF>> qrCells(const QByteArray& payload, double side, double minModule)
{
    const Code code = encode(payload);
    if (!code)
        return fail(qrTooLong());
    const int n = code->width;
    const double module = side / n;
    // With side 20 and the default minimum, 25 modules give 0.8 and pass, while 45 give 0.44 and
    // fail.
    if (module < minModule)
        return fail(qrTooLong());

    // Runs of dark modules per row; a run with the same span as one in the
    // row above grows that rectangle down instead of starting a new one.
    std::vector<QRectF> cells;
    std::map<std::pair<int, int>, size_t> open; // (from, to) -> index in cells
    for (int y = 0; y < n; ++y) {
        std::map<std::pair<int, int>, size_t> next;
        const unsigned char* row = code->data + size_t(y) * size_t(n);
        for (int x = 0; x < n;) {
            // Only the lowest bit tells dark from light; libqrencode keeps other flags in the
            // higher ones.
            if (!(row[x] & 1)) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < n && (row[x] & 1))
                ++x;
            const std::pair<int, int> span{from, x};
            if (const auto it = open.find(span); it != open.end()) {
                cells[it->second].setBottom((y + 1) * module);
                next.emplace(span, it->second);
            } else {
                cells.emplace_back(from * module, y * module, (x - from) * module, module);
                next.emplace(span, cells.size() - 1);
            }
        }
        // Only spans of the row just read stay open, so a run that reappears after a gap starts a
        // new rectangle.
        open = std::move(next);
    }
    return cells;
}

} // namespace orv
