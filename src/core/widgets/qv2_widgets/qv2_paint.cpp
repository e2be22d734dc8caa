/*
 * Holds the shared drawing of the widgets: rows of pieces, wrapped and cut text, colour blends,
 * boxes, dashed outlines and a spinner, plus the shaping of labels. measureRow and paintRow use
 * the same measuring pass, so the reported size and the painted positions agree. A text cut
 * through elidePainted marks its widget with a property, and paintedCuts paints a marked widget
 * again while a file-wide pointer collects the cuts. That pointer has no lock, so painting and
 * collecting must share one thread.
 */
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/elided_label.h"
#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"
#include "core/widgets/qv2_widgets/theme_follow.h"

#include <QFontMetricsF>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVarLengthArray>
#include <QVariantAnimation>

#include <cmath>

namespace orv {

QStringList wrapTextLines(const QString& text, const QFont& font, double width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty() || width <= 0)
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width decides how much text this line takes, so it must be set before textLength is
        // read or the next line is created.
        line.setLineWidth(width);
        // The last allowed line takes all the text from its start, not just its wrapped part, so
        // elidedText can see that more remains. Newlines become spaces to keep it on one line.
        // With maxLines = 2 this happens once one line is stored; with 0 it never does.
        if (maxLines > 0 && lines.size() == maxLines - 1) {
            QString rest = text.mid(line.textStart());
            rest.replace(u'\n', u' ');
            lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QColor blendColors(const QColor& a, const QColor& b, double t)
{
    // Transparent black to opaque red at t = 0.5 starts from red at alpha 0 and gives red at alpha
    // 128, not a dark red. The mix is not clamped, so t must stay within 0 to 1.
    const QColor from = a.alpha() == 0 ? QColor(b.red(), b.green(), b.blue(), 0) : a;
    const QColor to = b.alpha() == 0 ? QColor(a.red(), a.green(), a.blue(), 0) : b;
    auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()),
                  mix(from.alpha(), to.alpha()));
}

namespace {

// The pieces' widths and the row's size: each text measured once, since a
// measure lays the text out.
struct RowMeasure {
    QVarLengthArray<double, 8> widths;
    // A default QSizeF is -1 by -1, which would make every row a pixel short.
    QSizeF size{0, 0};
};

RowMeasure measurePieces(const QWidget* w, const RowPieces& pieces)
{
    RowMeasure m;
    for (const auto& piece : pieces) {
        double width = piece.size;
        // A gap adds width but no height, so a wide gap cannot make the row taller.
        double height = piece.kind == RowPiece::Kind::Gap ? 0 : piece.size;
        if (piece.kind == RowPiece::Kind::Text) {
            const QFontMetricsF fm(piece.style.font(w->font()));
            width = fm.horizontalAdvance(piece.value);
            height = fm.height();
        }
        // One width is added for every piece, gaps included, because paintRow uses the same index
        // for both lists.
        m.widths << width;
        m.size.rwidth() += width;
        m.size.setHeight(qMax(m.size.height(), height));
    }
    return m;
}

} // namespace

QString rowText(const RowPieces& pieces)
{
    QStringList texts;
    // Blank texts are skipped so that the join leaves no doubled spaces.
    for (const RowPiece& piece : pieces)
        if (piece.kind == RowPiece::Kind::Text && !piece.value.trimmed().isEmpty())
            texts.push_back(piece.value.trimmed());
    return texts.join(u' ');
}

QSizeF measureRow(const QWidget* widget, const RowPieces& pieces)
{
    return measurePieces(widget, pieces).size;
}

