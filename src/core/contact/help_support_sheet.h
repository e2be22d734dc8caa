#pragma once
#include "core/time/timer_source.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/responsive_modal.h"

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
    // The copy button's timer; the session's, handed by whoever builds the page.
    TimerSource* timers = nullptr;
};

// The support number and the ways to reach it. Windows at least 600 wide get
// the card (no Call: a desktop cannot place calls); narrower ones the sheet
// with Call and WhatsApp side by side. Only Cancel and the modal's own
// gestures close it.
class HelpSupportSheet : public ContactModalBase {
    Q_OBJECT
public:
    HelpSupportSheet(std::function<void()> onClose, HelpSupportDeps deps, QWidget* parent = nullptr);

    void whatsApp() override;
    void call() override;

protected:
    void buildHeading(QVBoxLayout* col, QWidget* body) override;
    Actions actions() const override;
    QString sheetTitle() const override;

private:
    HelpSupportDeps deps_;
};

// Opens the sheet over the context's window as a dialog or a bottom sheet.
void showHelpSupportSheet(QWidget* context, const HelpSupportDeps& deps);

// The headset button of the top bars; a tap opens the sheet.
class HelpSupportIconButton : public Qv2Hover {
    Q_OBJECT
public:
    HelpSupportIconButton(int size, HelpSupportDeps deps, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    int size_;
    HelpSupportDeps deps_;
};

} // namespace orv
