/*
 * Converts phone numbers between the typed, stored, displayed and link forms by plain text rules;
 * no function checks that the number is a real one.
 */
#include "core/util/iraqi_phone.h"

#include "core/l10n/digit_localization.h"

namespace orv {

QString iraqiPhoneToE164(const QString& text)
{
    QString compact;
    compact.reserve(text.size());
    // Spaces go first, so one in front cannot hide the leading "0": " 0770 123" gives
    // "+964770123".
    for (QChar c : text)
        if (!c.isSpace())
            compact += c;
    QString ascii = latinizeDigits(compact);
    if (ascii.startsWith(u'0'))
        return QStringLiteral("+964") + ascii.mid(1);
    return ascii;
}

QString iraqiPhoneToLocal(const QString& text)
{
    if (text.startsWith(QStringLiteral("+964")))
        return u'0' + text.mid(4);
    return text;
}

QString whatsAppDigits(const QString& phone)
{
    QString digits;
    for (QChar c : latinizeDigits(phone))
        if (c >= u'0' && c <= u'9')
            digits += c;
    // "00" must go before the single "0" is tested: "00964770" becomes "964770", while the other
    // order would give "9640964770".
    if (digits.startsWith(QStringLiteral("00")))
        digits.remove(0, 2);
    if (digits.startsWith(u'0'))
        digits.replace(0, 1, QStringLiteral("964"));
    return digits;
}

QString phoneGroupsInOrder(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // A no-break space counts as white space too, so a second pass changes nothing.
        if (!c.isSpace())
            out += c;
        else if (!out.endsWith(kPhoneGroupSpace))
            out += QChar(kPhoneGroupSpace);
    }
    return out;
}

QString LocalizedPhoneDisplay::toLocalizedPhone(const QString& text, const QLocale& locale)
{
    return StringLocalization::toLocalized(iraqiPhoneToLocal(text), locale);
}

} // namespace orv
