#pragma once
#include <QWidget>

namespace orv {

class AnimatedValue;

// Lifts its child 2 up with a shadow while hovered (140 ms, ease-out).
class Qv2HoverLift : public QWidget {
    Q_OBJECT
public:
    Qv2HoverLift(QWidget* child, double radius, QWidget* parent = nullptr);

    void setHovered(bool hovered);
    bool isHovered() const { return hovered_; }
    // 0 at rest, 1 fully lifted.
    double lift() const;
    QWidget* child() const { return child_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void place(double t);

    QWidget* child_;
    double radius_;
    bool hovered_ = false;
    AnimatedValue* anim_;
};

} // namespace orv
