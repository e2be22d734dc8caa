#pragma once
#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QCoroTask>

namespace orv {

class Qv2Spinner;
class WindowsUpdateController;

// "Check for updates": a compact hover button that runs the user's check,
// showing a spinner and "Checking…" (and taking no taps) meanwhile.
class CheckForUpdatesButton : public Qv2Hover {
    Q_OBJECT
public:
    explicit CheckForUpdatesButton(QWidget* parent = nullptr);
    CheckForUpdatesButton(WindowsUpdateController& controller, QWidget* parent = nullptr);

    bool isChecking() const { return checking_; }
    QString label() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    QCoro::Task<> check();
    QColor color() const;

    WindowsUpdateController* controller_;
    Qv2Spinner* spinner_;
    bool checking_ = false;
};

} // namespace orv