void paintRow(QPainter& p, const QWidget* widget, const QRectF& box, const RowPieces& pieces, bool centred)
{
    const bool rtl = widget->layoutDirection() == Qt::RightToLeft;
    const RowMeasure measured = measurePieces(widget, pieces);
    const QSizeF total = measured.size;
    const double available = box.width();
    // Centred in a box 100 wide from 0, a row of 60 starts at 20. A row of 140 would start at -20;
    // the next line raises that to 0, so what does not fit is lost at the right.
    double x = centred ? box.left() + (available - total.width()) / 2 : (rtl ? box.right() - total.width() : box.left());
    x = qMax(x, box.left());
    double remaining = box.right() - x;
    const double cy = box.center().y();
    const Qv2Palette pal = Qv2Palette::of(widget);
    const qsizetype count = measured.widths.size();
    for (qsizetype n = 0; n < count; ++n) {
        // x always runs left to right; for right-to-left only the choice of piece is reversed,
        // beginning with the last.
        const qsizetype i = rtl ? count - 1 - n : n;
        const RowPiece& piece = pieces[std::size_t(i)];
        const double full = measured.widths[i];
        // A piece uses up no more than what is left, so remaining stops at 0 and later texts get
        // no width.
        const double w = qMin(full, remaining);
        switch (piece.kind) {
        case RowPiece::Kind::Icon:
            paintIcon(p, piece.value, QRectF(x, cy - piece.size / 2, piece.size, piece.size), piece.color.in(pal));
            break;
        case RowPiece::Kind::Dot:
            p.setPen(Qt::NoPen);
            p.setBrush(piece.color.in(pal));
            p.drawEllipse(QRectF(x, cy - piece.size / 2, piece.size, piece.size));
            break;
        case RowPiece::Kind::Text: {
            const QFont f = piece.style.font(widget->font());
            p.setFont(f);
            p.setPen(piece.color.in(pal));
            const QFontMetricsF fm(f);
            const double h = fm.height();
            // Only a text cut short is elided: eliding lays it out again.
            p.drawText(QRectF(x, cy - h / 2, w, h), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                       full <= remaining ? piece.value : elidePainted(widget, fm, piece.value, w + 0.5));
            break;
        }
        case RowPiece::Kind::Gap:
            break;
        }
        x += w;
        remaining -= w;
    }
}

namespace {

constexpr const char* kMayCutProperty = "orvPaintsCutText";
// Filled while paintedCuts paints a widget again; painting for the screen
// notes nothing but that the widget cuts.
QList<PaintedCut>* recordingCuts = nullptr;

} // namespace

QString elidePainted(const QWidget* widget, const QFontMetricsF& fm, const QString& text, double width,
                     PaintedTextKind kind)
{
    const QString shown = fm.elidedText(text, Qt::ElideRight, width);
    // A text that fits, or a call without a widget, leaves no note.
    if (shown == text || !widget)
        return shown;
    // While recording, the cut goes into the list; otherwise the widget is only marked, which
    // tells paintedCuts that painting it again is worthwhile.
    if (recordingCuts)
        recordingCuts->append({text, kind});
    else if (!widget->property(kMayCutProperty).toBool())
        const_cast<QWidget*>(widget)->setProperty(kMayCutProperty, true);
    return shown;
}

QList<PaintedCut> paintedCuts(QWidget* widget)
{
    // The mark is not removed when the text fits again; the repaint then records no cut and the
    // list comes back empty.
    if (!widget || !widget->property(kMayCutProperty).toBool())
        return {};
    QList<PaintedCut> cuts;
    // Points at a local, so it must be cleared before returning. Calls must not nest, since the
    // inner one would clear it for the outer.
    recordingCuts = &cuts;
    (void)paintedText(widget);
    recordingCuts = nullptr;
    return cuts;
}

void applyTextStyle(QLabel* label, const TextStyle& style)
{
    label->setTextFormat(Qt::PlainText);
    // Over the surroundings' font, not the label's own earlier style.
    const QWidget* parent = label->parentWidget();
    label->setFont(style.font(parent ? parent->font() : QApplication::font()));
    const auto setColor = [label](const QColor& c) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, c);
        label->setPalette(pal);
    };
    // The role is copied into the callback, which may run after the style reference is gone.
    if (style.themeColor.followsTheme())
        followTheme(label, "textColor", [setColor, role = style.themeColor](const Qv2Palette& p) { setColor(role.in(p)); });
    else {
        followTheme(label, "textColor", nullptr);
        if (style.color)
            setColor(*style.color);
    }
}

namespace {

bool isEmptyStyle(const TextStyle& s)
{
    // A new field of TextStyle has to join this test, or shapeLabel would ignore a style that sets
    // nothing else.
    return s.families.isEmpty() && !s.size && !s.weight && !s.color && !s.height && !s.letterSpacing && !s.tabular
        && !s.italic && !s.themeColor.followsTheme();
}

} // namespace

void makeCopyable(QLabel* label)
{
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setContextMenuPolicy(Qt::DefaultContextMenu);
}

