/*
 * Styles the labels and the inactive look that report forms share, and lays out a card that asks a
 * question with two buttons. The style functions take the text along with the look, so callers run
 * them again after a theme or language change. A card comes up in steps: the constructor makes the
 * labels, the subclass creates its buttons and calls build() once, then refresh(), which fills the
 * texts through setTexts(). Later changes of locale or palette lead back to refresh().
 */
#include "features/medical_reports/presentation/widgets/report_form_parts.h"

#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>

namespace orv {

void styleReportFieldLabel(QLabel* label, const QString& text)
{
    label->setText(text.toUpper());
    applyTextStyle(label, qv2Text(label, {.size = 11, .weight = weight::bold, .color = Qv2Palette::of(label).muted(),
                                          .letterSpacing = 0.6}));
}

// The text is set even while hidden; `shown` alone decides whether it takes up room in the layout.
void styleReportInlineError(QLabel* label, const QString& text, bool shown)
{
    label->setText(text);
    applyTextStyle(label, qv2Text(label, {.size = 12, .weight = weight::semibold,
                                          .color = Qv2Palette::of(label).pillRed().fg}));
    label->setVisible(shown);
}

void setReportControlActive(QWidget* control, bool active)
{
    control->setEnabled(active);
    control->setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The effect is made at the first call and reused afterwards. The control owns it, and an
    // effect of another kind would be replaced.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(control->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(control);
        control->setGraphicsEffect(effect);
    }
    effect->setOpacity(active ? 1.0 : 0.55);
}

// ---- ReportQuestionCard

ReportQuestionCard::ReportQuestionCard(QWidget* parent) : QWidget(parent)
{
    markModalCard(this);
    heading_ = styledLabel(QString(), {}, this, {.wrap = true});
    heading_->setAlignment(Qt::AlignCenter);
    text_ = styledLabel(QString(), {}, this, {.wrap = true});
    text_->setAlignment(Qt::AlignCenter);
}

void ReportQuestionCard::build(QWidget* tile, QWidget* first, QWidget* second)
{
    tile_ = tile;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 22);
    column->setSpacing(8);
    column->addWidget(tile, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    column->addWidget(heading_);
    column->addWidget(text_);
    column->addSpacing(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    // Equal stretch gives both buttons the same width: on a card 400 wide, (400 - 48 - 10) / 2 =
    // 171 each.
    for (QWidget* b : {first, second}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(b, 1);
    }
    column->addLayout(row);
}

void ReportQuestionCard::setTexts(const QString& heading, const QString& text)
{
    heading_->setText(heading);
    applyTextStyle(heading_, qv2Text(this, {.size = 18, .weight = weight::extraBold, .color = &Qv2Palette::heading}));
    text_->setText(text);
    applyTextStyle(text_, qv2Text(this, {.size = 13.5, .weight = weight::medium, .color = &Qv2Palette::muted, .height = 1.4}));
    // The tile may paint with palette colours, so it is repainted too; it is null until build()
    // has run.
    if (tile_)
        tile_->update();
}

void ReportQuestionCard::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

} // namespace orv
