#pragma once
#include <QValidator>

namespace orv {

// ASCII, Arabic-Indic or Persian digit.
bool isAcceptedDigit(QChar c);

// Drops every character that is not a digit before it reaches the field, so
// a paste of "12-34" arrives as "1234".
class DigitsOnlyValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

} // namespace orv
