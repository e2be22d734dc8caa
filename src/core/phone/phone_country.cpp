/*
 * Builds the list of phone countries from libphonenumber's regions and searches it. buildTable
 * joins each region with an English name from kRegionNames and with its calling code; the result
 * is made on first use and then stays unchanged, so findPhoneCountry can hand out pointers into
 * it. The default country is a separate object, which lets callers have it without loading the
 * metadata, and filterPhoneCountries puts it ahead of the table's rows. Equality by region is what
 * ties that object to its row in the table.
 */
#include "core/phone/phone_country.h"

#include <phonenumbers/phonenumberutil.h>

#include <QHash>

#include <algorithm>
#include <set>
#include <string>

namespace orv {

namespace {

// Holds pointers to string literals, so the whole list can be constexpr and needs no set-up at
// program start.
struct RegionName {
    // Upper case, as the metadata writes it: nameOf compares letter for letter.
    const char* region;
    // UTF-8 text; it is also what the table is sorted by and what a search looks through.
    const char* name;
};

// English names, shown in both interface languages.
constexpr RegionName kRegionNames[] = {
    {"AC", "Ascension Island"},
    {"AD", "Andorra"},
    {"AE", "United Arab Emirates"},
    {"AF", "Afghanistan"},
    {"AG", "Antigua and Barbuda"},
    {"AI", "Anguilla"},
    {"AL", "Albania"},
    {"AM", "Armenia"},
    {"AO", "Angola"},
    {"AR", "Argentina"},
    {"AS", "American Samoa"},
    {"AT", "Austria"},
    {"AU", "Australia"},
    {"AW", "Aruba"},
    {"AX", "Aland Islands"},
    {"AZ", "Azerbaijan"},
    {"BA", "Bosnia and Herzegovina"},
    {"BB", "Barbados"},
    {"BD", "Bangladesh"},
    {"BE", "Belgium"},
    {"BF", "Burkina Faso"},
    {"BG", "Bulgaria"},
    {"BH", "Bahrain"},
    {"BI", "Burundi"},
    {"BJ", "Benin"},
    {"BL", "Saint Barthelemy"},
    {"BM", "Bermuda"},
    {"BN", "Brunei"},
    {"BO", "Bolivia"},
    {"BQ", "Caribbean Netherlands"},
    {"BR", "Brazil"},
    {"BS", "Bahamas"},
    {"BT", "Bhutan"},
    {"BW", "Botswana"},
    {"BY", "Belarus"},
    {"BZ", "Belize"},
    {"CA", "Canada"},
    {"CC", "Cocos (Keeling) Islands"},
    {"CD", "DR Congo"},
    {"CF", "Central African Republic"},
    {"CG", "Congo"},
    {"CH", "Switzerland"},
    {"CI", "Cote d'Ivoire"},
    {"CK", "Cook Islands"},
    {"CL", "Chile"},
    {"CM", "Cameroon"},
    {"CN", "China"},
    {"CO", "Colombia"},
    {"CR", "Costa Rica"},
    {"CU", "Cuba"},
    {"CV", "Cape Verde"},
    {"CW", "Curacao"},
    {"CX", "Christmas Island"},
    {"CY", "Cyprus"},
    {"CZ", "Czechia"},
    {"DE", "Germany"},
    {"DJ", "Djibouti"},
    {"DK", "Denmark"},
    {"DM", "Dominica"},
    {"DO", "Dominican Republic"},
    {"DZ", "Algeria"},
    {"EC", "Ecuador"},
    {"EE", "Estonia"},
    {"EG", "Egypt"},
    {"EH", "Western Sahara"},
    {"ER", "Eritrea"},
    {"ES", "Spain"},
    {"ET", "Ethiopia"},
    {"FI", "Finland"},
    {"FJ", "Fiji"},
    {"FK", "Falkland Islands"},
    {"FM", "Micronesia"},
    {"FO", "Faroe Islands"},
    {"FR", "France"},
    {"GA", "Gabon"},
    {"GB", "United Kingdom"},
    {"GD", "Grenada"},
    {"GE", "Georgia"},
    {"GF", "French Guiana"},
    {"GG", "Guernsey"},
    {"GH", "Ghana"},
    {"GI", "Gibraltar"},
    {"GL", "Greenland"},
    {"GM", "Gambia"},
    {"GN", "Guinea"},
    {"GP", "Guadeloupe"},
    {"GQ", "Equatorial Guinea"},
    {"GR", "Greece"},
    {"GT", "Guatemala"},
    {"GU", "Guam"},
    {"GW", "Guinea-Bissau"},
    {"GY", "Guyana"},
    {"HK", "Hong Kong"},
    {"HN", "Honduras"},
    {"HR", "Croatia"},
    {"HT", "Haiti"},
    {"HU", "Hungary"},
    {"ID", "Indonesia"},
    {"IE", "Ireland"},
    {"IL", "Israel"},
    {"IM", "Isle of Man"},
    {"IN", "India"},
    {"IO", "British Indian Ocean Territory"},
    {"IQ", "Iraq"},
    {"IR", "Iran"},
    {"IS", "Iceland"},
    {"IT", "Italy"},
    {"JE", "Jersey"},
    {"JM", "Jamaica"},
    {"JO", "Jordan"},
    {"JP", "Japan"},
    {"KE", "Kenya"},
    {"KG", "Kyrgyzstan"},
    {"KH", "Cambodia"},
    {"KI", "Kiribati"},
    {"KM", "Comoros"},
    {"KN", "Saint Kitts and Nevis"},
    {"KP", "North Korea"},
    {"KR", "South Korea"},
    {"KW", "Kuwait"},
    {"KY", "Cayman Islands"},
    {"KZ", "Kazakhstan"},
    {"LA", "Laos"},
    {"LB", "Lebanon"},
    {"LC", "Saint Lucia"},
    {"LI", "Liechtenstein"},
    {"LK", "Sri Lanka"},
    {"LR", "Liberia"},
    {"LS", "Lesotho"},
    {"LT", "Lithuania"},
    {"LU", "Luxembourg"},
    {"LV", "Latvia"},
    {"LY", "Libya"},
    {"MA", "Morocco"},
    {"MC", "Monaco"},
    {"MD", "Moldova"},
    {"ME", "Montenegro"},
    {"MF", "Saint Martin"},
    {"MG", "Madagascar"},
    {"MH", "Marshall Islands"},
    {"MK", "North Macedonia"},
    {"ML", "Mali"},
    {"MM", "Myanmar"},
    {"MN", "Mongolia"},
    {"MO", "Macao"},
    {"MP", "Northern Mariana Islands"},
    {"MQ", "Martinique"},
    {"MR", "Mauritania"},
    {"MS", "Montserrat"},
    {"MT", "Malta"},
    {"MU", "Mauritius"},
    {"MV", "Maldives"},
    {"MW", "Malawi"},
    {"MX", "Mexico"},
    {"MY", "Malaysia"},
    {"MZ", "Mozambique"},
    {"NA", "Namibia"},
    {"NC", "New Caledonia"},
    {"NE", "Niger"},
    {"NF", "Norfolk Island"},
    {"NG", "Nigeria"},
    {"NI", "Nicaragua"},
    {"NL", "Netherlands"},
    {"NO", "Norway"},
    {"NP", "Nepal"},
    {"NR", "Nauru"},
    {"NU", "Niue"},
    {"NZ", "New Zealand"},
    {"OM", "Oman"},
    {"PA", "Panama"},
    {"PE", "Peru"},
    {"PF", "French Polynesia"},
    {"PG", "Papua New Guinea"},
    {"PH", "Philippines"},
    {"PK", "Pakistan"},
    {"PL", "Poland"},
    {"PM", "Saint Pierre and Miquelon"},
    {"PR", "Puerto Rico"},
    {"PS", "Palestine"},
    {"PT", "Portugal"},
    {"PW", "Palau"},
    {"PY", "Paraguay"},
    {"QA", "Qatar"},
    {"RE", "Reunion"},
    {"RO", "Romania"},
    {"RS", "Serbia"},
    {"RU", "Russia"},
    {"RW", "Rwanda"},
    {"SA", "Saudi Arabia"},
    {"SB", "Solomon Islands"},
    {"SC", "Seychelles"},
    {"SD", "Sudan"},
    {"SE", "Sweden"},
    {"SG", "Singapore"},
    {"SH", "Saint Helena"},
    {"SI", "Slovenia"},
    {"SJ", "Svalbard and Jan Mayen"},
    {"SK", "Slovakia"},
    {"SL", "Sierra Leone"},
    {"SM", "San Marino"},
    {"SN", "Senegal"},
    {"SO", "Somalia"},
    {"SR", "Suriname"},
    {"SS", "South Sudan"},
    {"ST", "Sao Tome and Principe"},
    {"SV", "El Salvador"},
    {"SX", "Sint Maarten"},
    {"SY", "Syria"},
    {"SZ", "Eswatini"},
    {"TA", "Tristan da Cunha"},
    {"TC", "Turks and Caicos Islands"},
    {"TD", "Chad"},
    {"TG", "Togo"},
    {"TH", "Thailand"},
    {"TJ", "Tajikistan"},
    {"TK", "Tokelau"},
    {"TL", "Timor-Leste"},
    {"TM", "Turkmenistan"},
    {"TN", "Tunisia"},
    {"TO", "Tonga"},
    {"TR", "Turkey"},
    {"TT", "Trinidad and Tobago"},
    {"TV", "Tuvalu"},
    {"TW", "Taiwan"},
    {"TZ", "Tanzania"},
    {"UA", "Ukraine"},
    {"UG", "Uganda"},
    {"US", "United States"},
    {"UY", "Uruguay"},
    {"UZ", "Uzbekistan"},
    {"VA", "Vatican City"},
    {"VC", "Saint Vincent and the Grenadines"},
    {"VE", "Venezuela"},
    {"VG", "British Virgin Islands"},
    {"VI", "US Virgin Islands"},
    {"VN", "Vietnam"},
    {"VU", "Vanuatu"},
    {"WF", "Wallis and Futuna"},
    {"WS", "Samoa"},
    {"XK", "Kosovo"},
    {"YE", "Yemen"},
    {"YT", "Mayotte"},
    {"ZA", "South Africa"},
    {"ZM", "Zambia"},
    {"ZW", "Zimbabwe"},
};

// The hash is filled at the first call and reused afterwards. A region that is not in kRegionNames
// gets its own code as its name, so a region new to the metadata still shows up in the picker with
// some text.
QString nameOf(const QString& region)
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> h;
        for (const RegionName& n : kRegionNames)
            h.insert(QLatin1String(n.region), QString::fromUtf8(n.name));
        return h;
    }();
    return names.value(region, region);
}

