#pragma once
#include "core/phone/phone_country.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

namespace orv {

class AppLocalizations;
class CountryDialChip;
class LimitedPhoneInputFilter;

// The phone of an add-lab or add-doctor form: the country chip in front of
// the input, the input's filter (a number of another country switches to it)
// and the checks. A tap on the chip, or a country picked, while the form
// submits is ignored.
class ReferralPhoneEntry final : public QObject {
    Q_OBJECT
public:
    // `submitting` tells whether the form submits; `changed` runs after the
    // country changed. The form is the picker's context and the owner.
    ReferralPhoneEntry(std::function<bool()> submitting, std::function<void()> changed, QWidget* form);

    // Made without a parent: the field it prefixes takes it.
    CountryDialChip* chip() const { return chip_; }
    void attach(QLineEdit* input);
    const PhoneCountry& country() const { return country_; }
    void setCountry(PhoneCountry country);

    // The typed phone's message: `missing` when empty, the country's own when
    // it is not a valid number there, none when it is.
    std::optional<QString> check(const QString& typed, const QString& missing, const AppLocalizations& l10n) const;
    // The number in international form, or none when it cannot be built.
    std::optional<QString> international(const QString& typed) const;
    QString invalidMessage(const AppLocalizations& l10n) const;
    // The example of the country, or the home country's hint.
    QString hint(const QString& homeHint) const;

private:
    QCoro::Task<> pick();

    std::function<bool()> submitting_;
    std::function<void()> changed_;
    QWidget* form_;
    PhoneCountry country_ = kDefaultPhoneCountry();
    CountryDialChip* chip_;
    LimitedPhoneInputFilter* filter_ = nullptr;
};

} // namespace orv
