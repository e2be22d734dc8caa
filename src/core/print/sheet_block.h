#pragma once
#include "core/print/sheet_palette.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace orv {

// The tree a sheet is written as, in points. Rows and columns arrange,
// boxes decorate, the rest are leaves. Start and end follow the direction
// in effect (the section's, or a row's or column's own).

struct SheetBlock;
using SheetBlocks = std::vector<SheetBlock>;

// Where a text's lines stand in its width, whatever its direction.
enum class SheetTextAlign { left, right, center };

struct SheetText {
    QString text;
    // None: the section's regular font. Only family and weight are read.
    std::optional<QFont> font;
    double size = 9;
    QColor color = sheet::ink;
    // None: the direction in effect.
    std::optional<Qt::LayoutDirection> direction;
    // None: the start side of the text's direction.
    std::optional<SheetTextAlign> align;
    // Extra points between two lines.
    double lineSpacing = 0;
    // 0: as many as it takes.
    int maxLines = 0;
    // Each line of the text on one line, cut at the edge instead of wrapped.
    bool clip = false;
};

enum class SheetMainAlign { start, end, center, spaceBetween };
enum class SheetCrossAlign { start, end, center, stretch };

struct SheetRow {
    SheetBlocks children;
    double spacing = 0;
    SheetMainAlign mainAlign = SheetMainAlign::start;
    // Vertical placement of the children: start is the top.
    SheetCrossAlign crossAlign = SheetCrossAlign::start;
    std::optional<Qt::LayoutDirection> direction;
    // As wide as its children rather than the whole width.
    bool shrink = false;
};

struct SheetColumn {
    SheetBlocks children;
    double spacing = 0;
    SheetCrossAlign crossAlign = SheetCrossAlign::stretch;
    std::optional<Qt::LayoutDirection> direction;
};

struct SheetBox {
    std::shared_ptr<const SheetBlock> child;
    std::optional<QColor> fill;
    std::optional<QColor> border;
    double borderWidth = 1;
    double radius = 0;
    QMarginsF padding;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> maxWidth;
    // The child as wide as its content, placed in the box: start, end or
    // centre; stretch gives it the whole inner width.
    SheetCrossAlign childAlign = SheetCrossAlign::stretch;
    SheetCrossAlign childVerticalAlign = SheetCrossAlign::start;
};

// A full-width line.
struct SheetRule {
    double thickness = 1;
    QColor color = sheet::rule;
};

struct SheetSpacer {
    double width = 0;
    double height = 0;
};

struct SheetSvg {
    QByteArray svg;
    double width = 0;
    double height = 0;
};

// A QR code of the payload as ink squares, side x side, no quiet zone.
struct SheetQr {
    QByteArray payload;
    double side = 0;
    QColor color = sheet::ink;
};

struct SheetImageBlock {
    QImage image;
    double width = 0;
    double height = 0;
};

// A block made for the width the layout allows it.
struct SheetBuilder {
    std::function<SheetBlock(double maxWidth)> build;
};

struct SheetBlock {
    using Node = std::variant<SheetText, SheetRow, SheetColumn, SheetBox, SheetRule, SheetSpacer, SheetSvg, SheetQr,
                              SheetImageBlock, SheetBuilder>;
    Node node;
    // In a row: a share of the width left by the other children.
    double flex = 0;

    SheetBlock(Node n, double f = 0) : node(std::move(n)), flex(f) {}
    SheetBlock(SheetText t) : node(std::move(t)) {}
    SheetBlock(SheetRow r) : node(std::move(r)) {}
    SheetBlock(SheetColumn c) : node(std::move(c)) {}
    SheetBlock(SheetBox b) : node(std::move(b)) {}
    SheetBlock(SheetRule r) : node(r) {}
    SheetBlock(SheetSpacer s) : node(s) {}
    SheetBlock(SheetSvg s) : node(std::move(s)) {}
    SheetBlock(SheetQr q) : node(std::move(q)) {}
    SheetBlock(SheetImageBlock i) : node(std::move(i)) {}
    SheetBlock(SheetBuilder b) : node(std::move(b)) {}

    SheetBlock flexed(double share = 1) const&
    {
        SheetBlock b = *this;
        b.flex = share;
        return b;
    }
};

// A box around a block, for designated initializers of the decoration.
inline SheetBox boxed(SheetBlock child, SheetBox box = {})
{
    box.child = std::make_shared<const SheetBlock>(std::move(child));
    return box;
}

inline SheetBlock vspace(double height) { return SheetSpacer{0, height}; }
inline SheetBlock hspace(double width) { return SheetSpacer{width, 0}; }

} // namespace orv
