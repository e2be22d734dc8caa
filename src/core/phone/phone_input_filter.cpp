#include "core/phone/phone_input_filter.h"

#include <algorithm>

namespace orv {

namespace {

bool isKept(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= 0x0660 && u <= 0x0669) || (u >= 0x06F0 && u <= 0x06F9) || c.isSpace();
}

} // namespace

QValidator::State PhoneInputFilter::validate(QString& input, int& pos) const
{
    QString kept;
    int keptBeforeCursor = 0;
    for (int i = 0; i < input.size(); ++i) {
        if (isKept(input[i])) {
            kept.append(input[i]);
            if (i < pos)
                ++keptBeforeCursor;
        }
    }
    input = kept;
    pos = keptBeforeCursor;
    return Acceptable;
}

int phoneInputMaxLength(const PhoneCountry& country) { return country.regionCode == u"IQ" ? 11 : 15; }

QValidator::State LimitedPhoneInputFilter::validate(QString& input, int& pos) const
{
    PhoneInputFilter().validate(input, pos);
    if (input.size() > limit_) {
        input.truncate(limit_);
        pos = std::min<int>(pos, limit_);
    }
    return Acceptable;
}

} // namespace orv
