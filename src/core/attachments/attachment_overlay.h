#pragma once
#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QWidget>

namespace orv {

// A viewer laid over its whole window as a child widget, on a dimmed
// barrier: a click on the barrier (outside the content) or Escape closes it,
// and Tab keeps to the viewer's own controls while it is open. A child
// rather than a window of its own, so it shows wherever the window shows.
class AttachmentOverlay : public QWidget {
    Q_OBJECT
public:
    AttachmentOverlay(QWidget* window, QWidget* content, int margin, int maxWidth, QColor barrier);
    ~AttachmentOverlay() override;

    QWidget* content() const { return content_; }
    // Shows the overlay on top of its window and takes the keyboard focus.
    void present();
    // Closes it (and deletes it when it was opened with WA_DeleteOnClose);
    // the focus goes back where it was before it was shown.
    void dismiss();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void restoreFocus();

    QWidget* content_;
    int margin_;
    int maxWidth_;
    QColor barrier_;
    QPointer<QWidget> returnFocus_;
};

} // namespace orv
