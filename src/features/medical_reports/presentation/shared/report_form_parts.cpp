/*
 * Styling helpers for labels and controls in report forms. The two label functions set the text
 * and derive font and colour from the label's own palette at the time of the call, so a caller
 * runs them again after a theme or language change.
 */
#include "features/medical_reports/presentation/shared/report_form_parts.h"

#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>

namespace orv {

void styleReportFieldLabel(QLabel* label, const QString& text)
{
    label->setText(text.toUpper());
    applyTextStyle(label, qv2Text(label, {.size = 11, .weight = weight::bold, .color = Qv2Palette::of(label).muted(),
                                          .letterSpacing = 0.6}));
}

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
    // An opacity effect left by an earlier call is reused, so repeated calls only move its value.
    // The widget owns the effect; setting another kind of effect would delete this one.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(control->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(control);
        control->setGraphicsEffect(effect);
    }
    effect->setOpacity(active ? 1.0 : 0.55);
}

} // namespace orv
