/*
 * Lays out sample prescriptions as page models and checks their texts, rectangles, codes, margins
 * and page breaks; the last tests build real PDF files and read them back with command line tools.
 * A test usually starts from input(), changes the fields it is about and passes the result to
 * build() or buildPrescriptionPdf(). build() hands back the page model together with a count of
 * emoji font loads. Time comes in as a clock argument, and the shared clock starts at a fixed
 * moment, so fallback dates are predictable. Expected strings repeat values set in input(), so a
 * change there reaches several tests.
 */
#include "core/print/sheet_footer_band.h"
#include "core/print/sheet_painter.h"
#include "core/print/sheet_text.h"
#include "core/print/sheet_test_support.h"
#include "core/util/api_endpoints.h"
#include "features/prescribing/presentation/print/prescription_sheet.h"
#include "features/patients/domain/wire/patient_mappers.h"
#include "support/scoped_time_zone.h"
#include "support/virtual_time.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orv {
namespace {

using test::texts;
using test::textsOf;

// Compared character for character with what the printed code decodes to, so its trailing slash
// matters as well.
const QString kLink = QStringLiteral("http://127.0.0.1:8765/rx/q8Zp3VwT1xYbR0dKf7LmNc2GhJs9AeUoWi5tBvXyQz4/");

// The values are given by position, so they must stay in the member order of SheetIdentity;
// swapping two of them would still compile, because they are all strings.
SheetIdentity layla()
{
    return {QStringLiteral("د. ليلى حسن"), QStringLiteral("Dr. Layla Hassan"), QStringLiteral("بكالوريوس طب وجراحة"),
            QStringLiteral("MBChB, FIBMS"), QStringLiteral("بغداد، المنصور، شارع 14"), QStringLiteral("IQ-BGD-2231")};
}

// The number makes each drug distinct: 1 gives "250 mg", "5 days" and "Amoxicillin 1", while 20
// gives "5000 mg", "24 days" and "Amoxicillin 20". The PDF test looks for the first drug's dose
// and duration literally.
PrescriptionSheetDrug prescriptionSheetDrug(int i)
{
    return {QStringLiteral("%1 mg").arg(250 * i), QStringLiteral("%1 days").arg(i + 4), DrugForm::capsule,
            DrugFrequency::thriceDaily, QStringLiteral("Amoxicillin %1").arg(i), QStringLiteral("بعد الأكل")};
}

// Numbers the drugs from 1, so a count of 0 leaves the list empty for tests that supply their own
// rows. Every optional part is filled in, and a test takes away what it wants to see missing.
PrescriptionSheetInput input(int drugs, PageFormat format = PageFormat::a5())
{
    PrescriptionSheetInput in;
    in.logo = sheetBrandLogoSvg();
    in.clinicName = QStringLiteral("عيادة حسن العائلية");
    in.doctorName = QStringLiteral("Dr. Layla Hassan");
    for (int i = 1; i <= drugs; ++i)
        in.drugs.push_back(prescriptionSheetDrug(i));
    // Nine in the morning UTC falls on the same calendar day in zones from UTC-9 to UTC+14, so the
    // expected dates do not depend on where the tests run within that range.
    in.expiresAt = QDateTime(QDate(2026, 4, 1), QTime(9, 0), Qt::UTC);
    in.format = format;
    // With an identity set, the sheet prints its names instead of clinicName and doctorName; a
    // test about those two has to reset it first.
    in.identity = layla();
    in.ageValue = 42;
    in.gender = QStringLiteral("male");
    in.patientName = QStringLiteral("سارة أحمد");
    in.signedAt = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    in.publicLink = kLink;
    return in;
}

using Built = test::BuiltSheet;

// Takes the emoji font loader from the helper and passes it on to prescriptionSheet, which is how
// a test can tell from emojiLoads whether the layout asked for the font.
Built build(const PrescriptionSheetInput& in, const Clock& clock)
{
    return test::buildCountingEmojiLoads(
        [&in, &clock](auto loadEmoji) { return prescriptionSheet(in, clock, loadEmoji); });
}

// One instance is made on the first call and shared by the tests that use it, so moving its time
// in one test would carry over to the next. A test that needs another time makes its own clock.
test::VirtualTime& clock()
{
    static test::VirtualTime time(QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC));
    return time;
}

