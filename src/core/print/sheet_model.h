#pragma once
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace orv {

// A laid-out sheet: pages of items placed in points from the page's top
// left corner, ready for any paint device.

struct SheetRectItem {
    QRectF rect;
    std::optional<QColor> fill;
    std::optional<QColor> border;
    double borderWidth = 0;
    double radius = 0;
};

// One line of a text: its logical string (the line's part of the text,
// trailing spaces dropped), where its line box stands and how it is set.
struct SheetTextItem {
    QString text;
    QRectF rect;    // the line box: natural width, line height
    double ascent = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QFont font;     // family, weight, and the size in points
    QColor color;
    bool fallback = false;
    // Drawing stops at this box (a clipped text).
    std::optional<QRectF> clip;
};

struct SheetSvgItem {
    QRectF rect;
    QByteArray svg;
};

// A QR code as merged ink rectangles.
struct SheetQrItem {
    QRectF rect;
    std::vector<QRectF> cells;
    QColor color;
};

struct SheetImageItem {
    QRectF rect;
    QImage image;
};

using SheetItem = std::variant<SheetRectItem, SheetTextItem, SheetSvgItem, SheetQrItem, SheetImageItem>;

struct SheetPage {
    QSizeF size;
    QColor background = Qt::white;
    std::vector<SheetItem> items;
};

struct SheetModel {
    std::vector<SheetPage> pages;
};

} // namespace orv
