#pragma once
#include <QLocale>
#include <QString>

namespace orv {

// The label of a clinic role key ("doctor", "medical_assistant",
// "secretary", in any letter case) in the locale's catalogue; any other key
// with "_" read as spaces and its first letter upper-cased.
QString clinicRoleLabel(const QLocale& locale, const QString& roleKey);

// Which of a role's two server-given names to show: the Arabic one in an
// Arabic interface, whatever it holds; otherwise the English one unless it is
// empty.
QString clinicRoleDisplayName(const QLocale& locale, const QString& nameAr, const QString& nameEn);

} // namespace orv
