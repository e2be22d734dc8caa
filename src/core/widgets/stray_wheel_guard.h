#pragma once
#include <QObject>

class QCoreApplication;
class QWidget;

namespace orv {

// The wheel over a combo box, spin box or slider that sits in a scrolling
// area scrolls the area unless the box has the focus: a page scrolled past a
// box must not change it. Boxes no longer take the focus from the wheel.
// One application-wide filter, so every box of the client follows it.
class StrayWheelGuard : public QObject {
public:
    explicit StrayWheelGuard(QObject* parent = nullptr) : QObject(parent) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

    // True when the wheel over `box` would be taken from it.
    static bool passesWheelOn(const QWidget& box);
};

// Installs the one guard on the application (again: nothing more).
void installStrayWheelGuard(QCoreApplication& app);

} // namespace orv
