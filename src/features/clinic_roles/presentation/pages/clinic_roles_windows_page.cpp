/*
 * Shows the roles page by mapping the state holder's current state to one body: a notice, an
 * error, the editor or a spinner. A state change runs onState(), which first brings the body up to
 * date and then reports a failed write in a snackbar. User actions travel the other way, as events
 * the editor or the retry button adds to the holder.
 */
#include "features/clinic_roles/presentation/pages/clinic_roles_windows_page.h"

#include "features/clinic_roles/presentation/state/clinic_roles_bloc.h"
#include "features/clinic_roles/presentation/pages/clinic_roles_windows_page/role_editor.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/centered_notice.h"
#include "core/widgets/page_body.h"
#include "core/widgets/shared_controls.h"

#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace orv {

using clinic_roles::RoleEditor;

ClinicRolesWindowsPage::ClinicRolesWindowsPage(std::shared_ptr<ClinicRolesBloc> bloc, QWidget* parent)
    : TitledPage(1080, QStringLiteral("roles"), parent), bloc_(std::move(bloc)), body_(new PageBody(this))
{
    setObjectName(QStringLiteral("ClinicRolesWindowsPage"));
    restyleHeader();
    body_->setSpinnerName(QStringLiteral("rolesSpinner"));
    bodyColumn()->addWidget(body_, 1);
    connect(body_, &PageBody::retryRequested, this, [this] { bloc_->add(ClinicRolesLoadRequested{}); });

    // Connected before the load is requested below, so a state change caused by that request is
    // not missed. showBody() in between draws the state the holder is already in.
    connect(bloc_.get(), &StateHolderBase::stateChanged, this, [this] { onState(); });
    showBody();
    bloc_->add(ClinicRolesLoadRequested{});
}

ClinicRolesWindowsPage::~ClinicRolesWindowsPage() { bloc_->close(); }

QWidget* ClinicRolesWindowsPage::body() const { return body_->current(); }

// Null while the current body is anything but the editor, since the cast then fails.
RoleEditor* ClinicRolesWindowsPage::editor() const { return qobject_cast<RoleEditor*>(body_->current()); }

void ClinicRolesWindowsPage::restyleHeader()
{
    setTitle(AppLocalizations::of(locale()).clinicRolesTitle());
}

void ClinicRolesWindowsPage::onState()
{
    // The body goes first, so the editor already has the unlocked document when the error appears
    // over it.
    showBody();
    showMutationError();
}

void ClinicRolesWindowsPage::showBody()
{
    const ClinicRolesState& state = bloc_->state();
    const auto& l10n = AppLocalizations::of(locale());
    if (std::holds_alternative<ClinicRolesForbidden>(state)) {
        auto* notice = new CenteredNotice(QStringLiteral("lock"), l10n.clinicRolesForbiddenTitle(),
                                          l10n.clinicRolesForbiddenMessage(), this);
        notice->setObjectName(QStringLiteral("rolesForbidden"));
        body_->showRefused(notice);
    } else if (const auto* failed = std::get_if<ClinicRolesError>(&state)) {
        body_->showError(l10n.clinicRolesLoadError(), FailureResolver::toMessage(failed->failure, l10n))
            ->setObjectName(QStringLiteral("rolesError"));
    } else if (const auto* loaded = std::get_if<ClinicRolesLoaded>(&state)) {
        // An editor that was built earlier is used again, because it holds the user's draft and
        // selection; a new one would start from the first role.
        auto* editor = qobject_cast<RoleEditor*>(body_->loaded());
        if (!editor) {
            // The editor gets a guarded pointer and not a share of the holder, so an event sent
            // after the holder is gone is dropped.
            QPointer<ClinicRolesBloc> bloc(bloc_.get());
            editor = new RoleEditor([bloc](ClinicRolesEvent event) {
                if (bloc)
                    bloc->add(std::move(event));
            }, this);
        }
        editor->setDocument(loaded->data, loaded->busy);
        body_->showLoaded(editor);
    } else {
        body_->showLoading();
    }
}

void ClinicRolesWindowsPage::showMutationError()
{
    const auto* loaded = std::get_if<ClinicRolesLoaded>(&bloc_->state());
    if (!loaded || !loaded->mutationError)
        return;
    AppSnackbar::error(this, FailureResolver::toMessage(*loaded->mutationError, AppLocalizations::of(locale())));
    // Any later state change comes through here too and would show the same error again for as
    // long as the state carries it.
    bloc_->add(ClinicRolesMutationErrorDismissed{});
}

void ClinicRolesWindowsPage::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange) {
        restyleHeader();
        // Rebuilt in the new look; the editor keeps its draft.
        if (body_->state() != PageBody::State::loaded)
            showBody();
    }
}

} // namespace orv
