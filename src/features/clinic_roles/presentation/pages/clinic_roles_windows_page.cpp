#include "features/clinic_roles/presentation/pages/clinic_roles_windows_page.h"

#include "features/clinic_roles/presentation/state/clinic_roles_bloc.h"
#include "features/clinic_roles/presentation/pages/clinic_roles_windows_page/role_editor.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/centered_notice.h"
#include "core/widgets/discard_widget.h"
#include "core/widgets/shared_controls.h"

#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace orv {

using clinic_roles::RoleEditor;

namespace {

enum BodyKind { kSpinner, kForbidden, kError, kEditor };

int kindOf(const ClinicRolesState& s)
{
    if (std::holds_alternative<ClinicRolesForbidden>(s))
        return kForbidden;
    if (std::holds_alternative<ClinicRolesError>(s))
        return kError;
    if (std::holds_alternative<ClinicRolesLoaded>(s))
        return kEditor;
    return kSpinner;
}

} // namespace

ClinicRolesWindowsPage::ClinicRolesWindowsPage(std::shared_ptr<ClinicRolesBloc> bloc, QWidget* parent)
    : TitledPage(1080, QStringLiteral("roles"), parent), bloc_(std::move(bloc))
{
    setObjectName(QStringLiteral("ClinicRolesWindowsPage"));
    restyleHeader();

    connect(bloc_.get(), &StateHolderBase::stateChanged, this, [this] { onState(); });
    showBody();
    bloc_->add(ClinicRolesLoadRequested{});
}

ClinicRolesWindowsPage::~ClinicRolesWindowsPage() { bloc_->close(); }

RoleEditor* ClinicRolesWindowsPage::editor() const { return qobject_cast<RoleEditor*>(body_); }

void ClinicRolesWindowsPage::restyleHeader()
{
    setTitle(AppLocalizations::of(locale()).clinicRolesTitle());
}

void ClinicRolesWindowsPage::onState()
{
    showBody();
    showMutationError();
}

void ClinicRolesWindowsPage::showBody()
{
    const ClinicRolesState& state = bloc_->state();
    const int kind = kindOf(state);
    if (kind == kEditor && bodyKind_ == kEditor) {
        const auto& loaded = std::get<ClinicRolesLoaded>(state);
        editor()->setDocument(loaded.data, loaded.busy);
        return;
    }
    discardWidget(body_);
    bodyKind_ = kind;
    const auto& l10n = AppLocalizations::of(locale());
    switch (kind) {
    case kForbidden: {
        auto* notice = new CenteredNotice(QStringLiteral("lock"), l10n.clinicRolesForbiddenTitle(),
                                          l10n.clinicRolesForbiddenMessage(), this);
        notice->setObjectName(QStringLiteral("rolesForbidden"));
        body_ = notice;
        break;
    }
    case kError: {
        const Failure& failure = std::get<ClinicRolesError>(state).failure;
        QPointer<ClinicRolesBloc> bloc(bloc_.get());
        auto* error = new Qv2ErrorState(std::nullopt, l10n.clinicRolesLoadError(),
                                        FailureResolver::toMessage(failure, l10n), [bloc] {
            if (bloc)
                bloc->add(ClinicRolesLoadRequested{});
        }, this);
        error->setObjectName(QStringLiteral("rolesError"));
        body_ = error;
        break;
    }
    case kEditor: {
        QPointer<ClinicRolesBloc> bloc(bloc_.get());
        auto* editor = new RoleEditor([bloc](ClinicRolesEvent event) {
            if (bloc)
                bloc->add(std::move(event));
        }, this);
        const auto& loaded = std::get<ClinicRolesLoaded>(state);
        editor->setDocument(loaded.data, loaded.busy);
        body_ = editor;
        break;
    }
    default:
        body_ = spinnerBody(QStringLiteral("rolesSpinner"), this);
        break;
    }
    bodyColumn()->addWidget(body_, 1);
}

void ClinicRolesWindowsPage::showMutationError()
{
    const auto* loaded = std::get_if<ClinicRolesLoaded>(&bloc_->state());
    if (!loaded || !loaded->mutationError)
        return;
    AppSnackbar::error(this, FailureResolver::toMessage(*loaded->mutationError, AppLocalizations::of(locale())));
    bloc_->add(ClinicRolesMutationErrorDismissed{});
}

void ClinicRolesWindowsPage::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange) {
        restyleHeader();
        if (bodyKind_ != kEditor) {
            // Rebuilt in the new look; the editor keeps its draft.
            bodyKind_ = -1;
            showBody();
        }
    }
}

} // namespace orv
