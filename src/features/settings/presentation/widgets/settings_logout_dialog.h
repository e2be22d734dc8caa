#pragma once
#include <QCoroTask>
#include <QWidget>

class QLabel;

namespace orv {

class Qv2HoverBox;

// "Sign Out": a red tile with the sign-out arrow, the question and two equal
// buttons, Cancel first and the red Sign Out. Sign Out closes the modal with
// true; Cancel, the barrier and Escape close it with nothing.
class SettingsLogoutDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;

    explicit SettingsLogoutDialog(QWidget* parent = nullptr);

    Qv2HoverBox* cancelButton() const { return cancel_; }
    Qv2HoverBox* confirmButton() const { return confirm_; }
    QString message() const;

protected:
    void changeEvent(QEvent* e) override;

private:
    void refresh();
    void close(bool confirmed);

    QLabel* title_;
    QLabel* message_;
    Qv2HoverBox* cancel_;
    Qv2HoverBox* confirm_;
};

// True only when the user chose Sign Out.
QCoro::Task<bool> showSettingsLogoutConfirm(QWidget* context);

} // namespace orv
