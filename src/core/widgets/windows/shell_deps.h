#pragma once
// What the main window is built from. The subsystems behind these are wired
// by the composition root; the shell never looks anything up itself.
#include "core/async/observable.h"
#include "core/async/stream.h"
#include "core/error/result.h"

#include <QCoroTask>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QWidget;

namespace orv {

// One tab page. create runs once, when the shell is built; setDark (when
// given) hands an existing page the new theme so it restyles in place and
// keeps its state.
struct ShellPage {
    std::function<QWidget*(bool dark)> create;
    std::function<void(QWidget* page, bool dark)> setDark;
};

// The settings the notification bell is built with; the sidebar builds a
// new bell whenever one of the three flags changes.
struct NotificationBellSettings {
    bool dark = false;
    bool compact = false;
    bool active = false;
    std::function<void()> onTap;
};

// What the sidebar's clinic row shows.
struct ShellClinicDisplay {
    std::optional<QString> name;
    QString roleNameAr;
    std::optional<QString> roleNameEn;
};

struct ShellClinicSource {
    std::function<QCoro::Task<Result<ShellClinicDisplay>>()> getClinicDisplay;
    // Rises whenever the stored clinic changes; the row reads it anew.
    ObservableBase* revision = nullptr;
};

struct ShellTheme {
    // Current flag first, then every change.
    Stream<bool> darkValue;
    std::function<void()> toggle;
};

// How the sidebar shows the brand logo.
struct BrandLogoSettings {
    int side = 40;
    int cornerRadius = 11;
    bool shadow = true;
    double innerScale = 0.85;
};

// Factories may return nullptr: nothing is shown in that place.
struct ShellWidgets {
    std::function<QWidget*(const NotificationBellSettings&)> notificationBell;
    std::function<QWidget*()> notificationsPage;
    std::function<QWidget*()> clinicalUnsentBadge;
    std::function<QWidget*(const BrandLogoSettings&)> logo;
};

struct AppSidebarV2Deps {
    std::array<ShellPage, 6> pages;
    ShellWidgets widgets;
    ShellTheme theme;
    ShellClinicSource clinic;
    // Changes each time a notification toast is opened.
    ObservableBase* notificationOpenSignal = nullptr;
    std::function<void()> requestPatientsTabReset;
    // Pushes the clinic picker with the loaded account's clinics.
    std::function<void()> onSwitchClinic;
    // Started at creation, not awaited; swallows its own errors.
    std::function<void()> refreshClinicalQuietly;
};

} // namespace orv
