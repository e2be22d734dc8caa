#pragma once
#include <QString>

#include <array>

namespace orv {

// Dosage forms in the order choice lists show them; the wire value of each is
// its member name. A new line starts as tablet. `unknown` is a value the
// service sent that this client does not know; it is never offered.
enum class DrugForm { tablet, capsule, syrup, inhaler, injection, cream, ointment, gel, lotion, unknown };

// Dosing frequencies in the order choice lists show them. A new line starts
// as onceDaily.
enum class DrugFrequency {
    onceDaily,
    twiceDaily,
    thriceDaily,
    fourTimesDaily,
    every8Hours,
    every12Hours,
    afterMeals,
    weekly,
    asNeeded,
    unknown,
};

inline constexpr std::array kDrugForms{DrugForm::tablet,    DrugForm::capsule, DrugForm::syrup,
                                       DrugForm::inhaler,   DrugForm::injection, DrugForm::cream,
                                       DrugForm::ointment,  DrugForm::gel,     DrugForm::lotion};

inline constexpr std::array kDrugFrequencies{
    DrugFrequency::onceDaily,   DrugFrequency::twiceDaily,   DrugFrequency::thriceDaily,
    DrugFrequency::fourTimesDaily, DrugFrequency::every8Hours, DrugFrequency::every12Hours,
    DrugFrequency::afterMeals,  DrugFrequency::weekly,       DrugFrequency::asNeeded};

// A form or frequency as a stored line holds it: a known member, or
// `unknown` carrying the text as it came (a later "every_6_hours", a
// mis-cased "Capsule", an empty one). The text is shown and printed as it is
// (an empty one as not stated on screen, and not at all on paper) and sent
// back unchanged, so an edit elsewhere never rewrites the stored dosing.
template <typename Member>
struct DrugCoded {
    Member member{};
    // The service's text; empty unless the member is `unknown`.
    QString unknownText;

    DrugCoded() = default;
    DrugCoded(Member m) : member(m) {}
    static DrugCoded unknown(QString text)
    {
        DrugCoded c(Member::unknown);
        c.unknownText = std::move(text);
        return c;
    }
    bool isKnown() const { return member != Member::unknown; }

    friend bool operator==(const DrugCoded&, const DrugCoded&) = default;
};
using DrugFormValue = DrugCoded<DrugForm>;
using DrugFrequencyValue = DrugCoded<DrugFrequency>;

// The wire text; an unknown value's own text.
QString drugFormWireValue(const DrugFormValue& form);
QString drugFrequencyWireValue(const DrugFrequencyValue& frequency);

// Exact, case-sensitive. Any text no member has, "" included, is unknown and
// keeps that text: an empty form or frequency is not stated, never tablet or
// once daily.
DrugFormValue drugFormFromApi(const QString& text);
DrugFrequencyValue drugFrequencyFromApi(const QString& text);

} // namespace orv
