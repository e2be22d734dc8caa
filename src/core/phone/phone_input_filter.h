#pragma once
#include "core/phone/phone_country.h"

#include <QValidator>

namespace orv {

// What a phone field lets through as typed or pasted: Latin, Arabic-Indic
// and Persian digits and white space (the hint's grouping); anything else is
// dropped before it reaches the field.
class PhoneInputFilter final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// A phone field's filter with a length limit: the allowed characters first,
// then cut at the limit (a length limit on the field would cut before the
// filter and lose digits of a pasted number).
class LimitedPhoneInputFilter final : public QValidator {
public:
    explicit LimitedPhoneInputFilter(int limit, QObject* parent = nullptr) : QValidator(parent), limit_(limit) {}
    void setLimit(int limit) { limit_ = limit; }
    int limit() const { return limit_; }
    State validate(QString& input, int& pos) const override;

private:
    int limit_;
};

// Characters a phone field takes, spaces included: 11 for Iraq, 15 for any
// other country.
int phoneInputMaxLength(const PhoneCountry& country);

} // namespace orv
