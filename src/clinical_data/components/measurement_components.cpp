/*
 * Checks numeric examination readings and defines the concrete ones. A constructor hands its
 * labels and a rule (key, bounds, number kind, wording) to the base, and the shared validate does
 * the rest from that rule. Validation takes the number under the rule's key, tests its kind and
 * range, and returns a new object with that key alone, or throws through reject. Reading state is
 * left to the base class, except for height, which ages.
 */
#include "clinical_data/components/measurement_components.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace orv::clinical {

namespace {

// A bound without a fraction is written whole ("500"), else shortest ("0.2").
QString bound(double b)
{
    // A whole bound goes through qint64, so bounds must stay within its range.
    if (std::floor(b) == b)
        return QString::number(qint64(b));
    return QString::number(b, 'g', QLocale::FloatingPointShortest);
}

// The spaces at both ends are needed, as label, phrase and bound are joined without separators.
const QString kNumberEn = QStringLiteral(" must be a number between ");
const QString kWholeEn = QStringLiteral(" must be a whole number between ");
const QString kNumberAr = QStringLiteral(" يجب أن يكون رقمًا بين ");
const QString kIntegerAr = QStringLiteral(" يجب أن يكون رقمًا صحيحًا بين ");

// The final true makes the component visit-scoped, so the default checkState reads the open visit.
ComponentInfo examination(const char* id, const char* key, QString en, QString ar, std::optional<QString> group)
{
    return ComponentInfo{QString::fromLatin1(id), QString::fromLatin1(key), std::move(en), std::move(ar),
                         QStringLiteral("examination"), std::move(group), QStringLiteral("measured"), true};
}

} // namespace

// A missing key, a wrong type and a number out of range all end in the same range message. The
// time plays no part.
Json MeasurementComponent::validate(const Json& value, const QDateTime&) const
{
    // For weight, {"kg": 72.5} yields a pointer to 72.5; a bare 72.5 or an object without "kg"
    // yields null.
    const Json* raw = value.is_object() && value.contains(rule_.key) ? &value.at(rule_.key) : nullptr;
    std::optional<Json> result;
    // The test is on the stored type, not the value: a heart rate of 72 passes, while 72.0 is a
    // floating-point number and is refused.
    if (raw && rule_.wholeNumber && raw->is_number_integer()) {
        // An unsigned number above the qint64 maximum would turn negative when converted. It is
        // clamped to that maximum instead, which the range check then refuses.
        const bool fits = !raw->is_number_unsigned() ||
                          raw->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max());
        const qint64 n = fits ? raw->get<qint64>() : std::numeric_limits<qint64>::max();
        // Both bounds are inclusive: an oxygen saturation of 50 or 100 passes, 49 or 101 does not.
        if (double(n) >= rule_.min && double(n) <= rule_.max)
            result = Json(n);
    } else if (raw && !rule_.wholeNumber && raw->is_number()) {
        // Integers are welcome here too, and come out as floating point: a weight of 70 is stored
        // as 70.0.
        const double n = raw->get<double>();
        if (!std::isnan(n) && n >= rule_.min && n <= rule_.max)
            result = Json(n);
    }
    // Weight, for example, gives "Weight must be a number between 0.2 and 500 kg".
    if (!result) {
        const QString low = bound(rule_.min);
        const QString high = bound(rule_.max);
        reject(labelAr() + rule_.rangeAr + low + QStringLiteral(" و") + high + u' ' + rule_.unitAr,
               labelEn() + rule_.rangeEn + low + QStringLiteral(" and ") + high + u' ' + rule_.unitEn);
    }
    // Built afresh, so other keys in the input are not carried along.
    Json out = Json::object();
    out[rule_.key] = *result;
    return out;
}

WeightV1::WeightV1()
    : AnthropometryComponent(examination("weight_v1", "weight", QStringLiteral("Weight"), QStringLiteral("الوزن"),
                                         QStringLiteral("anthropometry")),
                             {"kg", 0.2, 500, false, kNumberEn, kNumberAr, QStringLiteral("kg"), QStringLiteral("كغم")})
{
}

HeightV1::HeightV1()
    : AnthropometryComponent(examination("height_v1", "height", QStringLiteral("Height"), QStringLiteral("الطول"),
                                         QStringLiteral("anthropometry")),
                             {"cm", 20, 275, false, kNumberEn, kNumberAr, QStringLiteral("cm"), QStringLiteral("سم")})
{
}

// Needed because examination() marks height visit-scoped, and the default would look in the visit.
// A height taken 731 days ago is missing here even though the patient record still holds it.
ComponentState HeightV1::checkState(const std::optional<VisitSnapshot>&, const QDateTime& now,
                                    const std::optional<PatientSnapshot>& patient) const
{
    return resolveFreshnessScoped(patient, now);
}

SystolicBpV1::SystolicBpV1()
    : BloodPressureComponent(examination("systolic_bp_v1", "systolic_bp", QStringLiteral("Systolic BP"),
                                         QStringLiteral("الضغط الانقباضي"), QStringLiteral("blood_pressure")),
                             {"mmhg", 50, 260, true, kWholeEn, kNumberAr, QStringLiteral("mmHg"),
                              QStringLiteral("ملم زئبق")})
{
}

DiastolicBpV1::DiastolicBpV1()
    : BloodPressureComponent(examination("diastolic_bp_v1", "diastolic_bp", QStringLiteral("Diastolic BP"),
                                         QStringLiteral("الضغط الانبساطي"), QStringLiteral("blood_pressure")),
                             {"mmhg", 30, 150, true, kWholeEn, kNumberAr, QStringLiteral("mmHg"),
                              QStringLiteral("ملم زئبق")})
{
}

// No group is given, unlike the anthropometry and blood pressure readings.
HeartRateV1::HeartRateV1()
    : IntegerVitalSignComponent(examination("heart_rate_v1", "heart_rate", QStringLiteral("Heart Rate"),
                                            QStringLiteral("معدل النبض"), std::nullopt),
                                {"bpm", 20, 300, true, kWholeEn, kIntegerAr, QStringLiteral("bpm"),
                                 QStringLiteral("نبضة/دقيقة")})
{
}

RespiratoryRateV1::RespiratoryRateV1()
    : IntegerVitalSignComponent(examination("respiratory_rate_v1", "respiratory_rate",
                                            QStringLiteral("Respiratory Rate"), QStringLiteral("معدل التنفس"),
                                            std::nullopt),
                                {"breaths_per_min", 4, 80, true, kWholeEn, kIntegerAr, QStringLiteral("breaths/min"),
                                 QStringLiteral("نفس/دقيقة")})
{
}

OxygenSaturationV1::OxygenSaturationV1()
    : IntegerVitalSignComponent(examination("oxygen_saturation_v1", "oxygen_saturation",
                                            QStringLiteral("Oxygen Saturation"), QStringLiteral("تشبع الأكسجين"),
                                            std::nullopt),
                                {"percent", 50, 100, true, kWholeEn, kIntegerAr, QStringLiteral("%"),
                                 QStringLiteral("٪")})
{
}

// A decimal rule: 36.6 and 37 both pass, and 45.1 is refused.
TemperatureV1::TemperatureV1()
    : DecimalVitalSignComponent(examination("temperature_v1", "temperature", QStringLiteral("Temperature"),
                                            QStringLiteral("درجة الحرارة"), std::nullopt),
                                {"celsius", 30, 45, false, kNumberEn, kNumberAr, QStringLiteral("°C"),
                                 QStringLiteral("°م")})
{
}

} // namespace orv::clinical
