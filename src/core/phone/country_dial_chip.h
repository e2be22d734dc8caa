#pragma once
#include "core/phone/phone_country.h"
#include "core/phone/phone_input_filter.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"

class QLineEdit;

namespace orv {

// The prefix of every phone input: flag, "+code", a drop-down arrow and a
// thin separator; a tap runs the action (callers open the country picker).
class CountryDialChip : public Qv2Hover {
    Q_OBJECT
public:
    CountryDialChip(PhoneCountry country, std::function<void()> onTap, QWidget* parent = nullptr);

    void setCountry(PhoneCountry country);
    const PhoneCountry& country() const { return country_; }
    // The dial code shown, read left to right.
    QString accessibleText() const override { return QChar(0x200E) + country_.displayDial(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PhoneCountry country_;
};

// A phone input as every form has it: read left to right in both languages,
// the dialable keyboard and the phone filter for the country. The owner
// hands the filter later countries and takes the one of a pasted number.
LimitedPhoneInputFilter* preparePhoneInput(QLineEdit* input, const PhoneCountry& country,
                                           LimitedPhoneInputFilter::Spaces spaces = LimitedPhoneInputFilter::Spaces::kept);
// Shows the country on the chip and makes room for it in the input.
void placeDialChip(QLineEdit* input, CountryDialChip* chip, const PhoneCountry& country);

} // namespace orv
