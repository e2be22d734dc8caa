/*
 * Builds a one-row section heading out of small child widgets. The constructor makes the children
 * once, the count chip included, and ends in refresh(), which styles the label and shows or hides
 * the chip. setCount() and the palette, locale and font changes go through the same refresh(),
 * while the dot and the line ask for their colour each time they paint.
 */
#include "core/widgets/qv2_widgets/qv2_section_header.h"

#include "core/theme/app_text.h"
#include "core/widgets/qv2_widgets/qv2_chips.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>

namespace orv {

namespace {

// The colour is a callback run on every paint, so no stale theme colour is kept; with none set,
// paintBox() gets an invalid QColor.
class FillBox : public QWidget {
public:
    using QWidget::QWidget;
    std::function<QColor()> color;
    double radius = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintBox(p, rect(), radius, color ? color() : QColor());
    }
};

} // namespace

Qv2SectionHeader::Qv2SectionHeader(Qv2Color dot, QString label, std::optional<Count> count, int topPadding,
                                   QWidget* trailing, QWidget* parent)
    : QWidget(parent), dotColor_(std::move(dot)), count_(std::move(count))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, topPadding, 2, 12);
    row->setSpacing(0);

    auto* dotBox = new FillBox(this);
    // The box is a child of the header, so both captured pointers hold for as long as it can
    // paint.
    dotBox->color = [this, dotBox] { return dotColor_.of(dotBox); };
    dotBox->radius = 3.5;
    dotBox->setFixedSize(7, 7);
    dot_ = dotBox;
    row->addWidget(dot_, 0, Qt::AlignVCenter);
    row->addSpacing(11);

    label_ = new QLabel(std::move(label), this);
    label_->setTextFormat(Qt::PlainText);
    row->addWidget(label_, 0, Qt::AlignVCenter);

    // The gap is a widget, not layout spacing, so that refresh() can hide it along with the chip.
    // Without a count only the fixed 11 before the line is left, instead of 22.
    chipGap_ = new QWidget(this);
    chipGap_->setFixedWidth(11);
    row->addWidget(chipGap_);
    chip_ = new Qv2CountChip(0, &Qv2Palette::neutralChip, this);
    row->addWidget(chip_, 0, Qt::AlignVCenter);

    row->addSpacing(11);
    auto* lineBox = new FillBox(this);
    lineBox->color = [lineBox] { return Qv2Palette::of(lineBox).divider(); };
    lineBox->setFixedHeight(1);
    lineBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    line_ = lineBox;
    row->addWidget(line_, 1, Qt::AlignVCenter);

    // Adding the control to the row makes the header its parent, and so its owner.
    if (trailing) {
        row->addSpacing(8);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    refresh();
}

void Qv2SectionHeader::setCount(std::optional<Count> count)
{
    count_ = std::move(count);
    refresh();
}

void Qv2SectionHeader::refresh()
{
    const TextStyle style = qv2Text(this, {.size = 12, .weight = weight::extraBold, .color = &Qv2Palette::navText,
                                           .letterSpacing = 1.2});
    applyTextStyle(label_, style);
    chipGap_->setVisible(count_.has_value());
    chip_->setVisible(count_.has_value());
    if (count_) {
        chip_->setCount(count_->value);
        chip_->setPill(count_->pill);
    }
    update();
}

void Qv2SectionHeader::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::LocaleChange || e->type() == QEvent::FontChange)
        refresh();
}

} // namespace orv
