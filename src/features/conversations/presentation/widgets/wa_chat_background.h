#pragma once
#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

class QPainter;

namespace orv {

// One doodle of the chat wallpaper: where it stands, how far it is turned
// (radians, clockwise) and which of the five glyphs it is.
struct DoodleCell {
    QPointF centre;
    double tilt = 0;
    int glyph = 0;
};

namespace doodle {
inline constexpr double kCell = 92;
inline constexpr double kGlyphSize = 22.08;
inline constexpr double kStroke = 1.6;
} // namespace doodle

// The grid of doodles over an area: cells of 92, rows and columns up to and
// including ⌈size / 92⌉ so the grid overhangs the right and bottom edges,
// every second row shifted half a cell to the right.
QList<DoodleCell> doodleLayout(const QSizeF& area);
// Strokes every doodle of the area in the colour.
void paintDoodles(QPainter& p, const QSizeF& area, const QColor& color);

// The thread wallpaper: the background colour, the doodles over it (drawn
// once per size and colour, then reused) and the content over them.
class WaChatBackground : public QWidget {
    Q_OBJECT
public:
    WaChatBackground(QColor background, QColor doodle, QWidget* content, QWidget* parent = nullptr);

    void setColors(QColor background, QColor doodle);
    QWidget* content() const { return content_; }
    // How often the doodles were drawn anew.
    int doodleDraws() const { return draws_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor background_;
    QColor doodle_;
    QWidget* content_;
    QPixmap cache_;
    QColor cachedColor_;
    QSize cachedSize_;
    qreal cachedRatio_ = 0;
    int draws_ = 0;
};

} // namespace orv
