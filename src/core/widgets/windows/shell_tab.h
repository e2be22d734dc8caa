#pragma once
#include "core/async/observable.h"
#include "core/async/subscription.h"

#include <QObject>

#include <array>
#include <functional>
#include <optional>

namespace orv {

// The tabs of the main window, in sidebar and page-stack order.
enum class ShellTab { queue, reservations, patients, payments, conversations, settings };

inline constexpr int shellTabCount = 6;
inline constexpr std::array<ShellTab, shellTabCount> allShellTabs = {
    ShellTab::queue, ShellTab::reservations, ShellTab::patients,
    ShellTab::payments, ShellTab::conversations, ShellTab::settings};

inline int shellTabIndex(ShellTab tab) { return static_cast<int>(tab); }
std::optional<ShellTab> shellTabAt(int index);

// One tab entry: the tab chosen and a counter that grows with every choice,
// so choosing the same tab twice still counts as a change.
struct ShellTabEnter {
    ShellTab tab = ShellTab::queue;
    int counter = 0;
    friend bool operator==(const ShellTabEnter&, const ShellTabEnter&) = default;
};

// Process-wide; starts as (queue, 0).
Observable<ShellTabEnter>& shellTabEnterSignal();

// Replaces the signal by (tab, counter + 1).
void enterShellTab(ShellTab tab);

// Calls onEnter each time its tab is chosen in the sidebar; listens for as
// long as it lives (give it the page as parent).
class ShellTabEnterListener : public QObject {
    Q_OBJECT
public:
    ShellTabEnterListener(ShellTab tab, std::function<void()> onEnter, QObject* parent = nullptr);

    ShellTab tab() const { return tab_; }

private:
    ShellTab tab_;
    std::function<void()> onEnter_;
    Subscription subscription_;
};

} // namespace orv
