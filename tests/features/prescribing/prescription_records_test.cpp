/*
 * Checks how prescription JSON becomes entities, how those entities judge their own status, and
 * how line items go back out as requests, drug lists and labels. The decoding tests start from one
 * well-formed document, change it, and pass it through the same two-step decode, so a result can
 * be traced to the change made. The wire and label tests run tables of pairs in both directions or
 * both languages. A shared theme is that form and frequency text outside the known vocabulary is
 * carried along unchanged instead of being replaced by a known member. The tests share no mutable
 * state, and their order does not matter.
 */
#include "features/prescribing/data/mappers/prescription_mappers.h"
#include "features/prescribing/data/models/prescription_model.h"
#include "features/prescribing/presentation/state/drug_labels.h"

#include "core/l10n/app_localizations.h"
#include "support/scoped_time_zone.h"


#include <gtest/gtest.h>

#include <functional>

using namespace orv;

namespace {

// Returns a new object on each call, so a test may damage its copy freely. The form and frequency
// are known wire values, so a case that swaps them is the only source of unknown ones.
Json validLine()
{
    return Json::parse(R"({"id": 7, "drug": 31, "drug_name": "Amoxil", "drug_name_override": null,
        "dose": "1 capsule", "dosage_form": "capsule", "frequency": "three_times_daily",
        "duration": "7 days", "notes": "After food"})");
}

// The single line sits at index 0. Error paths such as "line_items[0].id" depend on that, and an
// element pushed by a case lands at index 1.
Json validPrescription()
{
    Json p = Json::parse(R"({"id": 12, "visit": 40, "created_by": 5, "signed_at": null, "revoked_at": null,
        "created_at": "2026-03-01T10:00:00Z", "token": null, "expires_at": null})");
    p["line_items"] = Json::array({validLine()});
    return p;
}

// Parses into the model first and then maps to the entity. A JsonFormatError from either step
// reaches the caller, which lets the malformed cases inspect its path.
Prescription decode(const Json& json)
{
    return PrescriptionModelMapper::toEntity(PrescriptionModel::fromJson(JsonView(json)));
}

