/*
 * Turns the stored paper choice into page geometry in points. PaperSizeService moves the choice
 * through the preference store as a short key and mirrors it in its notifier. PageFormat maps a
 * choice to an exact size and back, and PaperSpec derives from a format the margins and line
 * capacity of a sheet.
 */
#include "core/print/paper_size.h"

#include "core/platform/preference_store.h"

#include <cmath>

namespace orv {

namespace {
constexpr double kTallPage = 700.0;
constexpr double kTallPageMarginFactor = 1.7;
// 2 cm, the margins the print service attaches to both formats.
constexpr double kFormatMargin = 2.0 / 2.54 * 72.0;

// From millimetres: Qt's point sizes of the standard formats are rounded to
// whole points (595 x 842 for A4).
PageFormat formatOf(QPageSize::PageSizeId id)
{
    // A4, 210 x 297 mm, comes out at about 595.28 x 841.89 pt.
    return {QPageSize(id).size(QPageSize::Millimeter) * (72.0 / 25.4),
            QMarginsF(kFormatMargin, kFormatMargin, kFormatMargin, kFormatMargin)};
}
} // namespace

QString paperSizeKey(PaperSize size)
{
    return size == PaperSize::a4 ? QStringLiteral("a4") : QStringLiteral("a5");
}

std::optional<PaperSize> paperSizeFromKey(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    if (*text == QLatin1String("a5"))
        return PaperSize::a5;
    if (*text == QLatin1String("a4"))
        return PaperSize::a4;
    return std::nullopt;
}

QCoro::Task<std::optional<PaperSize>> PaperSizeService::read()
{
    const std::optional<PaperSize> size = paperSizeFromKey(store_->getString(QLatin1String(kKey)));
    // Runs for none too, so a missing or unknown stored text clears an earlier value.
    notifier_.set(size);
    co_return size;
}

QCoro::Task<Result<void>> PaperSizeService::save(PaperSize size)
{
    Result<void> written = store_->setString(QLatin1String(kKey), paperSizeKey(size));
    if (written)
        notifier_.set(size);
    co_return written;
}

PageFormat PageFormat::a4() { return formatOf(QPageSize::A4); }
PageFormat PageFormat::a5() { return formatOf(QPageSize::A5); }
PageFormat PageFormat::of(PaperSize size) { return size == PaperSize::a4 ? a4() : a5(); }

QPageSize PageFormat::pageSize() const
{
    if (const auto known = paperSize())
        return QPageSize(*known == PaperSize::a4 ? QPageSize::A4 : QPageSize::A5);
    return QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch);
}

std::optional<PaperSize> PageFormat::paperSize() const
{
    // Margins count as well as size: an A4-sized page with other margins gives none, and
    // pageSize() then builds it from its points.
    if (*this == a4())
        return PaperSize::a4;
    if (*this == a5())
        return PaperSize::a5;
    return std::nullopt;
}

PaperSpec PaperSpec::of(const PageFormat& format, const QMarginsF& margins)
{
    // A4, at 841.9 pt, is widened, so 20 pt become 34; A5, at 595.3 pt, keeps its margins.
    if (format.size.height() >= kTallPage)
        return {format, margins * kTallPageMarginFactor};
    return {format, margins};
}

int PaperSpec::charsPerLine(double fontSize, double widthFactor, double reservedWidth) const
{
    // Font size and width factor must not be zero. A5 with 20 pt side margins, nothing reserved,
    // size 10 and factor 0.5 gives 379.53 / 5 = 75.9, so 76.
    const double usable = format.size.width() - margins.left() - margins.right() - reservedWidth;
    return static_cast<int>(std::round(usable / (fontSize * widthFactor)));
}

} // namespace orv
