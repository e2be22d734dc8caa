/*
 * Keeps the whole text apart from the text QLabel paints, and works out the painted one again when
 * the text, size or font changes. The width hint is measured from the whole text, so a cut label
 * still asks for the room it needs.
 */
#include "core/widgets/qv2_widgets/elided_label.h"

#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"

#include <QEvent>
#include <QFontMetrics>

namespace orv {

ElidedLabel::ElidedLabel(QWidget* parent) : ElidedLabel(QString(), parent) {}

ElidedLabel::ElidedLabel(QString text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    keepTextAtStartEdge(this);
    setFullText(std::move(text));
}

void ElidedLabel::setFullText(QString text)
{
    full_ = std::move(text);
    setToolTip(full_);
    elide();
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    // The margin counts on both sides, the indent on one; QLabel's default indent is negative and
    // counts as zero.
    const int inset = 2 * margin() + std::max(0, indent());
    // One pixel over the advance: a text measured to the pixel can still be cut by rounding.
    return {fontMetrics().horizontalAdvance(full_) + 1 + m.left() + m.right() + inset, QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // A new font changes the text's width without necessarily resizing the label, so
        // resizeEvent alone would miss it.
        elide();
        updateGeometry();
    }
}

void ElidedLabel::elide()
{
    // With a contents width of 100, margin 2 and indent -1 the room is 96: a text 96 wide stays
    // whole, one of 97 is cut.
    const int room = contentsRect().width() - 2 * margin() - std::max(0, indent());
    const QString shown = fontMetrics().horizontalAdvance(full_) <= room
                              ? full_
                              : fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, room));
    if (shown != text())
        QLabel::setText(shown);
}

ElidedLabel* elidedLabel(const QString& text, const TextStyle& style, QWidget* parent, LabelShape shape)
{
    shape.elide = true;
    // The cast is unchecked and relies on styledLabel making an ElidedLabel whenever elide is set.
    return static_cast<ElidedLabel*>(styledLabel(text, style, parent, shape));
}

} // namespace orv
