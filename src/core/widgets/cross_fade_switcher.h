#pragma once
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace orv {

class CrossFadeLayout;

// One page at a time. A change of page cross-fades the two (200 ms) inside a
// size animation (220 ms): the height moves from what was shown to what the
// new page needs, both pages centred in it and clipped by it. Without motion,
// or while the switcher is not shown, the change is immediate. It is as wide
// as the page shown needs (or its minimum width), and grows and shrinks with
// that page's contents.
class CrossFadeSwitcher : public QWidget {
    Q_OBJECT
public:
    static constexpr int fadeMs = 200;
    static constexpr int sizeMs = 220;

    explicit CrossFadeSwitcher(QWidget* parent = nullptr);

    // The page becomes a child, hidden until it is made current; the first
    // page added is current.
    void addPage(QWidget* page);
    // A page not added yet is added first.
    void setCurrentPage(QWidget* page);
    QWidget* currentPage() const { return current_; }
    // The page fading out, while the change runs.
    QWidget* leavingPage() const { return leaving_; }
    // The running change (its value is the time in ms), for tests to step.
    QVariantAnimation* transition() const { return transition_; }

private:
    friend class CrossFadeLayout;
    void step(int ms);
    void finish();

    CrossFadeLayout* layout_;
    QVariantAnimation* transition_;
    QPointer<QWidget> current_;
    QPointer<QWidget> leaving_;
    int fromHeight_ = 0;
    double sizeProgress_ = 1;
};

} // namespace orv
