#pragma once
#include "core/async/observable.h"
#include "core/error/result.h"

#include <QCoroTask>
#include <QMarginsF>
#include <QPageSize>
#include <QSizeF>
#include <QString>

#include <optional>

namespace orv {

class PreferenceStore;

// The paper every printed sheet goes on, in this order.
enum class PaperSize { a5, a4 };

// The stored text of a size, and the size a stored text names: exactly "a5"
// or "a4", anything else names none.
QString paperSizeKey(PaperSize size);
std::optional<PaperSize> paperSizeFromKey(const std::optional<QString>& text);

// The one remembered paper size of this installation, under "paperSize".
// `notifier()` mirrors the last value read or saved in this process: none
// until the first read or save.
class PaperSizeService {
public:
    static constexpr auto kKey = "paperSize";

    explicit PaperSizeService(PreferenceStore& store) : store_(&store) {}

    Observable<std::optional<PaperSize>>& notifier() { return notifier_; }
    const Observable<std::optional<PaperSize>>& notifier() const { return notifier_; }

    QCoro::Task<std::optional<PaperSize>> read();
    // The notifier follows only a write that was stored.
    QCoro::Task<Result<void>> save(PaperSize size);

private:
    PreferenceStore* store_;
    Observable<std::optional<PaperSize>> notifier_{std::nullopt};
};

// A page format as the print service takes it: the exact size in points and
// the margins it attaches (carried only: sheets lay out with their own).
struct PageFormat {
    QSizeF size;
    QMarginsF margins;

    static PageFormat a4();
    static PageFormat a5();
    // a4 gives A4; every other size A5.
    static PageFormat of(PaperSize size);

    QPageSize pageSize() const;
    std::optional<PaperSize> paperSize() const;

    friend bool operator==(const PageFormat&, const PageFormat&) = default;
};

// The geometry one sheet is laid out with.
struct PaperSpec {
    PageFormat format;
    QMarginsF margins;

    // Pages at least 700 pt high get their margins widened by 1.7.
    static PaperSpec of(const PageFormat& format, const QMarginsF& margins);

    // How many characters of the given size and average width factor fit
    // between the margins, less reservedWidth; halves round away from zero.
    int charsPerLine(double fontSize, double widthFactor, double reservedWidth) const;

    double contentWidth() const { return format.size.width() - margins.left() - margins.right(); }
    double contentHeight() const { return format.size.height() - margins.top() - margins.bottom(); }
};

} // namespace orv