// Matches whole text items, not parts of them: "Amoxicillin 1" does not count "Amoxicillin 10",
// which keeps the row totals right.
int countOf(const SheetPage& page, const QString& text) { return int(textsOf(page).count(text)); }

// Counts the items of one kind on a page. The type must be one of the alternatives of SheetItem,
// or the call does not compile.
template <typename T>
int itemsOf(const SheetPage& page)
{
    int n = 0;
    for (const SheetItem& item : page.items)
        n += std::holds_alternative<T>(item);
    return n;
}

// Runs one drug and twenty drugs in both formats, so each format is seen with a single page and
// with a break. Twenty drugs must take exactly two pages, which pins the row heights as well as
// the page logic.
TEST(PrescriptionSheetTest, HeaderOnEveryPageBandOnceFooterBandOnTheLastCountersFromTwoPages)
{
    struct Case {
        PageFormat format;
        int drugs;
        int pages;
    };
    for (const Case c : {Case{PageFormat::a5(), 1, 1}, Case{PageFormat::a5(), 20, 2}, Case{PageFormat::a4(), 1, 1},
                         Case{PageFormat::a4(), 20, 2}}) {
        const Built b = build(input(c.drugs, c.format), clock());
        ASSERT_EQ(int(b.model.pages.size()), c.pages) << c.drugs << " on " << c.format.size.height();
        int rows = 0;
        for (int i = 0; i < c.pages; ++i) {
            const SheetPage& page = b.model.pages[size_t(i)];
            // On a single page the first page is also the last, so the patient band and the footer
            // band must both appear on it.
            const bool last = i == c.pages - 1;
            EXPECT_EQ(countOf(page, QStringLiteral("Rx")), 1) << i;
            EXPECT_EQ(countOf(page, QStringLiteral("Dr. Layla Hassan")), 1) << i;
            EXPECT_EQ(countOf(page, QStringLiteral("سارة أحمد")), i == 0 ? 1 : 0) << i;
            EXPECT_EQ(countOf(page, QStringLiteral("الأدوية الموصوفة")), i == 0 ? 1 : 0) << i;
            EXPECT_EQ(itemsOf<SheetQrItem>(page), last ? 1 : 0) << i;
            // The anchor picks texts that begin with the scan instruction, whatever follows the
            // word; it must be on the same page as the code it explains.
            EXPECT_EQ(textsOf(page).filter(QRegularExpression(QStringLiteral("^امسح"))).size(), last ? 1 : 0) << i;
            // Gives "1 / 2" and "2 / 2" for two pages. For a single page it gives "1 / 1", which
            // must not be printed.
            const QString counter = QStringLiteral("%1 / %2").arg(i + 1).arg(c.pages);
            EXPECT_EQ(countOf(page, counter), c.pages >= 2 ? 1 : 0) << i;
            // Every drug is looked up on every page and the hits are added up, so a row lost at
            // the page break makes the total too low and a row printed again makes it too high.
            for (int d = 1; d <= c.drugs; ++d)
                rows += countOf(page, QStringLiteral("Amoxicillin %1").arg(d));
        }
        EXPECT_EQ(rows, c.drugs);
    }
}

// The A4 margins are the A5 ones times 1.7 (14 to 23.8 and 16 to 27.2), but the badge stays 28 by
// 28 in both formats.
TEST(PrescriptionSheetTest, MarginsOfEachFormatAndTheBadgeAtTheRightEdge)
{
    struct Case {
        PageFormat format;
        QMarginsF margins;
    };
    for (const Case& c : {Case{PageFormat::a5(), QMarginsF(14, 16, 14, 16)},
                          Case{PageFormat::a4(), QMarginsF(23.8, 27.2, 23.8, 27.2)}}) {
        const Built b = build(input(1, c.format), clock());
        ASSERT_FALSE(b.model.pages.empty());
        const SheetPage& page = b.model.pages[0];
        EXPECT_EQ(page.size, c.format.size);
        std::optional<QRectF> badge;
        QRectF all;
        for (const SheetItem& item : page.items) {
            // Grows one rectangle around the items of the page, starting from the first one, so a
            // single item that sticks out moves its edge.
            std::visit([&](const auto& it) { all = all.isNull() ? it.rect : all.united(it.rect); }, item);
            // The badge is recognised by its green fill alone. If the page had several green
            // rectangles, the last one would be measured.
            if (const auto* r = std::get_if<SheetRectItem>(&item); r && r->fill == sheet::green)
                badge = r->rect;
        }
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->size(), QSizeF(28, 28));
        EXPECT_NEAR(badge->right(), c.format.size.width() - c.margins.right(), 1e-6);
        EXPECT_NEAR(badge->top(), c.margins.top(), 1e-6);
        // The left and bottom edges are checked over the whole page content, the right and top
        // ones through the badge. The small tolerance absorbs floating point rounding.
        EXPECT_GE(all.left(), c.margins.left() - 1e-6);
        EXPECT_LE(all.bottom(), c.format.size.height() - c.margins.bottom() + 1e-6);
    }
}

