// The printed medical report: its model as tables (language, header,
// dates, cards, body lines, foot), the PDF it becomes, and the print action
// over the recording print service.
#include "features/medical_reports/presentation/print/medical_report_print.h"
#include "features/medical_reports/presentation/print/medical_report_sheet.h"

#include "core/platform/preference_store.h"
#include "core/print/paper_size.h"
#include "core/print/paper_size_dialog.h"
#include "core/print/print_service.h"
#include "core/print/sheet_footer_band.h"
#include "core/print/sheet_test_support.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/motion.h"
#include "core/util/api_endpoints.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/responsive_modal.h"
#include "support/scoped_time_zone.h"
#include "support/task_runner.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

namespace orv {
namespace {

using namespace Qt::StringLiterals;
using test::texts;
using test::textsOf;

// The PDF test decodes the printed code and compares the result with this whole text, so even the
// closing slash counts.
const QString kLink = u"http://127.0.0.1:8765/mr/q8Zp3VwT1xYbR0dKf7Lm/"_s;

// Filled by position, and the six fields are strings, so a reordered struct would swap values
// without a compile error. Tests look up the Arabic name and the last field as proof that the
// identity was printed, so the other fields of input() must not repeat them.
SheetIdentity layla()
{
    return {u"د. ليلى حسن"_s, u"Dr. Layla Hassan"_s, u"بكالوريوس طب وجراحة"_s, u"MBChB"_s,
            u"بغداد، المنصور، شارع 14"_s, u"IQ-BGD-2231"_s};
}

// A complete input: a link for the band, an identity, and an age and gender for the cards. A test
// changes just the fields it studies, so a new default here also shifts what others expect, such
// as "41 years" or "5 March 2025".
MedicalReportSheetInput input(ReportLanguage language = ReportLanguage::en, PageFormat format = PageFormat::a5())
{
    MedicalReportSheetInput in;
    in.body = u"Patient seen for follow-up.\n\n  يتحسن المريض تدريجيا."_s;
    in.brandLogoSvg = sheetBrandLogoSvg();
    in.clinicName = u"Hassan Family Clinic"_s;
    in.doctorName = u"Dr. Layla Hassan"_s;
    in.format = format;
    in.identity = layla();
    // Ten in the morning UTC is 5 March at local offsets from UTC-10 up to just under UTC+14, so
    // tests that set no time zone can expect that day anywhere in this range.
    in.issuedAt = QDateTime(QDate(2025, 3, 5), QTime(10, 0), QTimeZone::utc());
    in.language = language;
    in.patientAge = 41;
    in.patientGender = u"male"_s;
    in.patientName = u"Sara Ahmed"_s;
    in.title = u"Medical report"_s;
    in.viewUrl = kLink;
    return in;
}

using Built = test::BuiltSheet;

// The helper supplies the emoji font loader and counts its calls, so the result holds the page
// model and, in emojiLoads, how often the sheet asked for that font.
Built build(const MedicalReportSheetInput& in)
{
    return test::buildCountingEmojiLoads([&in](auto loadEmoji) { return medicalReportSheet(in, loadEmoji); });
}

int qrCount(const SheetPage& page)
{
    int n = 0;
    for (const SheetItem& item : page.items)
        n += std::holds_alternative<SheetQrItem>(item);
    return n;
}

// The same patient and body are built in both languages, so what differs on the page, from labels
// and date digits to the badge's side, comes from the language field.
TEST(MedicalReportSheetTest, TextsAndDirectionFollowTheReportsLanguage)
{
    struct Case {
        ReportLanguage language;
        QString badge, patient, details, date, caption;
        Qt::LayoutDirection direction;
    };
    const Case cases[] = {
        {ReportLanguage::en, u"Report"_s, u"Patient"_s, u"Report details"_s, u"5 March 2025"_s, u"^Scan to verify"_s,
         Qt::LeftToRight},
        {ReportLanguage::ar, u"تقرير"_s, u"المريض"_s, u"تفاصيل التقرير"_s, u"٥ مارس ٢٠٢٥"_s, u"^امسح للتحقق"_s,
         Qt::RightToLeft},
    };
    for (const Case& c : cases) {
        // Taken by value: the built sheet is a temporary that ends with this statement, and the
        // text pointers found below point into this page.
        const SheetPage page = build(input(c.language)).model.pages.at(0);
        const SheetTextItem* badge = test::findText(page, c.badge);
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->direction, c.direction);
        // The badge at the start side: right in Arabic, left in English.
        if (c.direction == Qt::RightToLeft) {
            EXPECT_GT(badge->rect.center().x(), page.size.width() / 2);
        } else {
            EXPECT_LT(badge->rect.center().x(), page.size.width() / 2);
        }
        EXPECT_TRUE(test::findText(page, c.patient));
        EXPECT_TRUE(test::findText(page, c.details));
        EXPECT_TRUE(test::findText(page, c.date)) << c.date.toStdString() << " in " << textsOf(page).join(u'|').toStdString();
        // Matched from the start of the line, since the caption may go on after these words. A
        // size of 1 also rules out a second copy.
        EXPECT_EQ(textsOf(page).filter(QRegularExpression(c.caption)).size(), 1);
        EXPECT_EQ(qrCount(page), 1);
    }
}

// Follows the date in two steps: medicalReportIssuedAt reads the report's time strings, then the
// sheet prints the time it was given. Both must settle on the same local day.
TEST(MedicalReportSheetTest, TheIssueDateIsTheLocalDayOrNone)
{
    // Baghdad is three hours ahead of UTC, so times from 21:00 UTC on fall on its next day: 23:30
    // on 31 December becomes 02:30 on 1 January. The zone is set before any time is read, so the
    // results don't depend on the machine.
    const test::ScopedTimeZone baghdad("Asia/Baghdad");
    struct Case {
        QString createdAt;
        std::optional<QString> signedAt;
        std::optional<QString> english; // none: no date printed
    };
    // The fifth case is 22:30 UTC, thus 01:30 on 6 March in Baghdad; read as local time it would
    // give 5 March. In the last one a signed time that can't be read doesn't fall back to the
    // created time, though that one is readable.
    const Case cases[] = {
        // Signed at 00:30 in Baghdad: that day, not the UTC one before.
        {u"2025-03-04T21:30:00Z"_s, std::nullopt, u"5 March 2025"_s},
        {u"2025-12-31T23:30:00Z"_s, std::nullopt, u"1 January 2026"_s},
        {u"2025-03-06T01:00:00+03:00"_s, std::nullopt, u"6 March 2025"_s},
        {u"2025-03-05T10:00:00Z"_s, std::nullopt, u"5 March 2025"_s},
        // Signed wins over created; a zone-less service time is UTC.
        {u"2025-01-01T10:00:00Z"_s, u"2025-03-05T22:30:00"_s, u"6 March 2025"_s},
        // Unreadable: no date is invented.
        {u"yesterday"_s, std::nullopt, std::nullopt},
        {u"2025-01-01T10:00:00Z"_s, u"garbage"_s, std::nullopt},
    };
    for (const Case& c : cases) {
        MedicalReport report;
        report.createdAt = c.createdAt;
        report.signedAt = c.signedAt;
        const std::optional<QDateTime> issued = medicalReportIssuedAt(report);
        // Stops the test on a mismatch, because the branch below reads through issued whenever a
        // date is expected.
        ASSERT_EQ(issued.has_value(), c.english.has_value()) << c.createdAt.toStdString();
        MedicalReportSheetInput in = input();
        in.issuedAt = issued;
        const QStringList printed = textsOf(build(in).model.pages.at(0));
        // Collects lines shaped like an English date, right or wrong, so comparing with a list of
        // one catches a second date as well as a missing one. "41 years" doesn't fit the pattern.
        const QStringList dated = printed.filter(QRegularExpression(u"^\\d+ \\w+ \\d{4}$"_s));
        if (c.english) {
            EXPECT_EQ(medicalReportDateText(issued->date(), ReportLanguage::en), *c.english) << c.createdAt.toStdString();
            EXPECT_EQ(dated, QStringList{*c.english}) << c.createdAt.toStdString();
        } else {
            EXPECT_TRUE(dated.isEmpty()) << dated.join(u'|').toStdString();
        }
    }
    // A UTC time handed to the sheet still prints its local day.
    MedicalReportSheetInput late = input();
    late.issuedAt = QDateTime(QDate(2025, 3, 4), QTime(21, 30), QTimeZone::utc());
    EXPECT_TRUE(test::findText(build(late).model.pages.at(0), u"5 March 2025"_s));
    EXPECT_EQ(medicalReportDateText(QDate(2025, 12, 1), ReportLanguage::ar), u"١ ديسمبر ٢٠٢٥"_s);
    EXPECT_EQ(medicalReportDateText(QDate(2025, 5, 21), ReportLanguage::ar), u"٢١ مايو ٢٠٢٥"_s);
}

// A card is left out when its value is absent or not recognised, and the remaining ones share the
// row. The values column fixes both which cards exist and their order from the left.
TEST(MedicalReportSheetTest, CardsForEachAgeAndGender)
{
    struct Case {
        std::optional<int> age;
        bool months;
        std::optional<QString> gender;
        QStringList values; // the cards' values, in order
    };
    const Case cases[] = {
        {41, false, u"male"_s, {u"Sara Ahmed"_s, u"41 years"_s, u"Male"_s}},
        {7, true, u"female"_s, {u"Sara Ahmed"_s, u"7 months"_s, u"Female"_s}},
        {std::nullopt, false, u"female"_s, {u"Sara Ahmed"_s, u"Female"_s}},
        // Not exactly "male" or "female": no Gender card at all.
        {41, false, std::nullopt, {u"Sara Ahmed"_s, u"41 years"_s}},
        {41, false, u"unknown"_s, {u"Sara Ahmed"_s, u"41 years"_s}},
        {std::nullopt, false, u"Male"_s, {u"Sara Ahmed"_s}},
    };
    for (const Case& c : cases) {
        MedicalReportSheetInput in = input();
        in.patientAge = c.age;
        in.patientAgeInMonths = c.months;
        in.patientGender = c.gender;
        const SheetPage page = build(in).model.pages.at(0);
        // Three values mean name, age and gender; two mean name and gender when the age is absent.
        // So age 41 with gender "unknown", two values and an age, must show no Gender label.
        // "Male" with a capital leaves the name alone, so it has none either.
        EXPECT_EQ(test::findText(page, u"Gender"_s) != nullptr, c.values.size() == 3 || (c.values.size() == 2 && !c.age))
            << c.gender.value_or(u"none"_s).toStdString();
        // An empty optional compared with a value counts as unequal, so an absent gender is
        // covered too: the word may appear for the exact spelling "female" alone.
        EXPECT_FALSE(test::findText(page, u"Female"_s) && c.gender != u"female"_s);
        // Equal widths, 8 apart, from the left margin of an English sheet (the
    // value inside the 1 pt border and 9 of padding).
        std::vector<const SheetTextItem*> shown;
        for (const QString& v : c.values) {
            const SheetTextItem* t = test::findText(page, v);
            ASSERT_TRUE(t) << v.toStdString();
            shown.push_back(t);
        }
        const double content = page.size.width() - 36;
        // There is one gap less than there are cards. On a page 420 wide the content is 384, so
        // three cards get (384 - 16) / 3 = 122.67 and the second value starts at 28 + 130.67 =
        // 158.67; two cards would get 188.
        const double width = (content - 8 * double(c.values.size() - 1)) / double(c.values.size());
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_NEAR(shown[i]->rect.left(), 18 + 1 + 9 + double(i) * (width + 8), 0.6) << c.values[int(i)].toStdString();
    }
}

// The sheet is Arabic, yet an English body line must start at the left margin: a line's direction
// comes from its own text, not from the report's language.
TEST(MedicalReportSheetTest, BodyLinesKeepTheirOwnDirectionAndLeadingSpaces)
{
    MedicalReportSheetInput in = input(ReportLanguage::ar);
    // The last word has no space to break at, so it has to be split inside. The newline before it
    // keeps it off the Arabic line, which is looked up on its own below.
    in.body = u"Patient seen for follow-up.\n\n  يتحسن المريض تدريجيا.\n"_s + QString(u'x').repeated(5000);
    // Kept in a variable because the page reference and the text pointers below point into it, and
    // later pages are read as well.
    const Built b = build(in);
    const SheetPage& page = b.model.pages.at(0);
    const SheetTextItem* english = test::findText(page, u"Patient seen for follow-up."_s);
    // Looked up with its two leading spaces, so a trimmed line would not be found.
    const SheetTextItem* arabic = test::findText(page, u"  يتحسن المريض تدريجيا."_s);
    ASSERT_TRUE(english);
    ASSERT_TRUE(arabic) << textsOf(page).join(u'|').toStdString();
    EXPECT_EQ(english->direction, Qt::LeftToRight);
    EXPECT_NEAR(english->rect.left(), 18, 0.5) << "left-aligned in an Arabic sheet";
    EXPECT_EQ(arabic->direction, Qt::RightToLeft);
    EXPECT_NEAR(arabic->rect.right(), page.size.width() - 18, 0.5);
    // Measured between the facing edges of the two boxes, so it holds the space given to the blank
    // line and no height of the text lines themselves.
    const double gap = arabic->rect.top() - english->rect.bottom();
    EXPECT_NEAR(gap, 6, 0.01) << "the blank line is 6 of space";
    // A 5 000-character word still prints in full, across lines.
    int xs = 0;
    // Adds up the pieces over the pages, since the word can run past the first. No other text in
    // this input begins with a small x, so exactly 5000 means no letter was lost at a break or
    // printed twice.
    for (const SheetPage& p : b.model.pages)
        for (const SheetTextItem* t : texts(p))
            if (t->text.startsWith(u'x'))
                xs += int(t->text.size());
    EXPECT_EQ(xs, 5000);
}

// The link decides the foot: the band with its code, or the plain foot. The identity varies
// independently of it and decides which names are printed.
TEST(MedicalReportSheetTest, BandWithALinkElseThePlainFoot)
{
    struct Case {
        std::optional<QString> link;
        bool identity;
        bool band;
    };
    // A link of three spaces counts as none, so the third case expects the plain foot.
    for (const Case& c : {Case{kLink, true, true}, Case{kLink, false, true}, Case{u"   "_s, true, false},
                          Case{std::nullopt, false, false}, Case{std::nullopt, true, false}}) {
        MedicalReportSheetInput in = input();
        in.viewUrl = c.link;
        if (!c.identity)
            in.identity.reset();
        const SheetPage page = build(in).model.pages.at(0);
        // Names are counted, not just found. The clinic is expected once for a header without
        // identity and once more for the plain foot: with neither link nor identity that is 1 + 1
        // = 2, with both it is 0.
        const QStringList shown = textsOf(page);
        EXPECT_EQ(qrCount(page), c.band ? 1 : 0);
        EXPECT_EQ(shown.filter(QRegularExpression(u"^Scan to verify"_s)).size(), c.band ? 1 : 0);
        // The header: the clinic name only without identity; the date always.
        EXPECT_EQ(shown.count(u"Hassan Family Clinic"_s), (c.identity ? 0 : 1) + (c.band ? 0 : 1));
        EXPECT_TRUE(shown.contains(u"5 March 2025"_s));
        EXPECT_EQ(shown.contains(u"د. ليلى حسن"_s), c.identity);
        if (!c.band) {
            // The plain foot: the doctor only without identity, the credit line.
            EXPECT_EQ(shown.count(u"Dr. Layla Hassan"_s), c.identity ? 1 : 1) << "in the header lines or the foot";
            EXPECT_EQ(shown.filter(u"Orvessa"_s).isEmpty(), false);
            EXPECT_EQ(shown.contains(u"IQ-BGD-2231"_s), c.identity);
        }
    }
}

// The total can't be known before the body is laid out, yet it must stand on every page, the first
// included. Header, title and foot each follow a page rule of their own.
TEST(MedicalReportSheetTest, ALongReportCountsPagesAndFootsOnlyTheLast)
{
    MedicalReportSheetInput in = input();
    QStringList lines;
    // Even lines are English and odd ones Arabic, so page breaks fall among lines of both
    // directions.
    for (int i = 0; i < 1000; ++i)
        lines << (i % 2 ? u"سطر %1 من التقرير الطبي مع بعض التفاصيل."_s.arg(i) : u"Line %1 of the report."_s.arg(i));
    in.body = lines.join(u'\n');
    const Built b = build(in);
    const int pages = int(b.model.pages.size());
    // More than ten pages take the counter to two digits and leave many middle pages between the
    // titled first and the footed last.
    ASSERT_GT(pages, 10);
    for (int i = 0; i < pages; ++i) {
        const SheetPage& page = b.model.pages[std::size_t(i)];
        const QStringList shown = textsOf(page);
        EXPECT_TRUE(shown.contains(u"%1 / %2"_s.arg(i + 1).arg(pages))) << i;
        EXPECT_EQ(qrCount(page), i == pages - 1 ? 1 : 0) << i;
        EXPECT_TRUE(shown.contains(u"Report"_s)) << "the header on every page " << i;
        EXPECT_EQ(shown.contains(u"Medical report"_s), i == 0) << i;
    }
}

// Every page of the printed report carries some of its body, read back from
// the PDF: A5 bodies of one to 34 lines (the footer band moves to a second
// page on the way), in both languages, with the band and the plain foot.
TEST(MedicalReportPdfTest, NoPageIsPrintedWithoutBodyText)
{
    QTemporaryDir dir;
    // A mark that reads the same when an extracted Arabic line comes out reversed.
    const QRegularExpression bodyLine(u"L\\d+L"_s);
    int sheets = 0;
    for (const ReportLanguage language : {ReportLanguage::en, ReportLanguage::ar}) {
        for (const bool band : {true, false}) {
            // Steps through 1, 4, 7 and so on to 34, twelve lengths; with two languages and two
            // kinds of foot, 48 PDFs are built and read back.
            for (int n = 1; n <= 36; n += 3) {
                MedicalReportSheetInput in = input(language);
                if (!band)
                    in.viewUrl.reset();
                QStringList lines;
                for (int i = 1; i <= n; ++i)
                    lines << (language == ReportLanguage::ar ? u"سطر L%1L من التقرير الطبي."_s : u"Line L%1L of the report."_s).arg(i);
                in.body = lines.join(u'\n');
                const Result<QByteArray> pdf = buildMedicalReportPdf(in);
                ASSERT_TRUE(pdf);
                // The running number gives each PDF its own name, so the tools can't read one left
                // from an earlier round.
                const QString path = test::writeSheetFile(dir, u"sweep-%1.pdf"_s.arg(++sheets), *pdf);
                ASSERT_FALSE(path.isEmpty());
                const QString info = test::runTool(u"pdfinfo"_s, {path});
                const QRegularExpressionMatch pages = QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(info);
                ASSERT_TRUE(pages.hasMatch()) << info.toStdString();
                // The count comes from pdfinfo and not from the extracted text, since a page
                // without text must still be counted and checked.
                const int count = pages.captured(1).toInt();
                // One pdftotext run; its pages are split by form feeds.
                const QStringList printed = test::runTool(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s}).split(u'\f');
                // value() gives an empty string past the end of the list, so a page with no
                // extracted text fails the check instead of reading out of range. Going by count
                // also leaves out the empty piece after the last form feed.
                for (int page = 0; page < count; ++page)
                    EXPECT_TRUE(printed.value(page).contains(bodyLine))
                        << n << " lines, " << (band ? "band" : "plain foot") << ", page " << page + 1 << " of " << count
                        << ":\n" << printed.value(page).toStdString();
            }
        }
    }
}