// Makes one row for each supported region, for example {"IQ", "Iraq", "964"}. Calling codes are
// not unique: the United States and Canada both have "1", so a row can be identified by its region
// only.
std::vector<PhoneCountry> buildTable()
{
    using i18n::phonenumbers::PhoneNumberUtil;
    const PhoneNumberUtil* util = PhoneNumberUtil::GetInstance();
    // The set yields the regions in code order without duplicates, and the stable sort below keeps
    // that order for equal names.
    std::set<std::string> regions;
    util->GetSupportedRegions(&regions);

    std::vector<PhoneCountry> table;
    table.reserve(regions.size());
    for (const std::string& r : regions) {
        const QString region = QString::fromStdString(r);
        table.push_back({region, nameOf(region), QString::number(util->GetCountryCodeForRegion(r))});
    }
    // Lower-cased, code unit by code unit (QString's own order).
    std::stable_sort(table.begin(), table.end(), [](const PhoneCountry& a, const PhoneCountry& b) {
        // Without lower-casing, capitals would sort before small letters and "DR Congo" would come
        // ahead of "Denmark"; compared as "dr congo" and "denmark" they fall the other way round.
        return a.name.toLower() < b.name.toLower();
    });
    return table;
}

// The query must already be trimmed and lower-cased, because only the country's side is lowered
// here. An empty query matches every country. Text is found anywhere in a field: "64" finds both
// New Zealand (64) and Iraq (964), while "+64" is tied to the start of the code and leaves Iraq
// out.
bool matches(const PhoneCountry& c, const QString& query)
{
    return query.isEmpty() || c.name.toLower().contains(query) || c.displayDial().contains(query)
        || c.callingCode.contains(query) || c.regionCode.toLower().contains(query);
}

} // namespace