// Sends the gender through the real JSON model and mapper before it reaches the sheet, so the
// wording is tested for what a patient file can contain and not just for tidy values.
TEST(PrescriptionSheetTest, PatientBandWordingByGenderAndAge)
{
    struct Case {
        const char* gender; // the patient file's "gender" member as it comes, or nothing
        std::optional<int> age;
        // Chooses the unit of the age: 7 gives the plural for months and 1 a wording without a
        // digit. Without an age the flag has no effect, as the third case shows.
        bool months;
        QString label;
        std::optional<QString> line; // none: no age-and-gender line
    };
    const Case cases[] = {
        {R"(, "gender": "male")", 42, false, QStringLiteral("المريض:"), QStringLiteral("42 سنة، ذكر")},
        {R"(, "gender": "female")", 7, true, QStringLiteral("المريضة:"), QStringLiteral("7 أشهر، أنثى")},
        {R"(, "gender": "male")", std::nullopt, true, QStringLiteral("المريض:"), QStringLiteral("ذكر")},
        // A gender the file does not state is not printed, neither as male nor as female.
        {R"(, "gender": "Male")", 1, true, QStringLiteral("المريض:"), QStringLiteral("شهر واحد")},
        {R"(, "gender": "unknown")", 42, false, QStringLiteral("المريض:"), QStringLiteral("42 سنة")},
        {R"(, "gender": "")", 42, false, QStringLiteral("المريض:"), QStringLiteral("42 سنة")},
        {R"(, "gender": null)", 42, false, QStringLiteral("المريض:"), QStringLiteral("42 سنة")},
        {"", 42, false, QStringLiteral("المريض:"), QStringLiteral("42 سنة")},
        {"", std::nullopt, false, QStringLiteral("المريض:"), std::nullopt},
    };
    for (const Case& c : cases) {
        // The fragment brings its own leading comma, so an empty one leaves the member out
        // altogether, which is a different case from a null or an empty string.
        const Json file = Json::parse(std::string(R"({"id": 5, "full_name": "Sara", "clinic": 11)") + c.gender + "}");
        const PatientFullProfile patient =
            PatientFullProfileModelMapper::toEntity(PatientFullProfileModel::fromJson(JsonView(file)));
        PrescriptionSheetInput in = input(1);
        in.gender = patient.gender;
        in.ageValue = c.age;
        in.ageInMonths = c.months;
        const QStringList shown = textsOf(build(in, clock()).model.pages.at(0));
        // Joined for the failure messages. The label and the line are still looked up in the list,
        // where a match must be a whole text item.
        const std::string all = shown.join(u'|').toStdString();
        EXPECT_TRUE(shown.contains(c.label)) << c.gender << " in " << all;
        if (c.line) {
            EXPECT_TRUE(shown.contains(*c.line)) << c.line->toStdString() << " in " << all;
        }
        // Judged by the mapped value with exact lower case spelling, so "Male" counts as not
        // stated and must print no gender word.
        const bool stated = patient.gender == QLatin1String("male") || patient.gender == QLatin1String("female");
        if (!stated) {
            // Searches the joined text, so the word is found even inside a longer item such as an
            // age line.
            EXPECT_FALSE(shown.join(u'|').contains(QStringLiteral("أنثى"))) << all;
            EXPECT_FALSE(shown.join(u'|').contains(QStringLiteral("ذكر"))) << all;
        }
    }
}

