/*
 * Produces the text shown for a clinic role, either from its key through the catalogue or by
 * choosing between two given names.
 */
#include "core/l10n/clinic_role_labels.h"

#include "core/l10n/app_localizations.h"

namespace orv {

QString clinicRoleLabel(const QLocale& locale, const QString& roleKey)
{
    const AppLocalizations& l10n = AppLocalizations::of(locale);
    const QString key = roleKey.toLower();
    if (key == u"doctor")
        return l10n.clinicRoleDoctor();
    if (key == u"medical_assistant")
        return l10n.clinicRoleMedicalAssistant();
    if (key == u"secretary")
        return l10n.clinicRoleSecretary();
    // Indexing the first character below needs a non-empty text.
    if (roleKey.isEmpty())
        return roleKey;
    // Starts from the key as given, not the lower-cased copy, so "LAB_tech" becomes "LAB tech".
    QString label = roleKey;
    label.replace(QLatin1Char('_'), QLatin1Char(' '));
    label[0] = label[0].toUpper();
    return label;
}

QString clinicRoleDisplayName(const QLocale& locale, const QString& nameAr, const QString& nameEn)
{
    if (locale.language() == QLocale::Arabic)
        return nameAr;
    return nameEn.isEmpty() ? nameAr : nameEn;
}

} // namespace orv
