#pragma once
#include <QAbstractButton>
#include <QColor>

namespace orv {

// A text-only button in one colour (an inline "Retry" or "Change"); a soft
// tint of that colour marks hover and focus.
class TextButton : public QAbstractButton {
    Q_OBJECT
public:
    TextButton(QString text, QColor color, double fontSize = 13, QWidget* parent = nullptr);
    void setColor(QColor color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void changeEvent(QEvent* e) override;

private:
    QFont buttonFont() const;
    QColor color_;
    double fontSize_;
};

} // namespace orv
