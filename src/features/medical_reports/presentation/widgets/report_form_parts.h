#pragma once
#include <QString>
#include <QWidget>

class QLabel;

namespace orv {

// Small bold muted capitals above a field.
void styleReportFieldLabel(QLabel* label, const QString& text);
// One line of small red text, shown or hidden.
void styleReportInlineError(QLabel* label, const QString& text, bool shown);
// A control that takes no action: no reaction, the basic cursor, 55 % opacity.
void setReportControlActive(QWidget* control, bool active);

// A question over the window: an icon tile, a heading, a line of text and
// two buttons sharing a row. Subclasses set the texts in refresh().
class ReportQuestionCard : public QWidget {
    Q_OBJECT
protected:
    explicit ReportQuestionCard(QWidget* parent);
    // Lays out the tile and the two buttons (first at the start side).
    void build(QWidget* tile, QWidget* first, QWidget* second);
    void setTexts(const QString& heading, const QString& text);
    virtual void refresh() = 0;
    void changeEvent(QEvent* e) override;

    QWidget* tile_ = nullptr;
    QLabel* heading_;
    QLabel* text_;
};

} // namespace orv
