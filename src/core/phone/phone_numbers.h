#pragma once
#include "core/phone/phone_country.h"

#include <QString>

#include <optional>
#include <utility>

namespace orv {

class AppLocalizations;

// The typed national (or international) text as E.164, e.g. "+9647701234567";
// none when the text is blank or the parser rejects it.
std::optional<QString> buildPhoneE164(const QString& text, const PhoneCountry& country);

// The phone library's validity verdict for the text read as a number of the
// country; false when blank or unparsable.
bool isValidPhoneNumber(const QString& text, const PhoneCountry& country);

// A stored "+..." number as its country and national text (Iraq keeps the
// leading "0" of its written form); none for anything else.
std::optional<std::pair<PhoneCountry, QString>> splitPhoneE164(const QString& stored);
// The same for a "+..." text in any digit set, but only when its length is
// possible for its country (a paste that is a whole number, not a part).
std::optional<std::pair<PhoneCountry, QString>> splitPossiblePhoneE164(const QString& text);

// The metadata's example mobile number, formatted nationally; none when the
// metadata has none.
std::optional<QString> phoneCountryExample(const PhoneCountry& country);

// What a phone field says under a rejected number.
QString phoneInvalidMessage(const AppLocalizations& l10n, const PhoneCountry& country);

} // namespace orv
