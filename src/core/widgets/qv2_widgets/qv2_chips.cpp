/*
 * Draws the small labels of the interface: status pills, counts, number badges and times. Qv2Chip
 * sizes itself from pieces() plus padding() and paints the same row inside the same padding, so
 * subclasses only describe content and look. Setters that can alter the width ask for a new layout
 * and a repaint, while those that change only colours just repaint. The number badge stands apart
 * with a fixed square, and so never needs a new layout.
 */
#include "core/widgets/qv2_widgets/qv2_chips.h"

#include "core/l10n/digit_localization.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"

#include <QEvent>
#include <QPainter>

namespace orv {

namespace {

// The lambda holds its own copy of the pill, so the colour stays usable after the chip is given
// another one. It picks the foreground only when a palette is supplied.
Qv2Color foregroundOf(const Qv2PillColor& pill)
{
    return Qv2Color::from([pill](const Qv2Palette& p) { return pill.in(p).fg; });
}

} // namespace

Qv2Chip::Qv2Chip(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Content of 50 by 16 in a status pill, padded by 9 and 3 on each side, gives 68 by 22. The lower
// bound of 1 by 1 keeps a chip without content from reporting an empty size.
QSize Qv2Chip::sizeHint() const
{
    const QSizeF content = measureRow(this, pieces());
    const QMarginsF pad = padding();
    return QSizeF(content.width() + pad.left() + pad.right(), content.height() + pad.top() + pad.bottom())
        .toSize()
        .expandedTo({1, 1});
}

void Qv2Chip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    paintBox(p, box, radius(), fill());
    paintRow(p, this, box.marginsRemoved(padding()), pieces());
}

void Qv2Chip::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Each of these can alter how the row looks, and some its width too: the locale changes the
    // digits and the font their size. All are treated alike, with a new layout and a repaint.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::FontChange
        || e->type() == QEvent::LayoutDirectionChange || e->type() == QEvent::PaletteChange) {
        updateGeometry();
        update();
    }
}

Qv2StatusPill::Qv2StatusPill(QString label, Qv2PillColor pill, double fontSize, QWidget* parent)
    : Qv2Chip(parent), label_(std::move(label)), pill_(std::move(pill)), fontSize_(fontSize)
{
    // Painted: the accessibility tree reads the state it shows by this name.
    setAccessibleName(label_);
}

void Qv2StatusPill::setLabel(QString label)
{
    label_ = std::move(label);
    // The accessible name is a separate copy of the label and has to be renewed with it, or a
    // screen reader would go on announcing the old state.
    setAccessibleName(label_);
    updateGeometry();
    update();
}

// Colours do not affect the size, so no new layout is needed.
void Qv2StatusPill::setPill(Qv2PillColor pill)
{
    pill_ = std::move(pill);
    update();
}

RowPieces Qv2StatusPill::pieces() const
{
    const Qv2Color fg = foregroundOf(pill_);
    return {RowPiece::dot(5, fg), RowPiece::gap(5),
            RowPiece::text(label_, qv2Text(this, {.size = fontSize_, .weight = weight::bold, .color = fg}))};
}

QString localizedNumber(const QWidget* widget, qint64 n)
{
    // Without a widget there is no locale to ask, so the number is formatted for English.
    return NumLocalization::toLocalized(n, widget ? widget->locale() : QLocale(QLocale::English));
}

Qv2CountChip::Qv2CountChip(qint64 count, Qv2PillColor pill, QWidget* parent)
    : Qv2Chip(parent), count_(count), pill_(std::move(pill))
{
}

void Qv2CountChip::setCount(qint64 count)
{
    count_ = count;
    // The width depends on the digits: going from 9 to 10 makes the chip wider.
    updateGeometry();
    update();
}

void Qv2CountChip::setPill(Qv2PillColor pill)
{
    pill_ = std::move(pill);
    update();
}

QString Qv2CountChip::text() const { return localizedNumber(this, count_); }

RowPieces Qv2CountChip::pieces() const
{
    return {RowPiece::text(text(), qv2Text(this, {.size = 12, .weight = weight::extraBold, .color = foregroundOf(pill_)}))};
}

Qv2NumBadge::Qv2NumBadge(qint64 number, Qv2PillColor pill, int side, double fontSize, QWidget* parent)
    : QWidget(parent), number_(number), pill_(std::move(pill)), side_(side), fontSize_(fontSize)
{
    setFixedSize(side, side);
}

// The side is fixed at construction, so a longer number changes only the painting, not the size.
void Qv2NumBadge::setNumber(qint64 number)
{
    number_ = number;
    update();
}

QString Qv2NumBadge::text() const { return localizedNumber(this, number_); }

void Qv2NumBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Resolved once per paint, so background and number come from the same palette.
    const Qv2Pill pill = pill_.of(this);
    paintBox(p, rect(), 12, pill.bg);
    paintRow(p, this, rect(),
             {RowPiece::text(text(), qv2Text(this, {.size = fontSize_, .weight = weight::extraBold, .color = pill.fg}))});
}

// A repaint is enough here, because neither new digits nor a new font changes the fixed square.
void Qv2NumBadge::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::FontChange)
        update();
}

Qv2TimeChip::Qv2TimeChip(QString text, Qv2PillColor pill, QWidget* parent)
    : Qv2Chip(parent), text_(std::move(text)), pill_(std::move(pill))
{
}

// Text and colours are replaced together, so the chip is never painted with the new time in the
// old colours.
void Qv2TimeChip::setTime(QString text, Qv2PillColor pill)
{
    text_ = std::move(text);
    pill_ = std::move(pill);
    updateGeometry();
    update();
}

RowPieces Qv2TimeChip::pieces() const
{
    const Qv2Color fg = foregroundOf(pill_);
    return {RowPiece::icon(icons::clock(), 13, fg), RowPiece::gap(6),
            RowPiece::text(text_, qv2Text(this, {.size = 12.5, .weight = weight::bold, .color = fg}))};
}

Qv2TimeText::Qv2TimeText(QString text, Qv2Color color, QWidget* parent)
    : Qv2Chip(parent), text_(std::move(text)), color_(std::move(color))
{
}

void Qv2TimeText::setTime(QString text, Qv2Color color)
{
    text_ = std::move(text);
    color_ = std::move(color);
    updateGeometry();
    update();
}

// Tabular figures give all digits one width, so 11:11 takes as much room as 08:08 and a changing
// time does not make its neighbours shift. Fill and padding stay at the base defaults, transparent
// and zero, so the widget is only as large as its row.
RowPieces Qv2TimeText::pieces() const
{
    return {RowPiece::icon(icons::clock(), 13, color_), RowPiece::gap(6),
            RowPiece::text(text_, qv2Tabular(qv2Text(this, {.size = 12.5, .weight = weight::semibold, .color = color_})))};
}

} // namespace orv
