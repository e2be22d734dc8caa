#pragma once
#include <QLocale>
#include <QString>

namespace orv {

// The service keeps Iraqi numbers in international form ("+964…"); screens
// show and accept the national form with a leading "0".

// White space removed, digits made ASCII, a leading "0" becomes "+964".
QString iraqiPhoneToE164(const QString& text);
// A leading "+964" becomes "0"; nothing else changes.
QString iraqiPhoneToLocal(const QString& text);
// The digits a WhatsApp link takes: only digits, a leading "00" dropped, a
// leading "0" replaced by "964".
QString whatsAppDigits(const QString& phone);

// The space phone fields and labels keep between groups: a no-break space.
// Around an ordinary space the bidirectional rules show groups of
// Arabic-Indic digits in reverse order in a left-to-right line; around this
// one the whole number stays one run, read in the order typed.
inline constexpr char16_t kPhoneGroupSpace = u'\u00A0';
// Each run of white space as one kPhoneGroupSpace.
QString phoneGroupsInOrder(const QString& text);

namespace LocalizedPhoneDisplay {
// The national form with the digits of the language.
QString toLocalizedPhone(const QString& text, const QLocale& locale);
} // namespace LocalizedPhoneDisplay

} // namespace orv
