#pragma once
#include "features/clinic_members/presentation/state/clinic_members_state.h"

#include "core/widgets/app_snackbar.h"
#include "core/widgets/titled_page.h"

#include <memory>

namespace orv {

class ClinicMembersBloc;
class PageBody;
class ResponsiveModal;

class AppLocalizations;

namespace clinic_members {
class RosterPane;

struct MembersNotice {
    AppSnackbarVariant variant;
    QString message;
};
// The one snackbar a state asks for, the first that applies: a failure, an
// add (new or existing account), a role change, a removal.
std::optional<MembersNotice> membersNotice(const ClinicMembersLoaded& state, const AppLocalizations& l10n);
} // namespace clinic_members

// The clinic's staff: the roster of the selected clinic, adding a person,
// changing a member's role and removing a member. It starts its own state
// holder's load at once and closes it when it goes; the service's refusal
// decides whether the user may see it.
class ClinicMembersWindowsPage : public TitledPage {
    Q_OBJECT
public:
    explicit ClinicMembersWindowsPage(std::shared_ptr<ClinicMembersBloc> bloc, QWidget* parent = nullptr);
    ~ClinicMembersWindowsPage() override;

    ClinicMembersBloc& bloc() const { return *bloc_; }
    // The body of the current state (spinner, notice, error or roster).
    QWidget* body() const;
    clinic_members::RosterPane* roster() const;

    // The member actions; each opens its modal over the page's window.
    ResponsiveModal* openAddMemberDialog(const QList<ClinicRoleOption>& roleOptions);
    ResponsiveModal* openChangeRoleDialog(const ClinicMember& member, const QList<ClinicRoleOption>& roleOptions);
    ResponsiveModal* openRemoveMemberDialog(const ClinicMember& member);

protected:
    void changeEvent(QEvent* e) override;

private:
    void onState();
    // `rebuild` makes the roster again, in a new look.
    void showBody(bool rebuild = false);
    void showNotice();
    void restyleHeader();

    std::shared_ptr<ClinicMembersBloc> bloc_;
    PageBody* body_;
    bool noticeShown_ = false;
};

} // namespace orv
