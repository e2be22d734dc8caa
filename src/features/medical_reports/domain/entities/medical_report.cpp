/*
 * Maps report status and language between the service's text and the enums; the match is
 * case-sensitive, so "Signed" reads as unsigned and "AR" as English.
 */
#include "features/medical_reports/domain/entities/medical_report.h"

namespace orv {

ReportStatus reportStatusFromApi(const QString& text)
{
    return text == u"signed" ? ReportStatus::signed_ : ReportStatus::unsigned_;
}

ReportLanguage reportLanguageFromApi(const QString& text)
{
    return text == u"ar" ? ReportLanguage::ar : ReportLanguage::en;
}

QString reportLanguageName(ReportLanguage language)
{
    return language == ReportLanguage::ar ? QStringLiteral("ar") : QStringLiteral("en");
}

} // namespace orv
