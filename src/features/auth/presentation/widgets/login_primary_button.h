#pragma once
#include "core/widgets/qv2_widgets/qv2_hover.h"

namespace orv {

class Qv2Spinner;

// The sign-in card's full-width accent button: no action means disabled
// (drawn at 55 %), busy shows a white spinner instead of the label.
class LoginPrimaryButton : public Qv2Hover {
    Q_OBJECT
public:
    explicit LoginPrimaryButton(QWidget* parent = nullptr);

    void setContent(QString label, std::function<void()> action, bool busy);
    QString label() const { return label_; }
    QString accessibleText() const override { return label_; }
    bool isBusy() const { return busy_; }
    bool isActionable() const { return hasTap(); }

    QSize sizeHint() const override { return {200, 44}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QString label_;
    bool busy_ = false;
    Qv2Spinner* spinner_;
};

} // namespace orv
