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

// Characters a phone field takes, spaces included: 11 for Iraq, 15 for any
// other country.
int phoneInputMaxLength(const PhoneCountry& country);

} // namespace orv
