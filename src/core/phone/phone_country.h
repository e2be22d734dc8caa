#pragma once
#include <QString>

#include <vector>

namespace orv {

// A selectable phone country: the metadata's region, its English name and
// its calling code. Countries are the same when their regions are.
struct PhoneCountry {
    QString regionCode;  // "IQ"
    QString name;        // "Iraq"
    QString callingCode; // "964", without "+"

    QString displayDial() const { return QLatin1Char('+') + callingCode; }

    friend bool operator==(const PhoneCountry& a, const PhoneCountry& b) { return a.regionCode == b.regionCode; }
};

// Every region of the phone metadata, sorted by lower-cased name; built once.
const std::vector<PhoneCountry>& kPhoneCountries();
// Iraq, the country every phone input starts with.
const PhoneCountry& kDefaultPhoneCountry();
// The entry of a region code (any letter case), if the table has it.
const PhoneCountry* findPhoneCountry(const QString& regionCode);

// The picker's search: Iraq first when it matches, then every other match in
// table order. A query matches a name, "+code", code or region (any case).
std::vector<PhoneCountry> filterPhoneCountries(const QString& query);

} // namespace orv
