/*
 * Validates the JSON entered for a date of birth, a medical-history list or a presenting complaint
 * and rebuilds it in a normalised form. The two dates of birth share one validate and so do the
 * two history lists, so those concrete types differ only in the ComponentInfo their constructors
 * pass down. Each validate takes one member from the object, passes an Arabic and an English
 * message to reject on bad input, and returns a new object holding just that member, so extra
 * members are dropped. The steps rely on reject not returning, because later lines use what
 * earlier ones checked.
 */
#include "clinical_data/components/record_components.h"

#include <QRegularExpression>
#include <QSet>

namespace orv::clinical {

namespace {

// Both date-of-birth components get the same property key here, so they describe one property and
// are told apart by id, labels and quality tier.
ComponentInfo dateOfBirth(const char* id, QString en, QString ar, const char* tier)
{
    return ComponentInfo{QString::fromLatin1(id), QStringLiteral("date_of_birth"), std::move(en), std::move(ar),
                         QStringLiteral("check_in"), std::nullopt, QString::fromLatin1(tier), false};
}

// Unlike dateOfBirth, this takes the property key as an argument, because each history list is a
// property of its own.
ComponentInfo history(const char* id, const char* key, QString en, QString ar)
{
    return ComponentInfo{QString::fromLatin1(id), QString::fromLatin1(key), std::move(en), std::move(ar),
                         QStringLiteral("past_medical_history"), std::nullopt, QStringLiteral("reported"), false};
}

// The result points into `value`, so it must not outlive it. A member that is present but JSON
// null still gives a non-null pointer, which is why callers also check the type.
const Json* member(const Json& value, const char* key)
{
    return value.is_object() && value.contains(key) ? &value.at(key) : nullptr;
}

} // namespace

Json DateOfBirthComponent::validate(const Json& value, const QDateTime& now) const
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const Json* raw = member(value, "date");
    // A missing date and one that is not a string both become empty text, which fails the shape
    // test and gets the same message.
    const QString text = raw && raw->is_string() ? toQString(raw->get<std::string>()) : QString();
    if (!shape.match(text).hasMatch())
        reject(QStringLiteral("أدخل تاريخ الميلاد بصيغة سنة-شهر-يوم"),
               QStringLiteral("Date of birth must be a date in YYYY-MM-DD form"));

