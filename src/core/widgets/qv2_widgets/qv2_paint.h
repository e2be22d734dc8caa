#pragma once
#include "core/theme/app_text.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <vector>

class QFontMetricsF;
class QLabel;
class QPainter;
class QVariantAnimation;

namespace orv {

class Qv2Palette;

// One piece of a painted content row: an icon, a dot, a text or a gap.
struct RowPiece {
    enum class Kind { Icon, Dot, Text, Gap };
    Kind kind = Kind::Gap;
    QString value; // icon name or text
    double size = 0; // icon side, dot diameter or gap width
    Qv2Color color;  // taken from the theme the row is painted under
    TextStyle style;

    static RowPiece icon(QString name, double side, Qv2Color c) { return {Kind::Icon, std::move(name), side, std::move(c), {}}; }
    static RowPiece dot(double diameter, Qv2Color c) { return {Kind::Dot, {}, diameter, std::move(c), {}}; }
    static RowPiece gap(double width) { return {Kind::Gap, {}, width, {}, {}}; }
    static RowPiece text(QString t, TextStyle s)
    {
        Qv2Color c = s.themeColor.followsTheme() ? s.themeColor : Qv2Color(s.colorOr(Qt::black));
        return {Kind::Text, std::move(t), 0, std::move(c), std::move(s)};
    }
};

using RowPieces = std::vector<RowPiece>;

// The row's texts as read aloud, icons and gaps left out.
QString rowText(const RowPieces& pieces);
// Size of the row as the widget would paint it (one line).
QSizeF measureRow(const QWidget* widget, const RowPieces& pieces);
// Paints the row centred in box (or from its start edge), in the widget's
// direction: right-to-left reverses the order of the pieces.
void paintRow(QPainter& p, const QWidget* widget, const QRectF& box, const RowPieces& pieces,
              bool centred = true);

// What a painted text is when it must be cut: an interface label (a tab's
// name), which a screen at the window's smallest size shows whole, or data
// (a name, a title), which may be cut when its row has no room left.
enum class PaintedTextKind { data, label };
// The text cut with an ellipsis to the width, as the widget paints it. A
// cut is noted on the widget, so the layout check can ask paintedCuts.
QString elidePainted(const QWidget* widget, const QFontMetricsF& fm, const QString& text, double width,
                     PaintedTextKind kind = PaintedTextKind::data);
struct PaintedCut {
    QString text;
    PaintedTextKind kind;
};
// The texts a widget cuts as it paints now (painted again to read them);
// none for a widget that never cut one.
QList<PaintedCut> paintedCuts(QWidget* widget);

// Font and colour of a style on a label (plain text only).
void applyTextStyle(QLabel* label, const TextStyle& style);

// How a label of the design system's text is laid and behaves.
struct LabelShape {
    bool wrap = false;
    // Data (names, titles, notes, dates): at the interface's start side
    // whatever its script, following later direction changes.
    bool startEdge = false;
    // A number (a phone): read left to right in both languages, at the
    // interface's start side as other data.
    bool number = false;
    // One line of data cut with an ellipsis when its row has no room, the
    // whole text on hover (an ElidedLabel, at the start edge).
    bool elide = false;
    // Text a person copies (a name, a number): selectable, with the
    // standard context menu.
    bool selectable = false;
    // Presses go through to the card or row under the label.
    bool passClicks = false;
    // Set before the start edge, which keeps its vertical part.
    Qt::Alignment alignment = {};
};

// The one factory of the design system's text: a plain-text label in a
// style (an empty style leaves the surroundings' font), laid as the shape
// says. An ElidedLabel when the shape elides.
QLabel* styledLabel(const QString& text, const TextStyle& style, QWidget* parent, LabelShape shape = {});
// The same text, style and shape on a label subclass the caller made.
QLabel* shapeLabel(QLabel* label, const QString& text, const TextStyle& style, const LabelShape& shape);

// Makes a label's text selectable with the pointer and the keyboard, and
// copyable through the standard context menu.
void makeCopyable(QLabel* label);

// The text wrapped to the width, at most maxLines lines (0: all); the last
// one kept is cut with an ellipsis when text remains.
QStringList wrapTextLines(const QString& text, const QFont& font, double width, int maxLines);
// A colour t of the way from a to b; a transparent end fades in its
// partner's hue rather than black.
QColor blendColors(const QColor& a, const QColor& b, double t);

// A filled rounded rectangle with an optional 1 px border drawn inside it.
void paintBox(QPainter& p, const QRectF& box, double radius, const QColor& fill,
              const QColor& border = QColor(), double borderWidth = 1.0);

// Dashes 3 long every 6 along the outline of a rounded rectangle inset by
// half a pixel, stroke 1.
class Qv2DashedBorderPainter {
public:
    Qv2DashedBorderPainter(QColor color, double radius) : color_(color), radius_(radius) {}
    void paint(QPainter& p, const QSizeF& size) const;
    bool shouldRepaint(const Qv2DashedBorderPainter& old) const
    {
        return old.color_ != color_ || old.radius_ != radius_;
    }

private:
    QColor color_;
    double radius_;
};

// A circular progress indicator; spins while motion is on.
class Qv2Spinner : public QWidget {
    Q_OBJECT
public:
    Qv2Spinner(int side, double stroke, QWidget* parent = nullptr);
    void setColor(QColor c);
    QSize sizeHint() const override { return {side_, side_}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    int side_;
    double stroke_;
    QColor color_;
    double angle_ = 0;
    QVariantAnimation* anim_;
};

} // namespace orv
