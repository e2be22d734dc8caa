/*
 * Keeps the country chip, the input filter and the number checks of a phone field on one current
 * country. A country picked from the chip or recognised by the filter goes through setCountry(),
 * which stores it, updates both and then tells the form.
 */
#include "features/referral_kit/presentation/entry/referral_kit_phone.h"

#include "core/phone/country_dial_chip.h"
#include "core/phone/country_picker_sheet.h"
#include "core/phone/phone_input_filter.h"
#include "core/phone/phone_numbers.h"

#include <QPointer>
#include <QWidget>

namespace orv {

ReferralPhoneEntry::ReferralPhoneEntry(std::function<bool()> submitting, std::function<void()> changed,
                                       QWidget* form)
    : QObject(form), submitting_(std::move(submitting)), changed_(std::move(changed)), form_(form)
{
    chip_ = new CountryDialChip(country_, [this] {
        if (!submitting_())
            pick();
    });
}

void ReferralPhoneEntry::attach(QLineEdit* input)
{
    filter_ = preparePhoneInput(input, country_);
    filter_->setOnOtherCountry([this](const PhoneCountry& country) { setCountry(country); });
}

void ReferralPhoneEntry::setCountry(PhoneCountry country)
{
    country_ = std::move(country);
    chip_->setCountry(country_);
    // There is no filter until attach(), which hands it the country current by then, so a country
    // set earlier is not lost.
    if (filter_)
        filter_->setCountry(country_);
    changed_();
}

QCoro::Task<> ReferralPhoneEntry::pick()
{
    QPointer<ReferralPhoneEntry> self(this);
    const auto chosen = co_await showCountryPickerSheet(form_, country_);
    // The form may have begun to submit or been deleted while the sheet was open, so both are
    // checked again; self comes first because submitting_ is a member.
    if (!self || !chosen || self->submitting_())
        co_return;
    self->setCountry(*chosen);
}

std::optional<QString> ReferralPhoneEntry::check(const QString& typed, const QString& missing,
                                                 const AppLocalizations& l10n) const
{
    if (typed.trimmed().isEmpty())
        return missing;
    if (!isValidPhoneNumber(typed, country_))
        return phoneInvalidMessage(l10n, country_);
    return std::nullopt;
}

std::optional<QString> ReferralPhoneEntry::international(const QString& typed) const
{
    return buildPhoneE164(typed, country_);
}

QString ReferralPhoneEntry::invalidMessage(const AppLocalizations& l10n) const
{
    return phoneInvalidMessage(l10n, country_);
}

QString ReferralPhoneEntry::hint(const QString& homeHint) const
{
    // A country without an example also falls back to the home hint.
    return country_ == kDefaultPhoneCountry() ? homeHint : phoneCountryExample(country_).value_or(homeHint);
}

} // namespace orv