TEST(PrescriptionSheetTest, DatesAreTheLocalCalendarDayWithFallbacks)
{
    // Baghdad is three hours ahead of UTC. The zone has to stay in force while the sheets are
    // built, because the expected days are those of this zone.
    const test::ScopedTimeZone baghdad("Asia/Baghdad");
    struct Case {
        std::optional<QDateTime> signedAt;
        std::optional<QDateTime> expiresAt;
        QString issued;
        QString valid;
    };
    const auto utc = [](int month, int day, int hour, int minute) {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::UTC);
    };
    // Each pair of times lies around local midnight: 21:30 UTC is already the next day, while
    // 20:59 UTC is 23:59 of the same day. Printing the UTC day would fail the first row.
    const Case cases[] = {
        // 00:30 and 02:59 in Baghdad are the next day there.
        {utc(3, 1, 21, 30), utc(3, 31, 23, 59), QStringLiteral("2026-03-02"), QStringLiteral("2026-04-01")},
        {utc(3, 1, 20, 59), utc(3, 31, 20, 59), QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31")},
        // No signing time: the clock's today, in local time (the clock is
        // 2026-03-10 22:00 UTC, already the 11th in Baghdad).
        {std::nullopt, std::nullopt, QStringLiteral("2026-03-11"), QStringLiteral("—")},
    };
    // The shared clock would not do here: its noon UTC is 15:00 in Baghdad on the same date, so a
    // fallback that forgot the local zone would go unnoticed.
    test::VirtualTime lateEvening(utc(3, 10, 22, 0));
    for (const Case& c : cases) {
        PrescriptionSheetInput in = input(1);
        in.signedAt = c.signedAt;
        in.expiresAt = c.expiresAt;
        const SheetPage page = build(in, lateEvening).model.pages.at(0);
        const QStringList shown = textsOf(page);
        EXPECT_TRUE(shown.contains(c.issued)) << c.issued.toStdString() << " in " << shown.join(u'|').toStdString();
        EXPECT_TRUE(shown.contains(c.valid)) << c.valid.toStdString();
        // The date sits in right-to-left text, where its number groups could be shown in another
        // order unless the item itself is set left to right.
        for (const SheetTextItem* t : texts(page)) {
            if (t->text == c.issued) {
                EXPECT_EQ(t->direction, Qt::LeftToRight);
            }
        }
    }
}

// Puts a row with almost nothing in it before a row with 120 words of notes, then reads the texts
// back from all pages, as the notes may run past the first one.
TEST(PrescriptionSheetTest, DrugRowsKeepLongNotesWholeAndLeaveOutEmptyDetails)
{
    PrescriptionSheetInput in = input(0);
    QStringList words;
    for (int i = 0; i < 120; ++i)
        words << QStringLiteral("dose%1").arg(i);
    in.drugs = {PrescriptionSheetDrug{{}, {}, DrugForm::syrup, DrugFrequency::weekly, QStringLiteral("Paracetamol"),
                                      QStringLiteral("   ")},
                PrescriptionSheetDrug{QStringLiteral(" 5 ml "), QStringLiteral(" 7 days "), DrugForm::tablet,
                                      DrugFrequency::every8Hours, QStringLiteral("Ibuprofen"), words.join(u' ')}};
    const Built b = build(in, clock());
    QStringList all;
    for (const SheetPage& page : b.model.pages)
        all << textsOf(page);
    // Notes of spaces: no parenthesis; empty dose and duration: form and
    // frequency with one bullet.
    EXPECT_TRUE(all.contains(QStringLiteral("Paracetamol")));
    // Filters twice, leaving items that hold both the name and a parenthesis, so notes joined to
    // the name would be caught too.
    EXPECT_FALSE(all.filter(QStringLiteral("(")).filter(QStringLiteral("Paracetamol")).size());
    const SheetPage& first = b.model.pages.at(0);
    // Holds pointers into the items of the built model, so that model must outlive the list.
    std::vector<const SheetTextItem*> firstRow;
    for (const SheetTextItem* t : texts(first))
        if (t->text == QLatin1String("Syrup") || t->text == QStringLiteral("مرة أسبوعيا") || t->text == QStringLiteral("•"))
            firstRow.push_back(t);
    // The second row has bullets of its own that may be collected too, hence at least three; only
    // the first three, in item order, belong to the syrup row.
    ASSERT_GE(firstRow.size(), 3u);
    EXPECT_EQ(firstRow[0]->text, QStringLiteral("Syrup"));
    EXPECT_EQ(firstRow[1]->text, QStringLiteral("•"));
    EXPECT_EQ(firstRow[2]->text, QStringLiteral("مرة أسبوعيا"));
    EXPECT_GT(firstRow[0]->rect.left(), firstRow[2]->rect.right()); // right to left

    // Every word of the long notes is printed, in order, across the lines.
    QString notes;
    // The word "dose" occurs only in the notes of this input, so it picks out their lines and
    // nothing else. A space is put between lines, since a wrapped line carries none at its end for
    // certain.
    for (const QString& t : all)
        if (t.contains(QStringLiteral("dose")))
            notes += t + u' ';
    const QString flat = notes.simplified().remove(QStringLiteral("(")).remove(QStringLiteral(")"));
    EXPECT_EQ(flat, words.join(u' '));
    // The input has spaces around both values, and the match is on the whole item, so this also
    // checks that they are trimmed.
    EXPECT_TRUE(all.contains(QStringLiteral("5 ml")));
    EXPECT_TRUE(all.contains(QStringLiteral("7 days")));
    EXPECT_TRUE(all.contains(QStringLiteral("كل ٨ ساعات")));
}