// Puts an emoji into one printed field at a time. The emoji font must then be loaded once for the
// sheet and marked on that text, while a sheet without emoji must not load it at all.
TEST(MedicalReportSheetTest, AnEmojiInAnyPrintedTextGetsTheEmojiFont)
{
    const QString face = u"\U0001F600"_s;
    struct Case {
        const char* what;
        std::function<void(MedicalReportSheetInput&)> spoil;
        QString marked; // the printed text that must carry the fallback; empty: no emoji
    };
    const Case cases[] = {
        {"patient", [&](MedicalReportSheetInput& in) { in.patientName = u"Sara "_s + face; }, u"Sara "_s + face},
        {"clinic", [&](MedicalReportSheetInput& in) { in.clinicName = u"Clinic "_s + face; }, u"Clinic "_s + face},
        {"title", [&](MedicalReportSheetInput& in) { in.title = u"Title "_s + face; }, u"Title "_s + face},
        {"body", [&](MedicalReportSheetInput& in) { in.body = u"Doing well "_s + face; }, u"Doing well "_s + face},
        {"none", [](MedicalReportSheetInput&) {}, QString()},
    };
    for (const Case& c : cases) {
        MedicalReportSheetInput in = input();
        in.viewUrl.reset(); // the plain foot prints the clinic name
        c.spoil(in);
        const Built b = build(in);
        EXPECT_EQ(b.emojiLoads, c.marked.isEmpty() ? 0 : 1) << c.what;
        test::expectEmojiMarkedText(b.model.pages.at(0), c.marked, c.what);
    }
}

