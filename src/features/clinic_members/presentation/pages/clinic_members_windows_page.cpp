/*
 * Shows the staff page and opens its dialogs. Each state change of the bloc first updates the
 * body, which is a refusal, an error, the roster or a spinner, and may then raise one snackbar.
 * The page does not edit the roster itself: it and its dialogs send events to the bloc, and the
 * next state brings the outcome. After a snackbar the page waits for the event loop before it
 * tells the bloc that the notice is used up, and shows no other one in between.
 */
#include "features/clinic_members/presentation/pages/clinic_members_windows_page.h"

#include "features/clinic_members/presentation/state/clinic_members_bloc.h"
#include "features/clinic_members/presentation/pages/clinic_members_windows_page/add_member_dialog.h"
#include "features/clinic_members/presentation/pages/clinic_members_windows_page/member_list.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/page_body.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/shared_controls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

using namespace clinic_members;

namespace {

// "Remove from clinic?": sends the removal and closes at once; the progress
// then shows in the member's row.
class RemoveMemberDialog : public MembersDialogFrame {
public:
    // Keeps its own copy of the member, so a new roster arriving while the dialog is open does not
    // change who is named or removed.
    RemoveMemberDialog(ClinicMembersBloc& bloc, ClinicMember member, QWidget* parent)
        : MembersDialogFrame(400, parent), bloc_(&bloc), member_(std::move(member))
    {
        setObjectName(QStringLiteral("removeMemberDialog"));
        const auto& l10n = AppLocalizations::of(locale());
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(24, 24, 24, 24);
        col->setSpacing(0);
        auto* title = new QLabel(l10n.clinicMembersRemoveTitle(), this);
        title->setTextFormat(Qt::PlainText);
        title->setWordWrap(true);
        applyTextStyle(title, qv2Text(this, {.size = 18, .weight = weight::extraBold, .color = &Qv2Palette::heading}));
        col->addWidget(title);
        col->addSpacing(10);
        auto* body = new QLabel(l10n.clinicMembersRemoveBody(member_.fullName), this);
        body->setObjectName(QStringLiteral("removeMemberBody"));
        // The text contains a member's name, which must not be read as markup.
        body->setTextFormat(Qt::PlainText);
        body->setWordWrap(true);
        applyTextStyle(body, qv2Text(this, {.size = 14, .weight = weight::medium, .color = &Qv2Palette::muted}));
        col->addWidget(body);
        col->addSpacing(22);
        col->addWidget(new DialogActions(l10n.clinicMembersCancel(), l10n.clinicMembersRemove(),
                                         [this] { close(); },
                                         [this] {
                                             // The pointer turns null if the bloc is destroyed
                                             // first; the button then just closes the dialog.
                                             if (bloc_)
                                                 bloc_->add(ClinicMembersRemoveRequested{member_.userId});
                                             close();
                                         },
                                         true, this));
    }

private:
    void close()
    {
        if (auto* modal = ResponsiveModal::of(this))
            modal->dismiss();
    }

    QPointer<ClinicMembersBloc> bloc_;
    ClinicMember member_;
};

} // namespace

std::optional<MembersNotice> clinic_members::membersNotice(const ClinicMembersLoaded& state,
                                                           const AppLocalizations& l10n)
{
    if (state.mutationError)
        return MembersNotice{AppSnackbarVariant::error, FailureResolver::toMessage(*state.mutationError, l10n)};
    // An add gives one of two texts: with accountCreated true this branch answers, with false the
    // next one does, and the member's name is filled in either way.
    if (state.addResult && state.addResult->accountCreated)
        return MembersNotice{AppSnackbarVariant::success, l10n.clinicMembersAddedNew(state.addResult->member.fullName)};
    if (state.addResult)
        return MembersNotice{AppSnackbarVariant::success,
                             l10n.clinicMembersAddedExisting(state.addResult->member.fullName)};
    if (state.roleChangedName)
        return MembersNotice{AppSnackbarVariant::success, l10n.clinicMembersRoleChanged(*state.roleChangedName)};
    if (state.removedName)
        return MembersNotice{AppSnackbarVariant::success, l10n.clinicMembersRemoved(*state.removedName)};
    return std::nullopt;
}

ClinicMembersWindowsPage::ClinicMembersWindowsPage(std::shared_ptr<ClinicMembersBloc> bloc, QWidget* parent)
    : TitledPage(820, QStringLiteral("members"), parent), bloc_(std::move(bloc)), body_(new PageBody(this))
{
    setObjectName(QStringLiteral("ClinicMembersWindowsPage"));
    restyleHeader();
    body_->setSpinnerName(QStringLiteral("membersSpinner"));
    bodyColumn()->addWidget(body_, 1);
    connect(body_, &PageBody::retryRequested, this, [this] { bloc_->add(ClinicMembersLoadRequested{}); });

    // Connected before the load is requested, so no state of that load is missed; showBody draws
    // the state that exists until then.
    connect(bloc_.get(), &StateHolderBase::stateChanged, this, [this] { onState(); });
    showBody();
    bloc_->add(ClinicMembersLoadRequested{});
}

// The bloc is shared, so the end of the page need not destroy it; it is therefore closed
// explicitly.
ClinicMembersWindowsPage::~ClinicMembersWindowsPage() { bloc_->close(); }

QWidget* ClinicMembersWindowsPage::body() const { return body_->current(); }

// Null while the body shows something other than a roster, because the cast then fails.
RosterPane* ClinicMembersWindowsPage::roster() const { return qobject_cast<RosterPane*>(body_->current()); }