// Covers an identity that wins over a given doctor name, then no identity with a padded, a blank
// and an absent name.
TEST(PrescriptionSheetTest, WithoutIdentityTheClinicAndDoctorNamesAndABandWithoutClinicLines)
{
    struct Case {
        bool identity;
        std::optional<QString> doctor;
    };
    for (const Case& c : {Case{true, QStringLiteral("Dr. X")}, Case{false, QStringLiteral("  Dr. Layla  ")},
                          Case{false, QStringLiteral("   ")}, Case{false, std::nullopt}}) {
        PrescriptionSheetInput in = input(1);
        if (!c.identity)
            in.identity.reset();
        in.doctorName = c.doctor;
        const QStringList shown = textsOf(build(in, clock()).model.pages.at(0));
        EXPECT_EQ(shown.contains(QStringLiteral("عيادة حسن العائلية")), !c.identity);
        // The padded name must come out trimmed. A blank name and an absent one are treated alike:
        // no doctor line.
        EXPECT_EQ(shown.contains(QStringLiteral("Dr. Layla")), !c.identity && c.doctor && !c.doctor->trimmed().isEmpty());
        EXPECT_EQ(shown.contains(QStringLiteral("د. ليلى حسن")), c.identity);
        EXPECT_EQ(shown.contains(QStringLiteral("IQ-BGD-2231")), c.identity);
        // Uses filter because the address label may share its text item with the address. Without
        // an identity there is no address, so the label must go as well.
        EXPECT_EQ(shown.filter(QStringLiteral("العنوان:")).size(), c.identity ? 1 : 0);
        EXPECT_FALSE(shown.contains(QStringLiteral("Dr. X")));
    }
}

TEST(PrescriptionSheetTest, AnEmojiInAnyPrintedTextGetsTheEmojiFont)
{
    const QString flag = QStringLiteral("\U0001F1EE\U0001F1F6");
    struct Case {
        const char* what;
        // Changes one field of a fresh input. The clinic and doctor cases also drop the identity,
        // since those two names are printed only without one.
        std::function<void(PrescriptionSheetInput&)> spoil;
        QString marked; // the printed text that must carry the emoji font; empty: no emoji
    };
    const Case cases[] = {
        {"patient", [&](PrescriptionSheetInput& in) { in.patientName = QStringLiteral("سارة ") + flag; },
         QStringLiteral("سارة ") + flag},
        {"drug notes", [&](PrescriptionSheetInput& in) { in.drugs[0].notes = QStringLiteral("بعد الأكل ") + flag; },
         QStringLiteral("(بعد الأكل ") + flag + u')'},
        {"drug name", [&](PrescriptionSheetInput& in) { in.drugs[0].name = QStringLiteral("Zinc ") + flag; },
         QStringLiteral("Zinc ") + flag},
        {"clinic", [&](PrescriptionSheetInput& in) { in.identity.reset(); in.clinicName = QStringLiteral("عيادة ") + flag; },
         QStringLiteral("عيادة ") + flag},
        {"doctor", [&](PrescriptionSheetInput& in) { in.identity.reset(); in.doctorName = QStringLiteral("Dr. Layla ") + flag; },
         QStringLiteral("Dr. Layla ") + flag},
        {"doctor's identity", [&](PrescriptionSheetInput& in) { in.identity->nameEn = QStringLiteral("Dr. Layla ") + flag; },
         QStringLiteral("Dr. Layla ") + flag},
        {"none", [](PrescriptionSheetInput&) {}, QString()},
        // A lone surrogate is no emoji.
        {"broken", [](PrescriptionSheetInput& in) { in.patientName = QStringLiteral("Sara ") + QChar(0xD83D); }, QString()},
    };
    for (const Case& c : cases) {
        PrescriptionSheetInput in = input(2);
        c.spoil(in);
        const Built b = build(in, clock());
        // One load is enough for a sheet, and a sheet without emoji must not load the font at all.
        EXPECT_EQ(b.emojiLoads, c.marked.isEmpty() ? 0 : 1) << c.what;
        test::expectEmojiMarkedText(b.model.pages.at(0), c.marked, c.what);
        // Checks both directions: the marked text has the fallback font and every other text on
        // the page does not. For notes the marked text includes the parentheses that the sheet
        // adds.
        for (const SheetTextItem* t : texts(b.model.pages.at(0)))
            EXPECT_EQ(t->fallback, !c.marked.isEmpty() && t->text == c.marked) << c.what << ": " << t->text.toStdString();
    }

    // A failed load of the font fails the sheet rather than printing boxes.
    PrescriptionSheetInput in = input(1);
    // The emoji is needed here, because without one the loader is not called and its failure would
    // never show.
    in.drugs[0].notes = flag;
    const Result<SheetModel> refused =
        prescriptionSheet(in, clock(), [] { return Result<QFont>(fail(Failure{FailureKind::Unexpected, QStringLiteral("no_emoji")})); });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, QStringLiteral("no_emoji"));
}