QLabel* shapeLabel(QLabel* label, const QString& text, const TextStyle& style, const LabelShape& shape)
{
    label->setTextFormat(Qt::PlainText);
    if (!isEmptyStyle(style))
        applyTextStyle(label, style);
    // Eliding wins when both are asked for, and word wrap stays off.
    label->setWordWrap(shape.wrap && !shape.elide);
    if (shape.alignment)
        label->setAlignment(shape.alignment);
    if (shape.number)
        keepNumberAtStartEdge(label);
    else if (shape.startEdge || shape.elide)
        keepTextAtStartEdge(label);
    if (shape.selectable)
        makeCopyable(label);
    // The label then gets no mouse events, so combined with selectable its text cannot be selected
    // with the pointer.
    if (shape.passClicks)
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The label's real type decides, not shape.elide, so an ElidedLabel made by the caller gets
    // its full text even when the flag is unset.
    if (auto* elided = dynamic_cast<ElidedLabel*>(label))
        elided->setFullText(text);
    else
        label->setText(text);
    return label;
}

QLabel* styledLabel(const QString& text, const TextStyle& style, QWidget* parent, LabelShape shape)
{
    // The parent owns the label; without one, the caller does.
    QLabel* label = shape.elide ? new ElidedLabel(parent) : new QLabel(parent);
    shapeLabel(label, text, style, shape);
    return label;
}

void paintBox(QPainter& p, const QRectF& box, double radius, const QColor& fill, const QColor& border,
              double borderWidth)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A default QColor is invalid yet reports alpha 255, so validity needs its own test.
    if (border.isValid() && border.alpha() == 255 && fill.isValid() && fill.alpha() == 255 && borderWidth > 0) {
        // Opaque on opaque: the ring filled under the inside gives the same
        // pixels as the stroke, and filling costs a fraction of stroking.
        p.setPen(Qt::NoPen);
        p.setBrush(border);
        p.drawRoundedRect(box, radius, radius);
        // The inner corner shares the outer one's centre: radius 8 with a border of 1 gives 7. The
        // floor of 0 covers a border wider than the radius.
        const double inner = qMax(0.0, radius - borderWidth);
        p.setBrush(fill);
        p.drawRoundedRect(box.adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth), inner, inner);
    } else if (border.isValid() && border.alpha() > 0) {
        // A stroke is centred on its path, so the path moves in by half the width to keep the
        // border inside the box: width 1 and radius 8 give an inset of 0.5 and a radius of 7.5.
        const double half = borderWidth / 2;
        p.setPen(QPen(border, borderWidth));
        p.setBrush(fill);
        p.drawRoundedRect(box.adjusted(half, half, -half, -half), radius - half, radius - half);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, radius, radius);
    }
    p.restore();
}

void Qv2DashedBorderPainter::paint(QPainter& p, const QSizeF& size) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_, 1.0);
    // Dash lengths count in pen widths, so they equal pixels only while the pen is 1 wide.
    pen.setDashPattern({3.0, 3.0});
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), radius_, radius_);
    p.restore();
}

Qv2Spinner::Qv2Spinner(int side, double stroke, QWidget* parent)
    : QWidget(parent), side_(side), stroke_(stroke), anim_(new QVariantAnimation(this))
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    anim_->setStartValue(0.0);
    anim_->setEndValue(360.0);
    anim_->setDuration(1000);
    // Loops until stopped; 0 and 360 are the same angle, so the restart does not show.
    anim_->setLoopCount(-1);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        angle_ = v.toDouble();
        update();
    });
}

void Qv2Spinner::setColor(QColor c)
{
    color_ = c;
    update();
}

void Qv2Spinner::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Motion is checked only on showing; when it is off, the arc stands still at its last angle.
    if (Motion::enabled())
        anim_->start();
}

void Qv2Spinner::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // Stopping while hidden saves the timer ticks and repaints nobody would see.
    anim_->stop();
}

void Qv2Spinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_, stroke_);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Half the stroke lies outside the arc's path, so the inset keeps it from being clipped at the
    // widget's edge.
    const double h = stroke_ / 2;
    const QRectF r = QRectF(rect()).adjusted(h, h, -h, -h);
    // drawArc counts in sixteenths of a degree, positive being counter-clockwise, so the minus
    // sign makes it turn clockwise: an angle of 90 starts at -1440, and the arc spans 4320, three
    // quarters of a circle.
    p.drawArc(r, int(-angle_ * 16), 270 * 16);
}

} // namespace orv
