#pragma once
#include "core/widgets/qv2_widgets/qv2_chips.h"

#include <QWidget>

class QLabel;

namespace orv {

struct TextStyle;

// A small tag: one line of text on a rounded fill.
class TagChip : public Qv2Chip {
    Q_OBJECT
public:
    TagChip(QString text, QColor fill, QColor fg, double fontSize, QWidget* parent = nullptr);
    QString text() const { return text_; }

protected:
    RowPieces pieces() const override;
    QColor fill() const override { return fill_; }
    QMarginsF padding() const override { return {7, 2, 7, 2}; }
    double radius() const override { return 4; }

private:
    QString text_;
    QColor fill_;
    QColor fg_;
    double fontSize_;
};

// One icon of the bundled set in a square.
class IconBox : public QWidget {
    Q_OBJECT
public:
    IconBox(QString icon, int side, QColor color, QWidget* parent = nullptr);
    void setColor(QColor color);
    QString icon() const { return icon_; }
    QSize sizeHint() const override { return {side_, side_}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
    int side_;
    QColor color_;
};

} // namespace orv