// Four inputs at the edges: almost nothing filled in, a hundred drugs, a broken character inside
// the name, and a very long name. Rows are counted over all pages and must match the number of
// drugs.
TEST(PrescriptionSheetTest, OddInputStillPrintsEveryDrugAndCutsOnlyThePatientName)
{
    PrescriptionSheetInput bare = input(1);
    bare.identity.reset();
    bare.doctorName = QStringLiteral("  ");
    bare.clinicName.clear();
    bare.ageValue.reset();
    bare.signedAt.reset();
    bare.expiresAt.reset();
    bare.drugs = {PrescriptionSheetDrug{.name = QStringLiteral("Aspirin")}};
    PrescriptionSheetInput many = input(100);
    PrescriptionSheetInput lone = input(1);
    lone.patientName = QStringLiteral("Sara ") + QChar(0xD83D) + QStringLiteral(" Ahmed");
    PrescriptionSheetInput longName = input(1);
    // The phrase has 16 characters, so 13 repeats give 208 and the cut leaves exactly 200, far
    // more than the two lines allowed for a name.
    longName.patientName = QString(QStringLiteral("سارة أحمد محمود ")).repeated(13).left(200);
    for (const PrescriptionSheetInput* in : {&bare, &many, &lone, &longName}) {
        const Built b = build(*in, clock());
        ASSERT_FALSE(b.model.pages.empty());
        int rows = 0;
        int nameLines = 0;
        for (const SheetPage& page : b.model.pages)
            for (const SheetTextItem* t : texts(page)) {
                rows += t->text.startsWith(QStringLiteral("Amoxicillin")) || t->text == QLatin1String("Aspirin");
                // The lines of the patient name are recognised by their 10 point white text, so
                // restyling the band or using that style elsewhere changes this count.
                nameLines += t->font.pointSizeF() == 10 && t->color == sheet::white;
            }
        EXPECT_EQ(rows, int(in->drugs.size()));
        EXPECT_EQ(nameLines, in == &longName ? 2 : 1);
    }
}

// Tests values on both sides of a range's end: 0x27BF is an emoji and 0x27C0 is not, 0x1FAFF is
// and 0x1FB00 is not.
TEST(SheetEmojiTest, RangesSurrogatesAndBounds)
{
    struct Case {
        QString text;
        bool emoji;
    };
    // Turns one code point into UTF-16, so values above 0xFFFF become a surrogate pair, as they
    // would be in real text.
    const auto cp = [](char32_t c) { return QString::fromUcs4(&c, 1); };
    const Case cases[] = {
        {QString(), false},
        {QStringLiteral("سارة أحمد"), false},
        {QStringLiteral("\U0001F1EE\U0001F1F6"), true}, // a flag of two regional indicators
        {cp(0x2764), true},
        {cp(0x1F000), true},
        {cp(0x1FAFF), true},
        {cp(0x1FB00), false},
        {cp(0x2600), true},
        {cp(0x27BF), true},
        {cp(0x25FF), false},
        {cp(0x27C0), false},
        {cp(0xFE00), true},
        {cp(0xFE0F), true},
        {cp(0xFE10), false},
        {QString(QChar(0xD83D)), false}, // a lone high surrogate
        {QString(QChar(0xDE00)) + QStringLiteral("x"), false},
        {QString(QChar(0xD83D)) + QChar(0xDE00), true}, // U+1F600 from its pair
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasEmoji(c.text), c.emoji) << c.text.toStdString();
}

