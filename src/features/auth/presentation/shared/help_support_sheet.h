#pragma once
#include "core/time/timer_source.h"

#include <QWidget>

#include <functional>

namespace orv {

class UrlLauncher;

// What the support sheet needs from outside: the support number (a build
// setting, international form), the messaging service's click-to-chat
// address and the launcher of external links.
struct HelpSupportDeps {
    QString supportPhoneNumber;
    QString clickToChatUrl;
    UrlLauncher* launcher = nullptr;
    TimerSource* timers = &QtTimerSource::instance();
};

// The support number and the ways to reach it. Windows at least 600 wide get
// the card (no Call: a desktop cannot place calls); narrower ones the sheet
// with Call and WhatsApp side by side. Only Cancel and the modal's own
// gestures close it.
class HelpSupportSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideBreakpoint = 600;

    HelpSupportSheet(bool isDark, std::function<void()> onClose, HelpSupportDeps deps, QWidget* parent = nullptr);

    bool isCardForm() const { return card_; }

    void whatsApp();
    void call();
    void cancel();

protected:
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    bool wideWindow() const;
    void rebuild();

    bool isDark_;
    std::function<void()> onClose_;
    HelpSupportDeps deps_;
    bool card_ = false;
    QWidget* form_ = nullptr;
};

// Opens the sheet over the context's window as a dialog or a bottom sheet.
void showHelpSupportSheet(QWidget* context, const HelpSupportDeps& deps);

// The headset button of the top bars; a tap opens the sheet.
class HelpSupportIconButton : public QWidget {
    Q_OBJECT
public:
    HelpSupportIconButton(int size, HelpSupportDeps deps, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    int size_;
    HelpSupportDeps deps_;
};

} // namespace orv
