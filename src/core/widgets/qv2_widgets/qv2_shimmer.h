#pragma once
#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

class QBrush;
class QPainter;
class QVariantAnimation;

namespace orv {

// Loading placeholders: shapes in a base tone with a band of a highlight
// tone sweeping left to right every 1.5 s, without end (still while motion
// is off).
class Qv2Shimmer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 1500;

    struct Shape {
        QRectF rect;
        double radius = 0;
    };

    Qv2Shimmer(QColor base, QColor highlight, QWidget* parent = nullptr);

    void setColors(QColor base, QColor highlight);
    void setShapes(QList<Shape> shapes);
    const QList<Shape>& shapes() const { return shapes_; }
    // 0 to 1 through one sweep.
    double phase() const { return phase_; }
    void setPhase(double phase);
    // The fill of the shapes at the current phase, over the widget's width.
    QBrush brush() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    QColor base_;
    QColor highlight_;
    QList<Shape> shapes_;
    double phase_ = 0;
    QVariantAnimation* anim_;
};

} // namespace orv
