#pragma once
#include <QWidget>

class QLabel;

namespace orv {

// A full-width notice, without actions, above an action that needs a
// physician's licence on file which the user does not have.
class PhysicianRequiredBanner : public QWidget {
    Q_OBJECT
public:
    explicit PhysicianRequiredBanner(QWidget* parent = nullptr);

    QLabel* textLabel() const { return text_; }

protected:
    void changeEvent(QEvent* e) override;

private:
    void refresh();

    QWidget* box_;
    QWidget* icon_;
    QLabel* text_;
};

} // namespace orv
