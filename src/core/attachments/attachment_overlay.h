#pragma once
#include <QColor>
#include <QDialog>
#include <QMargins>

namespace orv {

// A viewer over the whole window on a dimmed barrier; a click on the
// barrier (outside the content) closes it.
class AttachmentOverlay : public QDialog {
    Q_OBJECT
public:
    AttachmentOverlay(QWidget* window, QWidget* content, int margin, int maxWidth, QColor barrier);

    QWidget* content() const { return content_; }
    // Shows the overlay on top of its window.
    void present();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget* content_;
    int margin_;
    int maxWidth_;
    QColor barrier_;
};

} // namespace orv
