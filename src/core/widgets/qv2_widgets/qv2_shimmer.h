#pragma once
#include <QColor>
#include <QList>
#include <QMargins>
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

// A card-shaped placeholder: the card fill and border, rounded, with a
// shimmer over the inner rectangle. Subclasses place the shapes from the
// start edge; right-to-left layouts mirror them.
class Qv2SkeletonCard : public QWidget {
    Q_OBJECT
public:
    Qv2Shimmer* shimmer() const { return shimmer_; }
    QSize sizeHint() const override { return {600, height_}; }

protected:
    Qv2SkeletonCard(bool dark, int height, double radius, QMargins inset, QColor base, QColor highlight,
                    QWidget* parent);
    // The shapes over an inner rectangle of that size.
    virtual QList<Qv2Shimmer::Shape> shapes(double width, double height) const = 0;
    void setLook(bool dark, QColor base, QColor highlight);
    bool dark() const { return dark_; }

    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    bool dark_;
    int height_;
    double radius_;
    QMargins inset_;
    Qv2Shimmer* shimmer_;
};

} // namespace orv
