#pragma once
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QWidget>

namespace orv {

// A painted row of pieces on a rounded fill, as wide as its content.
class Qv2Chip : public QWidget {
    Q_OBJECT
public:
    explicit Qv2Chip(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    virtual RowPieces pieces() const = 0;
    virtual QColor fill() const { return Qt::transparent; }
    virtual QMarginsF padding() const { return {}; }
    virtual double radius() const { return 0; }
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;
};

// A dot, then the label in bold, on the pill's background.
class Qv2StatusPill : public Qv2Chip {
    Q_OBJECT
public:
    Qv2StatusPill(QString label, Qv2PillColor pill, double fontSize, QWidget* parent = nullptr);
    void setLabel(QString label);
    void setPill(Qv2PillColor pill);
    QString label() const { return label_; }

protected:
    RowPieces pieces() const override;
    QColor fill() const override { return pill_.of(this).bg; }
    QMarginsF padding() const override { return {9, 3, 9, 3}; }
    double radius() const override { return 7; }

private:
    QString label_;
    Qv2PillColor pill_;
    double fontSize_;
};

// A localized count on the pill's background.
class Qv2CountChip : public Qv2Chip {
    Q_OBJECT
public:
    Qv2CountChip(qint64 count, Qv2PillColor pill, QWidget* parent = nullptr);
    void setCount(qint64 count);
    void setPill(Qv2PillColor pill);
    qint64 count() const { return count_; }
    QString text() const;

protected:
    RowPieces pieces() const override;
    QColor fill() const override { return pill_.of(this).bg; }
    QMarginsF padding() const override { return {9, 1, 9, 1}; }
    double radius() const override { return 20; }

private:
    qint64 count_;
    Qv2PillColor pill_;
};

// A square with a localized number centred in it.
class Qv2NumBadge : public QWidget {
    Q_OBJECT
public:
    Qv2NumBadge(qint64 number, Qv2PillColor pill, int side, double fontSize, QWidget* parent = nullptr);
    void setNumber(qint64 number);
    QString text() const;
    QSize sizeHint() const override { return {side_, side_}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    qint64 number_;
    Qv2PillColor pill_;
    int side_;
    double fontSize_;
};

// A clock and the time text on the pill's background.
class Qv2TimeChip : public Qv2Chip {
    Q_OBJECT
public:
    Qv2TimeChip(QString text, Qv2PillColor pill, QWidget* parent = nullptr);
    void setTime(QString text, Qv2PillColor pill);

protected:
    RowPieces pieces() const override;
    QColor fill() const override { return pill_.of(this).bg; }
    QMarginsF padding() const override { return {11, 5, 11, 5}; }
    double radius() const override { return 8; }

private:
    QString text_;
    Qv2PillColor pill_;
};

// A clock and the time text in tabular figures, without a background.
class Qv2TimeText : public Qv2Chip {
    Q_OBJECT
public:
    Qv2TimeText(QString text, Qv2Color color, QWidget* parent = nullptr);
    void setTime(QString text, Qv2Color color);

protected:
    RowPieces pieces() const override;

private:
    QString text_;
    Qv2Color color_;
};

// Digits of a number as shown in the widget's language.
QString localizedNumber(const QWidget* widget, qint64 n);

} // namespace orv
