#pragma once
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

class QAbstractAnimation;
class QPropertyAnimation;

namespace orv {

// Gives a widget's tree its sizes now, outside in, as showing it would; a
// hidden widget is otherwise laid out only when it is first shown.
void layOutHidden(QWidget* widget);

// The stacked host of the router's pages. Only the top page is visible;
// covered pages stay alive, hidden, so they keep their state. A page enters
// with a fade-in and leaves with a fade-out over the page below it.
class RouterHost : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kForwardDuration{300};
    static constexpr std::chrono::milliseconds kReverseDuration{250};

    // Made inside its place, it fills that place from the start.
    explicit RouterHost(QWidget* parent = nullptr);
    ~RouterHost() override;

    // Off: every change shows at once (tests).
    void setTransitionsEnabled(bool on) { transitionsEnabled_ = on; }
    bool transitionsEnabled() const { return transitionsEnabled_; }

    // Puts `page` on top; once it is shown the pages below are hidden and the
    // `discarded` ones deleted.
    void enter(QWidget* page, const QList<QWidget*>& discarded = {});
    // Takes `leaving` off the top, revealing `revealed`, and deletes it
    // together with the `discarded` ones.
    void leave(QWidget* leaving, QWidget* revealed, const QList<QWidget*>& discarded = {});

    QWidget* currentPage() const { return current_; }
    // The running fade, if any.
    QAbstractAnimation* transition() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fade(QWidget* page, qreal from, qreal to, std::chrono::milliseconds duration,
              std::function<void()> done);
    void finishTransition();
    void adopt(QWidget* page);
    void discard(QWidget* page);

    QList<QPointer<QWidget>> pages_;
    QPointer<QWidget> current_;
    QPointer<QPropertyAnimation> animation_;
    std::function<void()> whenDone_;
    bool transitionsEnabled_ = true;
};

} // namespace orv