// Reads the finished PDF with outside tools: which fonts it names, and what a scanner gets from a
// picture of the page. The A4 English case carries the link whose token needs encoding.
TEST(MedicalReportPdfTest, FontsAndTheCodeOfThePrintedReport)
{
    QTemporaryDir dir;
    // A token with "/" and "?" stays one encoded segment of the link.
    const QString odd = ApiEndpoints::medicalReportPublicView(u"a/b?c"_s, ApiHosts{{}, u"http://127.0.0.1:8765"_s, {}});
    int n = 0;
    for (const auto& [format, language, link] :
         {std::tuple{PageFormat::a5(), ReportLanguage::ar, kLink}, std::tuple{PageFormat::a4(), ReportLanguage::en, odd}}) {
        const Result<QByteArray> pdf = buildMedicalReportPdf(input(language, format));
        ASSERT_TRUE(pdf);
        MedicalReportSheetInput in = input(language, format);
        in.viewUrl = link;
        const Result<QByteArray> linked = buildMedicalReportPdf(in);
        ASSERT_TRUE(linked);
        const QString path = test::writeSheetFile(dir, u"report-%1.pdf"_s.arg(++n), *linked);
        ASSERT_FALSE(path.isEmpty());
        // pdffonts prints two heading lines before its rows of one font each, and mid(2) drops
        // them. The check for an empty list matters because the loop below would pass with nothing
        // to look at.
        const QStringList fonts = test::runTool(u"pdffonts"_s, {path}).split(u'\n', Qt::SkipEmptyParts).mid(2);
        ASSERT_FALSE(fonts.isEmpty());
        for (const QString& line : fonts)
            EXPECT_TRUE(line.startsWith(u"IBMPlexSansArabic-"_s) && line.contains(u" yes "_s)) << line.toStdString();
        // With -singlefile, pdftoppm adds .png to this prefix and no page number, which gives the
        // name that zbarimg opens.
        const QString prefix = dir.filePath(u"report-%1"_s.arg(n));
        test::runTool(u"pdftoppm"_s, {u"-r"_s, u"600"_s, u"-png"_s, u"-singlefile"_s, path, prefix});
        // --raw leaves out the code type before the data and trimmed() takes off the final
        // newline, so the rest must equal the link character for character, its encoded parts
        // included.
        EXPECT_EQ(test::runTool(u"zbarimg"_s, {u"-q"_s, u"--raw"_s, prefix + u".png"_s}).trimmed(), link) << n;
    }
}

