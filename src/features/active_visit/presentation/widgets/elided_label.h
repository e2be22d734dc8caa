/*
 * Shows one line of plain text, keeping the whole of it in full_ and cutting the shown text afresh
 * from it on each resize.
 */
#pragma once
#include <QLabel>
#include <QResizeEvent>

namespace orv {

// Plain text on one line, cut with an ellipsis at the label's width.
class ElidedLabel final : public QLabel {
public:
    ElidedLabel(QString text, QWidget* parent) : QLabel(parent), full_(std::move(text))
    {
        setTextFormat(Qt::PlainText);
        setMinimumWidth(1);
        // Ignored lets a layout make the label narrower than its text, so long text does not widen
        // the column.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        QLabel::setText(full_);
    }
    QString fullText() const { return full_; }
    void setFullText(QString text)
    {
        full_ = std::move(text);
        QLabel::setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QLabel::resizeEvent(e);
        QLabel::setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

private:
    QString full_;
};

} // namespace orv
