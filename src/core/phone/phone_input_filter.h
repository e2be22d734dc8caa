#pragma once
#include "core/phone/phone_country.h"

#include <QValidator>

#include <functional>

namespace orv {

// What a phone field lets through, typed or pasted: Latin, Arabic-Indic and
// Persian digits, and where the field takes them, spaces (the hint's
// grouping). Everything else is removed first, then the digits are cut at
// the country's count, so a pasted "0770-123-4567" keeps all its digits.
// Spaces are kept as kPhoneGroupSpace, one between two groups.
// An international number ("+964 770 123 4567"), pasted or typed, keeps its
// "+" until it is whole and then becomes the national form of its country;
// one of another country also moves the field there.
class LimitedPhoneInputFilter final : public QValidator {
public:
    enum class Spaces { kept, dropped };

    explicit LimitedPhoneInputFilter(PhoneCountry country, Spaces spaces = Spaces::kept, QObject* parent = nullptr);

    void setCountry(PhoneCountry country) { country_ = std::move(country); }
    const PhoneCountry& country() const { return country_; }
    // Digits the field takes for its country.
    int limit() const;
    // Runs when a pasted international number belongs to another country:
    // the form shows that country (and hands it back through setCountry).
    // Without it such a number is read as digits of the current country.
    void setOnOtherCountry(std::function<void(const PhoneCountry&)> action) { onOtherCountry_ = std::move(action); }

    State validate(QString& input, int& pos) const override;

private:
    PhoneCountry country_;
    Spaces spaces_;
    std::function<void(const PhoneCountry&)> onOtherCountry_;
};

// Digits a phone field takes: 11 for Iraq, 15 for any other country.
int phoneInputMaxLength(const PhoneCountry& country);

} // namespace orv