// ---- printMedicalReport

class PrintMedicalReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Motion::setEnabled(false);
        window.resize(900, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        (void)preferences->saveClinic(ClinicSelection{.id = 22, .name = u"Hassan Family Clinic"_s});
    }
    // The switch is static, so leaving it off would carry over into later tests in the same
    // process.
    void TearDown() override { Motion::setEnabled(true); }

    MedicalReport report(ReportLanguage language) const
    {
        MedicalReport r;
        r.id = 91;
        r.patientId = 5;
        r.title = u"Medical report"_s;
        r.language = language;
        r.body = u"Seen today."_s;
        r.status = ReportStatus::signed_;
        r.createdAt = u"2025-03-05T10:00:00Z"_s;
        return r;
    }
    // Hands over the fixture's own shared objects, so a test can set up the printer before the
    // call and read its jobs afterwards.
    SheetPrinting printing() { return {paperSizes, printer, preferences}; }

    QWidget window;
    // Must stay above the services built from it, because members are initialised in the order
    // they are declared. Each test gets a new fixture and so a new store: a paper size saved in
    // one test isn't there in the next.
    MemoryPreferenceStore store;
    std::shared_ptr<ClinicPreferencesService> preferences = std::make_shared<ClinicPreferencesService>(store);
    std::shared_ptr<PaperSizeService> paperSizes = std::make_shared<PaperSizeService>(store);
    std::shared_ptr<RecordingPrintService> printer = std::make_shared<RecordingPrintService>();
};

