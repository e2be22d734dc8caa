#pragma once
#include <QString>

class QLabel;
class QWidget;

namespace orv {

// Small bold muted capitals above a field.
void styleReportFieldLabel(QLabel* label, const QString& text);
// One line of small red text, shown or hidden.
void styleReportInlineError(QLabel* label, const QString& text, bool shown);
// A control that takes no action: no reaction, the basic cursor, 55 % opacity.
void setReportControlActive(QWidget* control, bool active);

} // namespace orv
