#include "core/phone/phone_input_filter.h"

#include "core/phone/phone_numbers.h"
#include "core/util/iraqi_phone.h"

#include <optional>
#include <utility>

namespace orv {

namespace {

bool isArabicIndic(char16_t u) { return u >= 0x0660 && u <= 0x0669; }
bool isPersian(char16_t u) { return u >= 0x06F0 && u <= 0x06F9; }

bool isPhoneDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || isArabicIndic(u) || isPersian(u);
}

// ASCII digits written in the digit set of `sample`.
QString inDigitSetOf(const QString& ascii, QChar sample)
{
    const char16_t u = sample.unicode();
    const char16_t zero = isArabicIndic(u) ? 0x0660 : isPersian(u) ? 0x06F0 : u'0';
    QString out;
    out.reserve(ascii.size());
    for (const QChar c : ascii)
        out += c >= u'0' && c <= u'9' ? QChar(char16_t(zero + (c.unicode() - u'0'))) : c;
    return out;
}

// The most digits of an international number.
constexpr int kMaxE164Digits = 15;

// A "+" comes before the first digit, or before nothing yet.
bool startsInternational(const QString& text)
{
    for (const QChar c : text) {
        if (c == u'+')
            return true;
        if (isPhoneDigit(c))
            return false;
    }
    return false;
}

// A text whose first digit has a "+" before it (brackets, dashes and spaces
// around it do not matter) and whose digits make a whole number of some
// country: that country and the number's national form, in the digits the
// text was written in.
std::optional<std::pair<PhoneCountry, QString>> internationalNumber(const QString& text)
{
    if (!startsInternational(text))
        return std::nullopt;
    QString plusAndDigits(QLatin1Char('+'));
    QChar firstDigit;
    for (const QChar c : text) {
        if (!isPhoneDigit(c))
            continue;
        if (firstDigit.isNull())
            firstDigit = c;
        plusAndDigits += c;
    }
    if (firstDigit.isNull())
        return std::nullopt;
    auto split = splitPossiblePhoneE164(plusAndDigits);
    if (!split)
        return std::nullopt;
    split->second = inDigitSetOf(split->second, firstDigit);
    return split;
}

} // namespace

int phoneInputMaxLength(const PhoneCountry& country) { return country.regionCode == u"IQ" ? 11 : 15; }

LimitedPhoneInputFilter::LimitedPhoneInputFilter(PhoneCountry country, Spaces spaces, QObject* parent)
    : QValidator(parent), country_(std::move(country)), spaces_(spaces)
{
}

int LimitedPhoneInputFilter::limit() const { return phoneInputMaxLength(country_); }

QValidator::State LimitedPhoneInputFilter::validate(QString& input, int& pos) const
{
    PhoneCountry country = country_;
    if (auto found = internationalNumber(input)) {
        const bool other = !(found->first == country_);
        if (!other || onOtherCountry_) {
            input = found->second;
            pos = int(input.size());
            if (other) {
                country = found->first;
                onOtherCountry_(country);
            }
        }
    }

    // An international number still being typed keeps its "+" and may have
    // as many digits as any number; it becomes national once it is whole.
    const bool international = startsInternational(input);
    const int limit = international ? kMaxE164Digits : phoneInputMaxLength(country);
    // Signs, brackets and dashes go; digits count up to the limit, and a run
    // of white space between them becomes one group space.
    const bool keepSpaces = spaces_ == Spaces::kept;
    QString kept;
    int keptBeforeCursor = 0;
    int digits = 0;
    for (int i = 0; i < input.size(); ++i) {
        const QChar c = input[i];
        if (isPhoneDigit(c) && digits < limit) {
            kept += c;
            ++digits;
        } else if (c == u'+' && international && kept.isEmpty()) {
            kept += c;
        } else if (keepSpaces && c.isSpace() && digits > 0 && digits < limit && !kept.endsWith(kPhoneGroupSpace)) {
            kept += QChar(kPhoneGroupSpace);
        } else {
            continue;
        }
        if (i < pos)
            keptBeforeCursor = int(kept.size());
    }
    input = kept;
    pos = keptBeforeCursor;
    return Acceptable;
}

} // namespace orv
