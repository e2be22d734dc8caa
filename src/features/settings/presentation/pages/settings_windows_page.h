#pragma once
#include "core/contact/help_support_sheet.h"

#include "core/async/subscription.h"

#include <QPointer>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>

class QLabel;
class QScrollArea;

namespace orv {

class AccountBloc;
class AuthBloc;
class ClinicPreferencesService;
class LocaleCubit;
class PaperSizeService;
class Qv2SectionHeader;
class SettingsCard;
class SettingsClinicRow;
class SettingsRow;
class ThemeCubit;
class WindowsUpdateController;

// What the Settings tab takes from outside. The sign-in holder is the
// page's own (closed with it); the account holder is the process's.
struct SettingsPageDeps {
    std::shared_ptr<AuthBloc> auth;
    std::shared_ptr<AccountBloc> account;
    std::shared_ptr<ClinicPreferencesService> prefs;
    LocaleCubit* locale = nullptr;
    ThemeCubit* theme = nullptr;
    std::shared_ptr<PaperSizeService> paperSize;
    HelpSupportDeps help;
    // Pushes a route above the shell, with the object passed along.
    std::function<void(const QString& location, std::any extra)> push;
    // Whose check the update button runs; the process's updater when unset.
    WindowsUpdateController* updater = nullptr;
};

// The sixth tab: the clinic and its pages (the manager rows only for a role
// that holds their right, read once when the tab is built), the user's
// language, theme and paper size, help, diagnostics and sign-out.
class SettingsWindowsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindowsPage(SettingsPageDeps deps, QWidget* parent = nullptr);
    ~SettingsWindowsPage() override;

    // Parts, for tests.
    SettingsClinicRow* clinicRow() const { return clinicRow_; }
    SettingsRow* row(const QString& name) const;
    // The administration rows shown now, in order, by object name.
    QStringList managerRowsShown() const;
    AuthBloc& authBloc() const { return *deps_.auth; }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void readCapabilities();
    void refresh();
    void confirmSignOut();

    SettingsPageDeps deps_;
    bool canManageSettings_ = false;
    bool canManageRoles_ = false;
    bool canManageMembers_ = false;

    QLabel* title_;
    QLabel* subtitle_;
    QScrollArea* scroll_;
    QList<std::pair<Qv2SectionHeader*, std::function<QString()>>> sections_;
    QList<std::pair<SettingsRow*, std::function<std::pair<QString, QString>()>>> texts_;
    SettingsClinicRow* clinicRow_;
    SettingsRow* clinicalData_;
    SettingsRow* staff_;
    SettingsRow* roles_;
    QList<SettingsCard*> cards_;
};

} // namespace orv