void ClinicMembersWindowsPage::restyleHeader()
{
    setTitle(AppLocalizations::of(locale()).clinicMembersTitle());
}

void ClinicMembersWindowsPage::onState()
{
    // The body goes first, so the roster is up to date when the snackbar speaks of the change.
    showBody();
    showNotice();
}

void ClinicMembersWindowsPage::showBody(bool rebuild)
{
    const ClinicMembersState& state = bloc_->state();
    const auto& l10n = AppLocalizations::of(locale());
    if (std::holds_alternative<ClinicMembersForbidden>(state)) {
        body_->showRefused(forbiddenNotice(Qv2Palette::of(this).isDark(), locale(), this));
    } else if (const auto* failed = std::get_if<ClinicMembersError>(&state)) {
        body_->showError(l10n.clinicMembersLoadError(), FailureResolver::toMessage(failed->failure, l10n))
            ->setObjectName(QStringLiteral("membersError"));
    } else if (const auto* loaded = std::get_if<ClinicMembersLoaded>(&state)) {
        // An existing pane is kept and only given the new state, which spares building its widgets
        // for each change. A rebuild, or a body without a pane, makes a new one.
        RosterPane* pane = rebuild ? nullptr : qobject_cast<RosterPane*>(body_->loaded());
        if (!pane) {
            MemberActions actions;
            // The pane holds these callbacks, so they check that the page still exists before they
            // use it.
            QPointer<ClinicMembersWindowsPage> self(this);
            actions.add = [self] {
                if (!self)
                    return;
                // The roles are read at the click and not captured, since the pane lives on
                // through later states that may bring other roles. In a state other than loaded
                // the click does nothing.
                if (const auto* loaded = std::get_if<ClinicMembersLoaded>(&self->bloc_->state()))
                    self->openAddMemberDialog(loaded->roster.roleOptions);
            };
            actions.changeRole = [self](const ClinicMember& m) {
                if (!self)
                    return;
                if (const auto* loaded = std::get_if<ClinicMembersLoaded>(&self->bloc_->state()))
                    self->openChangeRoleDialog(m, loaded->roster.roleOptions);
            };
            actions.remove = [self](const ClinicMember& m) {
                if (self)
                    self->openRemoveMemberDialog(m);
            };
            pane = new RosterPane(std::move(actions), this);
        }
        pane->setState(*loaded);
        body_->showLoaded(pane);
    } else {
        // Any state that is not refused, failed or loaded gets the spinner.
        body_->showLoading();
    }
}

void ClinicMembersWindowsPage::showNotice()
{
    const auto* loaded = std::get_if<ClinicMembersLoaded>(&bloc_->state());
    // The flag covers the time between the snackbar and its acknowledgement: a state arriving then
    // may still carry the same notice, which would otherwise show twice.
    if (!loaded || noticeShown_)
        return;
    const std::optional<MembersNotice> notice = membersNotice(*loaded, AppLocalizations::of(locale()));
    if (!notice)
        return;
    AppSnackbar::show(this, notice->variant, notice->message);
    // Acknowledged once every listener has seen this state: the add dialog
    // closes on the same notice.
    noticeShown_ = true;
    QPointer<ClinicMembersWindowsPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // Lowered before the event is added: should the bloc change its state at once, showNotice
        // must be free to show what is new.
        self->noticeShown_ = false;
        self->bloc_->add(ClinicMembersNoticeConsumed{});
    });
}

ResponsiveModal* ClinicMembersWindowsPage::openAddMemberDialog(const QList<ClinicRoleOption>& roleOptions)
{
    // A role is required to add someone, so without roles the form could not be completed and is
    // not opened.
    if (roleOptions.isEmpty())
        return nullptr;
    QPointer<ClinicMembersBloc> bloc(bloc_.get());
    auto* modal = ResponsiveModal::open(this, [bloc, roleOptions](QWidget* host) -> QWidget* {
        return bloc ? new AddMemberDialog(*bloc, roleOptions, host) : nullptr;
    }, Qv2Palette::of(this).sheet());
    if (!modal)
        return nullptr;
    // A click beside the dialog would throw away what was typed, so this modal does not close that
    // way.
    modal->setBarrierDismisses(false);
    // The name field has the focus once the modal is up.
    if (auto* add = qobject_cast<AddMemberDialog*>(modal->content()))
        add->nameField()->edit()->setFocus();
    return modal;
}

ResponsiveModal* ClinicMembersWindowsPage::openChangeRoleDialog(const ClinicMember& member,
                                                                const QList<ClinicRoleOption>& roleOptions)
{
    QPointer<ClinicMembersBloc> bloc(bloc_.get());
    // The builder holds copies of the member and the roles, so the dialog does not depend on a
    // state that the bloc may replace.
    return ResponsiveModal::open(this, [bloc, member, roleOptions](QWidget* host) -> QWidget* {
        return bloc ? new ChangeRoleDialog(*bloc, member, roleOptions, host) : nullptr;
    }, Qv2Palette::of(this).sheet());
}

ResponsiveModal* ClinicMembersWindowsPage::openRemoveMemberDialog(const ClinicMember& member)
{
    QPointer<ClinicMembersBloc> bloc(bloc_.get());
    return ResponsiveModal::open(this, [bloc, member](QWidget* host) -> QWidget* {
        return bloc ? new RemoveMemberDialog(*bloc, member, host) : nullptr;
    }, Qv2Palette::of(this).sheet());
}

void ClinicMembersWindowsPage::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // The locale changes the page's texts and the palette its colours; both call for a new pane,
    // not just a repaint.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange) {
        restyleHeader();
        // Rebuilt in the new look.
        showBody(true);
    }
}

} // namespace orv
