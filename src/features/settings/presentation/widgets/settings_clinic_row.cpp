/*
 * A settings row that shows the current clinic's name and the user's role in it, with an action to
 * switch clinic. A subscription to the preferences revision and a locale change both lead to
 * read(), which fetches the values again and replaces all three texts.
 */
#include "features/settings/presentation/widgets/settings_clinic_row.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/clinic_role_labels.h"
#include "core/services/clinic_preferences_service.h"

#include <QEvent>

namespace orv {

SettingsClinicRow::SettingsClinicRow(std::shared_ptr<ClinicPreferencesService> prefs,
                                     std::function<void()> onSwitchClinic, QWidget* parent)
    : SettingsRow({.icon = QStringLiteral("building-2"),
                   .title = QStringLiteral("…"),
                   .titleMaxLines = 2,
                   .actionLabel = QString(),
                   .onTap = std::move(onSwitchClinic)},
                  parent),
      prefs_(std::move(prefs))
{
    setObjectName(QStringLiteral("settingsClinicRow"));
    // The current value first, then every change.
    sub_ = prefs_->revision().valueStream().listen([this](int) { read(); });
}

void SettingsClinicRow::read()
{
    ++reads_;
    const ClinicDisplay d = prefs_->getClinicDisplay();
    // A missing name and one made of spaces both end up empty and show the ellipsis.
    const QString name = d.name.value_or(QString()).trimmed();
    setTitle(name.isEmpty() ? QStringLiteral("…") : name);
    const QString role = clinicRoleDisplayName(locale(), d.roleNameAr, d.roleNameEn.value_or(QString()));
    // An empty role passes no subtitle at all instead of an empty string.
    setSubtitle(role.isEmpty() ? std::nullopt : std::optional(role));
    setActionLabel(AppLocalizations::of(locale()).settingsSwitchClinic());
}

void SettingsClinicRow::changeEvent(QEvent* e)
{
    SettingsRow::changeEvent(e);
    // Role and action label depend on the locale, and a language change need not alter the
    // revision.
    if (e->type() == QEvent::LocaleChange)
        read();
}

} // namespace orv
