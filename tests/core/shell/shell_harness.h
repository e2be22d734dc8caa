/*
 * Builds a shell from fake parts and records how it uses them. deps() fills the hooks with lambdas
 * that capture the harness and count calls or keep what they were given, and make() turns them
 * into a shown shell. The harness must therefore outlive each shell it makes and must not be
 * moved. pumpUntil and flushDeletes let a test move the event loop on by hand.
 */
#pragma once
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/windows/app_sidebar_v2.h"

#include <QCoreApplication>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace orv::test {

// Processes events until the condition holds (bounded; never sleeps).
inline bool pumpUntil(const std::function<bool()>& done)
{
    // The condition is tested before each round, so one that already holds processes no events.
    for (int i = 0; i < 200 && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return done();
}

// processEvents does not deliver deferred deletes, so they are sent explicitly.
inline void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Everything the shell is built from, with counters the tests read.
struct ShellHarness {
    Observable<bool> dark{false};
    Observable<int> revision{0};
    Observable<int> notificationOpen{0};
    ShellClinicDisplay clinic{QStringLiteral("Nile Clinic"), QStringLiteral("طبيب"), QStringLiteral("Doctor")};

    int themeToggles = 0;
    int patientsResets = 0;
    int clinicalRefreshes = 0;
    int clinicSwitches = 0;
    int panelsBuilt = 0;
    std::array<int, 6> pagesCreated{};
    std::vector<std::pair<QWidget*, bool>> darkHandedTo;
    std::vector<NotificationBellSettings> bells;
    // Becomes null when the box is destroyed, so a test can check it before clicking.
    QPointer<Qv2HoverBox> bell;

    AppSidebarV2Deps deps()
    {
        AppSidebarV2Deps d;
        for (int i = 0; i < 6; ++i) {
            // The index is captured by value because the lambda runs after the loop has ended.
            d.pages[std::size_t(i)].create = [this, i](bool) {
                ++pagesCreated[std::size_t(i)];
                auto* page = new QWidget;
                page->setObjectName(QStringLiteral("page%1").arg(i));
                return page;
            };
            // The first four pages take the dark-mode flag.
            if (i < 4)
                d.pages[std::size_t(i)].setDark = [this](QWidget* page, bool on) { darkHandedTo.emplace_back(page, on); };
        }
        d.widgets.notificationBell = [this](const NotificationBellSettings& s) {
            bells.push_back(s);
            auto* box = new Qv2HoverBox([](QPainter&, const QRect&, bool, bool) {});
            box->setFixedHeight(40);
            box->setToolTip(QStringLiteral("Notifications"));
            box->setOnTap(s.onTap);
            bell = box;
            return box;
        };
        d.widgets.notificationsPage = [this] {
            ++panelsBuilt;
            auto* panel = new QWidget;
            panel->setObjectName(QStringLiteral("notificationsPanel"));
            return panel;
        };
        d.theme.darkValue = dark.valueStream();
        d.theme.toggle = [this] {
            ++themeToggles;
            // Only the observable is flipped. The shell learns of the change through the darkValue
            // stream.
            dark.set(!dark.value());
        };
        // Returns without suspending, so this read never stays pending.
        d.clinic.getClinicDisplay = [this]() -> QCoro::Task<Result<ShellClinicDisplay>> { co_return clinic; };
        d.clinic.revision = &revision;
        d.notificationOpenSignal = &notificationOpen;
        d.requestPatientsTabReset = [this] { ++patientsResets; };
        d.onSwitchClinic = [this] { ++clinicSwitches; };
        d.refreshClinicalQuietly = [this] { ++clinicalRefreshes; };
        return d;
    }

    std::unique_ptr<AppSidebarV2> make(Qt::LayoutDirection direction = Qt::LeftToRight,
                                       QLocale locale = QLocale(QLocale::English))
    {
        auto shell = std::make_unique<AppSidebarV2>(deps());
        // Direction, locale and size are set before show(), so the shell first appears in its
        // final layout.
        shell->setLayoutDirection(direction);
        shell->setLocale(locale);
        shell->resize(1200, 800);
        shell->show();
        return shell;
    }
};

} // namespace orv::test