    // The shape test has fixed the digit positions, so the parts can be cut out by index.
    // "2024-02-30" gives 2024, 2 and 30, which QDate finds invalid, and is refused as a date that
    // does not exist.
    const int year = text.left(4).toInt();
    const QDate date(year, text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    // The day comes from UTC, not from the clinic's clock. At 01:00 on 2 May in a +03:00 zone it
    // is still 1 May here, so a birth date of 2 May counts as future.
    const QDate today = now.toUTC().date();
    // Year 0000 is a real date in the ISO calendar, though QDate has none;
    // it lies far beyond the 130-year bound either way.
    if (year != 0 && !date.isValid())
        reject(QStringLiteral("هذا التاريخ غير موجود"), QStringLiteral("That date does not exist"));
    // An invalid date reaches this point only with year 0000; it is left for the age bound below,
    // which tests the year itself.
    if (date.isValid() && date > today)
        reject(QStringLiteral("تاريخ الميلاد لا يمكن أن يكون في المستقبل"),
               QStringLiteral("Date of birth cannot be in the future"));

    // On 29 February 2028 this asks for 29 February 1898, which does not exist, so the bound moves
    // to 1 March 1898. Without that step there would be no usable date to compare with.
    QDate earliest(today.year() - 130, today.month(), today.day());
    if (!earliest.isValid()) // 29 February of a year without it
        earliest = QDate(today.year() - 130, 3, 1);
    // The bound itself is allowed: on 10 May 2026, 1896-05-10 passes and 1896-05-09 is refused.
    if (year == 0 || date < earliest)
        reject(QStringLiteral("تاريخ الميلاد لا يمكن أن يسبق 130 سنة"),
               QStringLiteral("Date of birth cannot be more than 130 years ago"));

    return Json{{"date", toStd(text)}};
}

DobDocumentedV1::DobDocumentedV1()
    : DateOfBirthComponent(dateOfBirth("dob_documented_v1", QStringLiteral("Date of birth (from a document)"),
                                       QStringLiteral("تاريخ الميلاد (من وثيقة)"), "documented"))
{
}

DobEstimatedV1::DobEstimatedV1()
    : DateOfBirthComponent(dateOfBirth("dob_estimated_v1", QStringLiteral("Age"), QStringLiteral("العمر"),
                                       "estimated"))
{
}

Json MedicalHistoryListComponent::validate(const Json& value, const QDateTime&) const
{
    const QString en = labelEn();
    const QString ar = labelAr();
    const Json* raw = member(value, "items");
    if (!raw || !raw->is_array())
        reject(QStringLiteral("يجب أن تكون ") + ar + QStringLiteral(" قائمة من النصوص"),
               en + QStringLiteral(" must be a list of text entries"));
    // The limit counts entries as sent, before repeats are dropped: 51 entries are refused even if
    // two of them are the same. An empty list passes and yields an empty "items".
    if (raw->size() > std::size_t(kMaxEntries))
        reject(QStringLiteral("لا يمكن أن تتجاوز ") + ar + u' ' + QString::number(kMaxEntries) +
                   QStringLiteral(" مدخلات"),
               en + QStringLiteral(" cannot hold more than ") + QString::number(kMaxEntries) +
                   QStringLiteral(" entries"));

    Json items = Json::array();
    // Holds the lower-case form of each kept entry, for comparison only; `items` keeps the
    // spelling that came first. " Asthma" followed by "asthma " yields just "Asthma".
    QSet<QString> seen;
    for (const auto& entry : *raw) {
        if (!entry.is_string())
            reject(QStringLiteral("كل مدخل في ") + ar + QStringLiteral(" يجب أن يكون نصًا"),
                   QStringLiteral("Each entry in ") + en + QStringLiteral(" must be text"));
        const QString text = toQString(entry.get<std::string>()).trimmed();
        // A blank entry fails the whole list instead of being skipped, unlike a repeat.
        if (text.isEmpty())
            reject(QStringLiteral("لا يمكن أن تحتوي ") + ar + QStringLiteral(" على مدخلات فارغة"),
                   en + QStringLiteral(" cannot contain blank entries"));
        // Measured after trimming, so surrounding spaces do not count, while a character outside
        // the basic plane, such as an emoji, counts as two.
        if (text.size() > kMaxEntryLength)
            reject(QStringLiteral("كل مدخل في ") + ar + QStringLiteral(" يجب ألا يتجاوز ") +
                       QString::number(kMaxEntryLength) + QStringLiteral(" حرفًا"),
                   QStringLiteral("Each entry in ") + en + QStringLiteral(" must be ") +
                       QString::number(kMaxEntryLength) + QStringLiteral(" characters or fewer"));
        const QString folded = text.toLower();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        items.push_back(toStd(text));
    }
    return Json{{"items", std::move(items)}};
}

AllergiesV1::AllergiesV1()
    : MedicalHistoryListComponent(
          history("allergies_v1", "allergies", QStringLiteral("Allergies"), QStringLiteral("الحساسية")))
{
}

ChronicDiseasesV1::ChronicDiseasesV1()
    : MedicalHistoryListComponent(history("chronic_diseases_v1", "chronic_diseases",
                                          QStringLiteral("Chronic diseases"), QStringLiteral("الأمراض المزمنة")))
{
}

PresentingComplaintV1::PresentingComplaintV1()
    : ComponentDefinition(ComponentInfo{QStringLiteral("presenting_complaint_v1"),
                                        QStringLiteral("presenting_complaint"), QStringLiteral("Presenting complaint"),
                                        QStringLiteral("الشكوى الحالية"), QStringLiteral("presenting_complaint"),
                                        std::nullopt, QStringLiteral("reported"), true})
{
}

Json PresentingComplaintV1::validate(const Json& value, const QDateTime&) const
{
    const Json* raw = member(value, "text");
    // Missing, non-string and whitespace-only text all end up empty here and share one message.
    // Only the ends are trimmed; line breaks inside the complaint stay.
    const QString text = raw && raw->is_string() ? toQString(raw->get<std::string>()).trimmed() : QString();
    if (text.isEmpty())
        reject(QStringLiteral("اكتب الشكوى قبل الحفظ"), QStringLiteral("Presenting complaint text is required"));
    return Json{{"text", toStd(text)}};
}

} // namespace orv::clinical