// Covers success, failure and cancel with A5 saved beforehand, so no paper question comes up. The
// printer records a job in all three, but just the failure is told to the user.
TEST_F(PrintMedicalReportTest, TheJobInTheFormatInEffectAndFailuresInTheUiLanguage)
{
    (void)test::await(paperSizes->save(PaperSize::a5));
    struct Case {
        bool fail;
        bool cancel;
        std::optional<PageFormat> userFormat;
        bool told;
    };
    for (const Case& c : {Case{false, false, PageFormat::a4(), false}, Case{true, false, std::nullopt, true},
                          Case{false, true, std::nullopt, false}}) {
        // One recorder serves the three cases, so its jobs and switches are set afresh for each.
        printer->jobs.clear();
        printer->failPrint = c.fail;
        printer->cancel = c.cancel;
        printer->userFormat = c.userFormat;
        // The failing case's message can still be up when the cancelled one runs. Comparing with
        // the card seen before the call tells a new message from an old one.
        const AppSnackbarCard* before = AppSnackbar::current();
        test::await(printMedicalReport(&window, 41, u"male"_s, u"Sara Ahmed"_s, report(ReportLanguage::ar), kLink,
                                       printing()));
        ASSERT_EQ(printer->jobs.size(), 1u);
        const RecordingPrintService::Job& job = printer->jobs[0];
        EXPECT_EQ(job.jobName, u"medical-report-91"_s);
        EXPECT_EQ(job.initialFormat, PageFormat::a5());
        const bool told = AppSnackbar::current() && AppSnackbar::current() != before;
        EXPECT_EQ(told, c.told);
        if (told) {
            EXPECT_EQ(AppSnackbar::current()->message(), u"Couldn't prepare the document for printing. Try again."_s)
                << "English for an Arabic report";
        }
        // Set in the first case alone. A4 is 210 by 297 mm, which at 72 points to the inch is 595
        // by 842, so this size shows the PDF was not built for the saved A5.
        if (c.userFormat) {
            QTemporaryDir dir;
            QFile f(dir.filePath(u"job.pdf"_s));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(job.pdf);
            f.close();
            EXPECT_TRUE(test::runTool(u"pdfinfo"_s, {f.fileName()}).contains(u"595 x 842 pts"_s))
                << "built for the format the user ended up with";
        }
    }
}

// This test's store holds no paper size, so printing has to ask first; closing the question ends
// the task with no job.
TEST_F(PrintMedicalReportTest, NoPaperChosenEndsItSilently)
{
    // Kept and not awaited: the task can't finish until the modal is answered, which happens
    // further down.
    auto task = printMedicalReport(&window, 41, u"male"_s, u"Sara"_s, report(ReportLanguage::en), std::nullopt,
                                   printing());
    QApplication::processEvents();
    ResponsiveModal* modal = ResponsiveModal::current(&window);
    ASSERT_TRUE(modal) << "the paper-size question the first time";
    modal->dismiss();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(task.isReady());
    EXPECT_TRUE(printer->jobs.empty());
}

} // namespace
} // namespace orv