TEST(PrescriptionDecode, MalformedAnswersFailAsAWhole)
{
    // One way to break a valid document: spoil edits it in place, and path is the exact location
    // the thrown error has to report.
    struct Case {
        const char* what;
        std::function<void(Json&)> spoil;
        const char* path;
    };
    // Number type counts as well as value: 12.0 and 7.0 are refused as ids although they equal
    // whole numbers. When an element itself has the wrong type the path stops at the index, as in
    // "line_items[1]"; a bad field inside an element adds the key, as in "line_items[0].dose".
    const Case cases[] = {
        {"id as text", [](Json& p) { p["id"] = "12"; }, "id"},
        {"id as 12.0", [](Json& p) { p["id"] = 12.0; }, "id"},
        {"visit missing", [](Json& p) { p.erase("visit"); }, "visit"},
        {"created_by missing", [](Json& p) { p.erase("created_by"); }, "created_by"},
        {"created_by as text", [](Json& p) { p["created_by"] = "5"; }, "created_by"},
        {"created_at missing", [](Json& p) { p.erase("created_at"); }, "created_at"},
        {"created_at null", [](Json& p) { p["created_at"] = nullptr; }, "created_at"},
        {"created_at not a time", [](Json& p) { p["created_at"] = "yesterday"; }, "created_at"},
        {"signed_at as number", [](Json& p) { p["signed_at"] = 17; }, "signed_at"},
        {"line_items as object", [](Json& p) { p["line_items"] = Json::object(); }, "line_items"},
        {"line not an object", [](Json& p) { p["line_items"].push_back("aspirin"); }, "line_items[1]"},
        {"line without id", [](Json& p) { p["line_items"][0].erase("id"); }, "line_items[0].id"},
        {"line id as 7.0", [](Json& p) { p["line_items"][0]["id"] = 7.0; }, "line_items[0].id"},
        {"drug as text", [](Json& p) { p["line_items"][0]["drug"] = "31"; }, "line_items[0].drug"},
        {"dose as number", [](Json& p) { p["line_items"][0]["dose"] = 1; }, "line_items[0].dose"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so the damage of one never hides or causes the error of the
        // next.
        Json json = validPrescription();
        c.spoil(json);
        try {
            decode(json);
            // Reached only if nothing was thrown. The failure is non-fatal, so the remaining cases
            // still run.
            ADD_FAILURE() << c.what << ": decoded";
        } catch (const JsonFormatError& e) {
            EXPECT_EQ(e.path(), QString::fromLatin1(c.path)) << c.what;
        }
    }
    // A root that is not an object has no key to blame, so only the exception type is checked.
    EXPECT_THROW(decode(Json::array()), JsonFormatError);
}

TEST(PrescriptionDecode, OptionalKeysDefaultOnlyWhenMissingOrNull)
{
    Json json = validPrescription();
    // The first line mixes explicit nulls with left-out keys (no override, duration or notes), so
    // one comparison covers both kinds of absence. The second leaves out more and gives empty text
    // for form and frequency, which is a stated value and not a missing key.
    json["line_items"] = Json::array({Json{{"id", 1}, {"drug", nullptr}, {"drug_name", nullptr}, {"dose", nullptr},
                                           {"dosage_form", "Capsule"}, {"frequency", "THREE_TIMES_DAILY"}},
                                      Json{{"id", 2}, {"drug_name_override", "Zinc drops"}, {"dosage_form", ""},
                                           {"frequency", ""}}});
    const Prescription p = decode(json);
    EXPECT_EQ(p.id, 12);
    EXPECT_EQ(p.visitId, 40);
    // Fatal on mismatch, because the checks below index both items.
    ASSERT_EQ(p.lineItems.size(), 2);
    // A mis-cased form or frequency is no known value: it keeps its text.
    const PrescriptionLineItem expectedFirst{1,
                                             std::nullopt,
                                             std::nullopt,
                                             QString(),
                                             DrugFormValue::unknown(QStringLiteral("Capsule")),
                                             DrugFrequencyValue::unknown(QStringLiteral("THREE_TIMES_DAILY")),
                                             QString(),
                                             QString(),
                                             QString()};
    // Comparing the whole item also pins which absent values become nullopt and which become empty
    // text.
    EXPECT_EQ(p.lineItems[0], expectedFirst);
    EXPECT_EQ(p.lineItems[1].drugNameOverride, QStringLiteral("Zinc drops"));
    // An empty one is not stated: neither tablet nor once daily.
    EXPECT_EQ(p.lineItems[1].form, DrugFormValue::unknown(QString()));
    EXPECT_EQ(p.lineItems[1].frequency, DrugFrequencyValue::unknown(QString()));

    // Both a null list and a missing one give no lines, whereas an object in that place fails the
    // whole decode in the malformed cases.
    for (const bool present : {true, false}) {
        Json noLines = validPrescription();
        if (present)
            noLines["line_items"] = nullptr;
        else
            noLines.erase("line_items");
        EXPECT_TRUE(decode(noLines).lineItems.isEmpty());
    }
}

TEST(PrescriptionDecode, ServiceTimesInEveryZoneForm)
{
    // Baghdad is three hours ahead of UTC, so reading a zone-less 10:00 as local time would give
    // 07:00 UTC and fail. On a machine already set to UTC that mistake would go unseen. The object
    // has to live as long as the decoding below.
    const test::ScopedTimeZone baghdad("Asia/Baghdad");
    const QDateTime tenUtc(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
    // The offset is subtracted to reach UTC: 13:00 at +03:00 is 10:00, and 07:30 at -02:30 is also
    // 10:00. Offsets are accepted with or without the colon, and fractions of a second are kept.
    const struct {
        const char* text;
        QDateTime expected;
    } cases[] = {
        {"2026-03-01T10:00:00Z", tenUtc},
        {"2026-03-01T13:00:00+03:00", tenUtc},
        {"2026-03-01T13:00:00+0300", tenUtc},
        {"2026-03-01T07:30:00-0230", tenUtc},
        {"2026-03-01T10:00:00.250Z", tenUtc.addMSecs(250)},
        // Zone-less: the service's UTC, not the machine's local time.
        {"2026-03-01T10:00:00", tenUtc},
    };
    for (const auto& c : cases) {
        Json json = validPrescription();
        json["created_at"] = c.text;
        json["signed_at"] = c.text;
        const Prescription p = decode(json);
        // Compares instants in milliseconds, so the 250 ms case counts and the zone in which the
        // result is held does not.
        EXPECT_EQ(p.createdAt.toMSecsSinceEpoch(), c.expected.toMSecsSinceEpoch()) << c.text;
        EXPECT_EQ(p.signedAt, p.createdAt) << c.text;
    }
    // The optional times are tolerant: unreadable is absent.
    Json json = validPrescription();
    // Text that is no time is dropped here, but a number in the same key is a format error in the
    // malformed cases. For created_at even unreadable text is an error.
    json["signed_at"] = "not yet";
    json["expires_at"] = "2026-13-45T99:00:00Z";
    const Prescription p = decode(json);
    EXPECT_EQ(p.signedAt, std::nullopt);
    EXPECT_EQ(p.expiresAt, std::nullopt);
    // The unreadable signed_at has become absent, so the prescription counts as unsigned.
    EXPECT_EQ(p.status(), PrescriptionStatus::Draft);
}

TEST(PrescriptionGates, StatusExpiryAndShareAroundTheLinkEnd)
{
    const QDateTime expires(QDate(2026, 4, 1), QTime(12, 0), Qt::UTC);
    const QDateTime signedAt = expires.addDays(-30);
    const auto justBefore = expires.addMSecs(-1);
    const auto justAfter = expires.addMSecs(1);
    // Yields a new signed, unrevoked prescription with a token and an expiry. Each case then
    // removes or changes just what it is about.
    const auto signedOne = [&] {
        Prescription p;
        p.createdAt = signedAt;
        p.signedAt = signedAt;
        p.token = QStringLiteral("tok_A-b");
        p.expiresAt = expires;
        return p;
    };
    // The end itself is already expired: one millisecond earlier the link can be shared, at the
    // exact time it cannot. Without an expiry nothing expires, yet sharing is still refused, as it
    // is without a token. The revoked case has an expiry in the past and still reports expired as
    // false, so isExpired does not depend on the dates alone.
    const struct {
        const char* what;
        std::function<void(Prescription&)> shape;
        QDateTime now;
        PrescriptionStatus status;
        bool expired;
        bool shareable;
    } cases[] = {
        {"signed, before the end", [](Prescription&) {}, justBefore, PrescriptionStatus::Signed, false, true},
        {"signed, at the end", [](Prescription&) {}, expires, PrescriptionStatus::Signed, true, false},
        {"signed, after the end", [](Prescription&) {}, justAfter, PrescriptionStatus::Signed, true, false},
        {"no token", [](Prescription& p) { p.token.reset(); }, justBefore, PrescriptionStatus::Signed, false, false},
        {"no expiry", [](Prescription& p) { p.expiresAt.reset(); }, justAfter, PrescriptionStatus::Signed, false,
         false},
        {"signed and revoked", [&](Prescription& p) { p.revokedAt = justBefore; }, justAfter,
         PrescriptionStatus::Revoked, false, false},
        {"draft", [](Prescription& p) { p = Prescription{.createdAt = p.createdAt}; }, justAfter,
         PrescriptionStatus::Draft, false, false},
    };
    for (const auto& c : cases) {
        Prescription p = signedOne();
        c.shape(p);
        EXPECT_EQ(p.status(), c.status) << c.what;
        EXPECT_EQ(p.isExpired(c.now), c.expired) << c.what;
        EXPECT_EQ(p.isShareable(c.now), c.shareable) << c.what;
    }
}

TEST(PrescriptionWire, EveryVocabularyMemberRoundTripsThroughItsWireValue)
{
    // Rows follow the order of kDrugFrequencies, since the loop pairs them by index. A new or
    // moved member needs the same change here.
    const std::pair<DrugFrequency, const char*> frequencies[] = {
        {DrugFrequency::onceDaily, "once_daily"},         {DrugFrequency::twiceDaily, "twice_daily"},
        {DrugFrequency::thriceDaily, "three_times_daily"}, {DrugFrequency::fourTimesDaily, "four_times_daily"},
        {DrugFrequency::every8Hours, "every_8_hours"},    {DrugFrequency::every12Hours, "every_12_hours"},
        {DrugFrequency::afterMeals, "after_meals"},       {DrugFrequency::weekly, "weekly"},
        {DrugFrequency::asNeeded, "as_needed"},
    };
    // Stops the test before the loop could index past the shorter of the two tables.
    ASSERT_EQ(std::size(frequencies), kDrugFrequencies.size());
    for (std::size_t i = 0; i < kDrugFrequencies.size(); ++i) {
        EXPECT_EQ(kDrugFrequencies[i], frequencies[i].first);
        EXPECT_EQ(drugFrequencyWireValue(frequencies[i].first), QLatin1String(frequencies[i].second));
        EXPECT_EQ(drugFrequencyFromApi(QLatin1String(frequencies[i].second)), frequencies[i].first);
    }
    // Listed in the order of kDrugForms; position i is the wire text of member i.
    const char* forms[] = {"tablet", "capsule", "syrup", "inhaler", "injection", "cream", "ointment", "gel", "lotion"};
    for (std::size_t i = 0; i < kDrugForms.size(); ++i) {
        EXPECT_EQ(drugFormWireValue(kDrugForms[i]), QLatin1String(forms[i]));
        EXPECT_EQ(drugFormFromApi(QLatin1String(forms[i])), kDrugForms[i]);
    }
    // Empty is not stated: never tablet or once daily.
    EXPECT_EQ(drugFormFromApi(QString()), DrugFormValue::unknown(QString()));
    EXPECT_EQ(drugFrequencyFromApi(QString()), DrugFrequencyValue::unknown(QString()));
}

TEST(PrescriptionWire, AnUnknownFormOrFrequencyKeepsItsTextBothWays)
{
    const auto& en = AppLocalizations::of(u"en");
    // Never rewritten as tablet / once daily: shown, printed and sent back as it came.
    const auto& ar = AppLocalizations::of(u"ar");
    // Matching is exact: a capital letter or a leading space is enough to make a value unknown.
    // The text, space included, must then come back unchanged.
    for (const char* text : {"Capsule", " capsule", "pill", ""}) {
        const DrugFormValue form = drugFormFromApi(QLatin1String(text));
        EXPECT_EQ(form.member, DrugForm::unknown) << text;
        EXPECT_FALSE(form.isKnown()) << text;
        EXPECT_EQ(drugFormWireValue(form), QLatin1String(text));
        // Unknown text is its own label. Only empty text gets the localized "not stated" wording.
        EXPECT_EQ(drugFormLabel(form, en), *text ? QLatin1String(text) : QLatin1String("Form not stated"));
    }
    EXPECT_EQ(drugFormLabel(drugFormFromApi(QString()), ar), QStringLiteral("الشكل غير محدد"));
    for (const char* text : {"THREE_TIMES_DAILY", "three_times_daily ", "every_6_hours", ""}) {
        const DrugFrequencyValue frequency = drugFrequencyFromApi(QLatin1String(text));
        EXPECT_EQ(frequency.member, DrugFrequency::unknown) << text;
        EXPECT_EQ(drugFrequencyWireValue(frequency), QLatin1String(text));
        EXPECT_EQ(drugFreqLabel(frequency, en), *text ? QLatin1String(text) : QLatin1String("Frequency not stated"));
    }
    EXPECT_EQ(drugFreqLabel(drugFrequencyFromApi(QString()), ar), QStringLiteral("التكرار غير محدد"));

    // A stored line read and sent again carries the same texts, empty ones included.
    for (const auto& [form, frequency] : {std::pair{"Capsule", "every_6_hours"}, std::pair{"", ""}}) {
        // Follows the text through a full cycle of decoding, building the request and building the
        // drug list, so a loss at any stage shows.
        Json line = validLine();
        line["dosage_form"] = form;
        line["frequency"] = frequency;
        Json answer = validPrescription();
        answer["line_items"] = Json::array({line});
        const Prescription rx = decode(answer);
        ASSERT_EQ(rx.lineItems.size(), 1);
        const Json sent = PrescriptionLineItemRequest::toRequestJson(rx.lineItems[0]);
        EXPECT_EQ(sent["dosage_form"], form);
        EXPECT_EQ(sent["frequency"], frequency);
        const QList<PrescriptionDrug> drugs = prescriptionDrugsOf(rx.lineItems);
        EXPECT_EQ(drugs[0].form, DrugFormValue::unknown(QString::fromLatin1(form)));
        EXPECT_EQ(drugs[0].frequency, DrugFrequencyValue::unknown(QString::fromLatin1(frequency)));
    }
}

TEST(PrescriptionWire, LineRequestsKeepKeyOrderAndNameTheDrugOnce)
{
    // The id of 99 appears in no expected text below: a line request does not send it.
    PrescriptionLineItem base;
    base.id = 99;
    base.form = DrugForm::syrup;
    base.frequency = DrugFrequency::every8Hours;
    base.dose = QStringLiteral("5 ml");
    base.duration = QStringLiteral("5 days");
    base.notes = QString();
    // Deliberately an unclosed object. Each case appends its one drug key and the closing brace,
    // which also fixes that key as the last.
    const std::string texts = R"({"dose":"5 ml","dosage_form":"syrup","frequency":"every_8_hours","duration":"5 days","notes":"")";
    // The drug is named by the first of these that is present: the id, the override, then the
    // plain name. With both id 31 and "Amox" only drug_id is sent. A plain name travels under
    // drug_name_override, and with nothing named that key is still sent, empty. The key is drug_id
    // on the way out but "drug" in the decoded JSON.
    const struct {
        const char* what;
        std::function<void(PrescriptionLineItem&)> shape;
        std::string expected;
    } cases[] = {
        {"catalogue line", [](PrescriptionLineItem& l) { l.drugId = 31; l.drugName = QStringLiteral("Amoxil"); },
         texts + R"(,"drug_id":31})"},
        {"id and override", [](PrescriptionLineItem& l) { l.drugId = 31; l.drugNameOverride = QStringLiteral("Amox"); },
         texts + R"(,"drug_id":31})"},
        {"free text", [](PrescriptionLineItem& l) { l.drugNameOverride = QStringLiteral("شراب الزنك"); l.drugName = QStringLiteral("x"); },
         texts + R"(,"drug_name_override":"شراب الزنك"})"},
        {"name only", [](PrescriptionLineItem& l) { l.drugName = QStringLiteral("Zinc"); },
         texts + R"(,"drug_name_override":"Zinc"})"},
        {"nothing named", [](PrescriptionLineItem&) {}, texts + R"(,"drug_name_override":""})"},
    };
    for (const auto& c : cases) {
        PrescriptionLineItem line = base;
        c.shape(line);
        // Compares serialized text instead of parsed objects, so key order, extra keys and
        // escaping of the Arabic text all count.
        EXPECT_EQ(PrescriptionLineItemRequest::toRequestJson(line).dump(), c.expected) << c.what;
    }
}

TEST(PrescriptionDrugs, IdLessLinesAreNumberedAmongThemselves)
{
    QList<PrescriptionLineItem> lines(4);
    lines[0].drugName = QStringLiteral("Amoxil");
    lines[1].id = 57;
    lines[1].drugNameOverride = QStringLiteral("Zinc drops");
    lines[2].drugNameOverride = QStringLiteral("Ignored");
    lines[2].drugName = QStringLiteral("Named");
    lines[3].id = 2;
    const auto drugs = prescriptionDrugsOf(lines);
    ASSERT_EQ(drugs.size(), 4);
    const std::pair<qint64, QString> expected[] = {{1, QStringLiteral("Amoxil")},
                                                   {57, QStringLiteral("Zinc drops")},
                                                   {2, QStringLiteral("Named")},
                                                   {2, QString()}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(drugs[i].id, expected[i].first) << i;
        EXPECT_EQ(drugs[i].name, expected[i].second) << i;
    }
    EXPECT_TRUE(prescriptionDrugsOf({}).isEmpty());
}

TEST(DrugLabels, BothVocabulariesInBothLanguages)
{
    const auto& en = AppLocalizations::of(u"en");
    const auto& ar = AppLocalizations::of(u"ar");
    // Label functions take the wrapped value, and a bare enum member converts to it, so the tables
    // can hold plain members.
    const struct {
        DrugForm form;
        const char* en;
        const char* ar;
    } forms[] = {
        {DrugForm::tablet, "Tablet", "قرص"},       {DrugForm::capsule, "Capsule", "كبسولة"},
        {DrugForm::syrup, "Syrup", "شراب"},        {DrugForm::inhaler, "Inhaler", "بخاخ"},
        {DrugForm::injection, "Injection", "حقنة"}, {DrugForm::cream, "Cream", "كريم"},
        {DrugForm::ointment, "Ointment", "مرهم"},  {DrugForm::gel, "Gel", "جل"},
        {DrugForm::lotion, "Lotion", "لوشن"},
    };
    for (const auto& f : forms) {
        EXPECT_EQ(drugFormLabel(f.form, en), QString::fromUtf8(f.en));
        EXPECT_EQ(drugFormLabel(f.form, ar), QString::fromUtf8(f.ar));
    }
    const struct {
        DrugFrequency frequency;
        const char* en;
        const char* ar;
    } frequencies[] = {
        {DrugFrequency::onceDaily, "1\u00d7/day", "مرة/يوم"},
        {DrugFrequency::twiceDaily, "2\u00d7/day", "مرتان/يوم"},
        {DrugFrequency::thriceDaily, "3\u00d7/day", "\u0663 مرات/يوم"},
        {DrugFrequency::fourTimesDaily, "4\u00d7/day", "\u0664 مرات/يوم"},
        {DrugFrequency::every8Hours, "Every 8h", "كل \u0668 ساعات"},
        {DrugFrequency::every12Hours, "Every 12h", "كل \u0661\u0662 ساعة"},
        {DrugFrequency::afterMeals, "After meals", "بعد الأكل"},
        {DrugFrequency::weekly, "Weekly", "أسبوعيا"},
        {DrugFrequency::asNeeded, "As needed", "عند الحاجة"},
    };
    for (const auto& f : frequencies) {
        // The expected texts hold characters beyond ASCII, such as the multiplication sign, so
        // they are read as UTF-8; Latin-1 would split them into wrong characters.
        EXPECT_EQ(drugFreqLabel(f.frequency, en), QString::fromUtf8(f.en));
        EXPECT_EQ(drugFreqLabel(f.frequency, ar), QString::fromUtf8(f.ar));
    }
}

} // namespace
