#pragma once
#include "core/widgets/titled_page.h"

#include <memory>

namespace orv {

class ClinicRolesBloc;
class PageBody;

namespace clinic_roles {
class RoleEditor;
}

// The clinic's roles and their permissions: the list beside the editor. It
// starts its own state holder's load at once and closes it when it goes; the
// service's refusal decides whether the user may see it.
class ClinicRolesWindowsPage : public TitledPage {
    Q_OBJECT
public:
    explicit ClinicRolesWindowsPage(std::shared_ptr<ClinicRolesBloc> bloc, QWidget* parent = nullptr);
    ~ClinicRolesWindowsPage() override;

    ClinicRolesBloc& bloc() const { return *bloc_; }
    // The body of the current state (spinner, notice, error or editor).
    QWidget* body() const;
    clinic_roles::RoleEditor* editor() const;

protected:
    void changeEvent(QEvent* e) override;

private:
    void onState();
    void showBody();
    void showMutationError();
    void restyleHeader();

    std::shared_ptr<ClinicRolesBloc> bloc_;
    PageBody* body_;
};

} // namespace orv
