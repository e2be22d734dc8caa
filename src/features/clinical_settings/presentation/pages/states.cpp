/*
 * Builds the forbidden and the empty notice from the common CenteredNotice widget, with texts in
 * the parent's language; parent must not be null, since its locale is read first.
 */
#include "features/clinical_settings/presentation/pages/states.h"

#include "core/l10n/app_localizations.h"
#include "core/widgets/centered_notice.h"

namespace orv::clinical_settings {

QWidget* forbiddenNotice(QWidget* parent)
{
    const auto& l10n = AppLocalizations::of(parent->locale());
    auto* n = new CenteredNotice(QStringLiteral("lock"), l10n.clinicalSettingsForbiddenTitle(),
                                 l10n.clinicalSettingsForbiddenMessage(), parent);
    // The fixed name lets the notice be found among the children whatever the language of its
    // texts.
    n->setObjectName(QStringLiteral("clinicalSettingsForbidden"));
    return n;
}

QWidget* emptyNotice(QWidget* parent)
{
    const auto& l10n = AppLocalizations::of(parent->locale());
    auto* n = new CenteredNotice(QStringLiteral("sliders-horizontal"), l10n.clinicalSettingsEmptyTitle(),
                                 l10n.clinicalSettingsEmptyMessage(), parent);
    n->setObjectName(QStringLiteral("clinicalSettingsEmpty"));
    return n;
}

} // namespace orv::clinical_settings