QString run(const QString& tool, const QStringList& args) { return test::runTool(tool, args); }

// Values the client has no name for must reach the paper unchanged, since replacing them with a
// known form or frequency would alter the prescription.
TEST(PrescriptionPdfTest, AFormOrFrequencyThisClientDoesNotKnowPrintsAsItCame)
{
    QTemporaryDir dir;
    PrescriptionSheetInput in = input(0);
    in.drugs = {PrescriptionSheetDrug{QStringLiteral("1 tab"), {}, DrugFormValue::unknown(QStringLiteral("caplet")),
                                      DrugFrequencyValue::unknown(QStringLiteral("every_6_hours")),
                                      QStringLiteral("Paracetamol"), {}}};
    const Result<QByteArray> pdf = buildPrescriptionPdf(in, clock());
    ASSERT_TRUE(pdf);
    const QString path = dir.filePath(QStringLiteral("rx.pdf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(*pdf);
    // Closing writes out what is still buffered; the tool opens the file by its path and could
    // otherwise read an incomplete PDF.
    f.close();
    const QString text = run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("caplet"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("every_6_hours"))) << text.toStdString();
    // Not made up as the first choices.
    EXPECT_FALSE(text.contains(QStringLiteral("Tablet"))) << text.toStdString();
    // The Arabic wording is looked up in the page model, where a text item is kept whole, and not
    // in the text recovered from the PDF.
    const QStringList printed = textsOf(build(in, clock()).model.pages.at(0));
    EXPECT_FALSE(printed.contains(QStringLiteral("مرة واحدة يوميا"))) << printed.join(u'|').toStdString();

    // A line that states neither prints neither: no default, no placeholder.
    in.drugs = {PrescriptionSheetDrug{QStringLiteral("1 tab"), {}, DrugFormValue::unknown(QString()),
                                      DrugFrequencyValue::unknown(QString()), QStringLiteral("Paracetamol"), {}}};
    const Result<QByteArray> blank = buildPrescriptionPdf(in, clock());
    ASSERT_TRUE(blank);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(*blank);
    f.close();
    const QString blankText = run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    EXPECT_TRUE(blankText.contains(QStringLiteral("Paracetamol"))) << blankText.toStdString();
    EXPECT_TRUE(blankText.contains(QStringLiteral("1 tab"))) << blankText.toStdString();
    // The list mixes English and Arabic, so the bytes are read as UTF-8 before the search.
    for (const char* made : {"Tablet", "not stated", "غير محدد"})
        EXPECT_FALSE(blankText.contains(QString::fromUtf8(made))) << made << " in " << blankText.toStdString();
    const QStringList blankPrinted = textsOf(build(in, clock()).model.pages.at(0));
    EXPECT_FALSE(blankPrinted.contains(QStringLiteral("مرة واحدة يوميا"))) << blankPrinted.join(u'|').toStdString();
}

// Checks a finished PDF from outside: page count and size, fonts, extracted text, the code as a
// scanner reads it, and colour in the patient band.
TEST(PrescriptionPdfTest, PagesTextFontsEmojiAndTheCodeOfAPrintedPrescription)
{
    QTemporaryDir dir;
    struct Case {
        PageFormat format;
        int drugs;
        QString size;
        int pages;
        QString name;
        QString link;
    };
    // A token the service would never hand out still stays one encoded
    // segment of the printed link.
    const QString odd = ApiEndpoints::prescriptionPublicView(
        QStringLiteral("a/b?c d#e"), ApiHosts{{}, QStringLiteral("http://127.0.0.1:8765"), {}});
    // Two slashes follow the scheme and three belong to the path. An unescaped slash from the
    // token would make it six.
    ASSERT_EQ(odd.count(u'/'), 5) << odd.toStdString();
    // The first case joins two pages, an emoji and the usual link; the second has one page, no
    // emoji and the link with encoded characters.
    const Case cases[] = {
        {PageFormat::a5(), 20, QStringLiteral("420 x 595 pts"), 2, QStringLiteral("Sara \U0001F600"), kLink},
        {PageFormat::a4(), 1, QStringLiteral("595 x 842 pts"), 1, QStringLiteral("Sara Ahmed"), odd},
    };
    int n = 0;
    for (const Case& c : cases) {
        PrescriptionSheetInput in = input(c.drugs, c.format);
        in.patientName = c.name;
        in.publicLink = c.link;
        const Result<QByteArray> pdf = buildPrescriptionPdf(in, clock());
        ASSERT_TRUE(pdf);
        // The running number keeps the files of the cases apart and also names the case in failure
        // messages.
        const QString path = dir.filePath(QStringLiteral("rx-%1.pdf").arg(++n));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(*pdf);
        f.close();

        const QString info = run(QStringLiteral("pdfinfo"), {path});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(c.pages)))) << info.toStdString();
        EXPECT_TRUE(info.contains(c.size)) << info.toStdString();
        // The tool prints a heading and a ruled line first, and mid(2) drops them so that only
        // font entries remain.
        const QStringList fonts = run(QStringLiteral("pdffonts"), {path}).split(u'\n', Qt::SkipEmptyParts).mid(2);
        ASSERT_FALSE(fonts.isEmpty());
        // Holds for the emoji case too, so the emoji font must not show up among the fonts of the
        // PDF. A prefix before the family name would also fail.
        for (const QString& line : fonts)
            EXPECT_TRUE(line.startsWith(QStringLiteral("IBMPlexSansArabic-"))) << line.toStdString();
        const QString text = run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        for (const QString& expected : {QStringLiteral("Rx"), QStringLiteral("250 mg"), QStringLiteral("5 days"),
                                        QStringLiteral("2026-03-02"), QStringLiteral("2026-04-01"),
                                        QStringLiteral("Capsule"), QStringLiteral("IQ-BGD-2231")})
            EXPECT_TRUE(text.contains(expected)) << n << " " << expected.toStdString();
        // The single argument fills both places, giving "2 / 2" with optional spaces: the counter
        // of the last page.
        if (c.pages > 1) {
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("%1\\s*/\\s*%1").arg(c.pages)))) << n;
        }

        const QString prefix = dir.filePath(QStringLiteral("rx-%1").arg(n));
        // Renders only the last page, the one with the code, at a resolution that keeps its
        // modules sharp. With -singlefile the image is named after the prefix without a page
        // number, as the next step expects.
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-png"),
                                         QStringLiteral("-f"), QString::number(c.pages), QStringLiteral("-l"),
                                         QString::number(c.pages), QStringLiteral("-singlefile"), path, prefix});
        const QString decoded =
            run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), prefix + QStringLiteral(".png")});
        // The link must survive exactly, percent signs included; trimming only removes the line
        // end added by the tool.
        EXPECT_EQ(decoded.trimmed(), c.link) << n;

        // The emoji is drawn in colour inside the navy band; without one the
        // band holds only white and grey.
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                                         QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                         QStringLiteral("1"), QStringLiteral("-singlefile"), path, prefix + u'p'});
        const QImage first(prefix + QStringLiteral("p.png"));
        ASSERT_FALSE(first.isNull());
        int coloured = 0;
        // The band is near the top, so the upper third of the page is enough and the rest cannot
        // add coloured pixels.
        for (int y = 0; y < first.height() / 3; ++y)
            for (int x = 0; x < first.width(); ++x) {
                const QColor px = first.pixelColor(x, y);
                // Counts strong, bright colours more than 40 degrees of hue away from green, which
                // leaves out the green badge: a yellow at 60 counts, a green at 130 does not.
                // Greys report hue -1 but fail on saturation.
                coloured += px.saturation() > 150 && px.value() > 150 && std::abs(px.hue() - 120) > 40;
            }
        // A threshold of 50 pixels tolerates a few stray ones at edges. The comparison works both
        // ways, so colour without an emoji fails as well.
        EXPECT_EQ(coloured > 50, hasEmoji(c.name)) << coloured;
    }
}

} // namespace
} // namespace orv
