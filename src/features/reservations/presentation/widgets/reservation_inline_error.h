#pragma once
#include <QWidget>

class QLabel;

namespace orv {

// A failure inside a booking dialog: a light red box with the alert icon and
// the message, wrapped over as many lines as it needs.
class ReservationInlineError : public QWidget {
    Q_OBJECT
public:
    ReservationInlineError(QString message, bool dark, QWidget* parent = nullptr);
    QLabel* label() const { return label_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool dark_;
    QLabel* label_;
};

} // namespace orv
