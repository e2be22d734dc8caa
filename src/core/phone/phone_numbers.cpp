/*
 * Converts between phone text and libphonenumber's parsed numbers. Typed text is normalized and
 * parsed with the chosen country as the region for numbers without a "+"; text that must be
 * international is parsed under "ZZ", the library's unknown region, so its own calling code
 * decides. Text that does not parse ends as an empty optional or false.
 */
#include "core/phone/phone_numbers.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <string>

namespace orv {

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

const PhoneNumberUtil& util() { return *PhoneNumberUtil::GetInstance(); }

// Trimmed, with ASCII digits; empty means nothing was typed.
std::string normalized(const QString& text) { return latinizeDigits(text.trimmed()).toStdString(); }

std::optional<PhoneNumber> parse(const std::string& text, const std::string& region)
{
    if (text.empty())
        return std::nullopt;
    PhoneNumber number;
    if (util().Parse(text, region, &number) != PhoneNumberUtil::NO_PARSING_ERROR)
        return std::nullopt;
    return number;
}

bool isIraq(const PhoneCountry& c) { return c.regionCode == QLatin1String("IQ"); }

} // namespace

// Needs a number that parses, not a valid one; isValidPhoneNumber makes that stricter check. "0770
// 123 4567" for Iraq becomes "+9647701234567".
std::optional<QString> buildPhoneE164(const QString& text, const PhoneCountry& country)
{
    auto number = parse(normalized(text), country.regionCode.toStdString());
    if (!number)
        return std::nullopt;
    std::string out;
    util().Format(*number, PhoneNumberUtil::E164, &out);
    return QString::fromStdString(out);
}

bool isValidPhoneNumber(const QString& text, const PhoneCountry& country)
{
    auto number = parse(normalized(text), country.regionCode.toStdString());
    return number && util().IsValidNumber(*number);
}

std::optional<std::pair<PhoneCountry, QString>> splitPhoneE164(const QString& stored)
{
    const QString trimmed = stored.trimmed();
    if (!trimmed.startsWith(QLatin1Char('+')))
        return std::nullopt;
    auto number = parse(trimmed.toStdString(), "ZZ");
    if (!number)
        return std::nullopt;
    std::string region;
    util().GetRegionCodeForNumber(*number, &region);
    // When no region fits the number, the library answers "ZZ", which the table does not have, so
    // the lookup gives null.
    const PhoneCountry* country = findPhoneCountry(QString::fromStdString(region));
    if (!country)
        return std::nullopt;
    std::string national;
    util().GetNationalSignificantNumber(*number, &national);
    QString text = QString::fromStdString(national);
    // The national number has no trunk prefix: "+9647701234567" yields 7701234567, and the added 0
    // makes the 11 digits an Iraqi field takes.
    if (isIraq(*country))
        text.prepend(QLatin1Char('0'));
    return std::pair{*country, text};
}

std::optional<std::pair<PhoneCountry, QString>> splitPossiblePhoneE164(const QString& text)
{
    const QString latin = latinizeDigits(text.trimmed());
    if (!latin.startsWith(QLatin1Char('+')))
        return std::nullopt;
    auto number = parse(latin.toStdString(), "ZZ");
    // Possible is a test of length, so a number still being typed is turned down until it is long
    // enough.
    if (!number || !util().IsPossibleNumber(*number))
        return std::nullopt;
    return splitPhoneE164(latin);
}

std::optional<QString> phoneCountryExample(const PhoneCountry& country)
{
    PhoneNumber example;
    if (!util().GetExampleNumberForType(country.regionCode.toStdString(), PhoneNumberUtil::MOBILE, &example))
        return std::nullopt;
    std::string out;
    util().Format(example, PhoneNumberUtil::NATIONAL, &out);
    if (out.empty())
        util().GetNationalSignificantNumber(example, &out);
    return QString::fromStdString(out);
}

QString phoneInvalidMessage(const AppLocalizations& l10n, const PhoneCountry& country)
{
    return isIraq(country) ? l10n.phoneInvalidIraq() : l10n.phoneInvalid();
}

} // namespace orv