// The first call pays for loading the metadata and sorting; C++ makes that initialisation run once
// even if threads race for it. The vector is const and lives until the program ends, so references
// and pointers into it stay valid.
const std::vector<PhoneCountry>& kPhoneCountries()
{
    static const std::vector<PhoneCountry> table = buildTable();
    return table;
}

const PhoneCountry* findPhoneCountry(const QString& regionCode)
{
    // Table codes are upper case, so "iq" is raised to "IQ" before the comparison.
    const QString wanted = regionCode.toUpper();
    const auto& table = kPhoneCountries();
    auto it = std::find_if(table.begin(), table.end(), [&](const PhoneCountry& c) { return c.regionCode == wanted; });
    // A pointer into the shared table, which the caller must not delete; null for an unknown or
    // empty code.
    return it == table.end() ? nullptr : &*it;
}

// nameOf reads the built-in list only, so this stays clear of the metadata. The calling code is
// written by hand and has to agree with the table's row: since equality compares regions alone, a
// difference would go unnoticed there.
const PhoneCountry& kDefaultPhoneCountry()
{
    // Its row of the table, written out: every phone input starts with it,
    // and the table waits for the metadata, which loads slowly, until a
    // number is checked or the country list opened.
    static const PhoneCountry iraq{QStringLiteral("IQ"), nameOf(QStringLiteral("IQ")), QStringLiteral("964")};
    return iraq;
}

std::vector<PhoneCountry> filterPhoneCountries(const QString& query)
{
    // A query of nothing but spaces becomes empty here and so lists every country.
    const QString q = query.trimmed().toLower();
    const PhoneCountry& iraq = kDefaultPhoneCountry();
    std::vector<PhoneCountry> result;
    if (matches(iraq, q))
        result.push_back(iraq);
    for (const PhoneCountry& c : kPhoneCountries()) {
        // Iraq was dealt with above, so its table row is skipped to keep it from appearing twice.
        // For "ira" the result is Iraq, then Iran, then United Arab Emirates, although Iran sorts
        // before Iraq in the table.
        if (c != iraq && matches(c, q))
            result.push_back(c);
    }
    return result;
}

} // namespace orv
