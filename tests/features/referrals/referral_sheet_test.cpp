// The printed referral: its model as tables (pill, dates, letter, meta
// line, header), the PDF it becomes, and the print action over the
// recording print service.
#include "features/referrals/presentation/print/referral_print.h"
#include "features/referrals/presentation/print/referral_sheet.h"

#include "core/platform/preference_store.h"
#include "core/print/paper_size.h"
#include "core/print/print_service.h"
#include "core/print/sheet_footer_band.h"
#include "core/print/sheet_test_support.h"
#include "core/print/sheet_text.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/motion.h"
#include "core/util/api_endpoints.h"
#include "core/widgets/app_snackbar.h"
#include "core/print/paper_size_dialog.h"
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

#include <algorithm>
#include <cmath>
#include <functional>

namespace orv {
namespace {

using namespace Qt::StringLiterals;
using test::texts;
using test::textsOf;

// The link that input() puts into the sheet. The PDF test must read the same text back out of the
// drawn code, and two of the print tests use it as the resolver's answer.
const QString kLink = u"http://127.0.0.1:8765/r/demo-referral-77/"_s;

// With this identity set, the header prints its names and licence number and leaves out the clinic
// name and doctorName of the input. A test of those two must reset the identity first.
SheetIdentity layla()
{
    return {u"د. ليلى حسن"_s, u"Dr. Layla Hassan"_s, u"بكالوريوس طب وجراحة"_s, u"MBChB"_s,
            u"بغداد، المنصور، شارع 14"_s, u"IQ-BGD-2231"_s};
}

// A complete input that each test changes in one or two places. The letter mixes an Arabic and an
// English line.
ReferralSheetInput input(PageFormat format = PageFormat::a5())
{
    ReferralSheetInput in;
    in.brandLogoSvg = sheetBrandLogoSvg();
    in.clinicName = u"عيادة حسن العائلية"_s;
    in.doctorName = u"Dr. Layla Hassan"_s;
    // At 09:00 UTC the local day is still 5 March for offsets from -9 hours up to just under +15.
    // At -10 hours it would be 23:00 on the 4th, and the PDF test, which sets no time zone, would
    // look for the wrong date.
    in.createdAt = QDateTime(QDate(2026, 3, 5), QTime(9, 0), QTimeZone::utc());
    in.expiresAt = QDateTime(QDate(2026, 4, 4), QTime(9, 0), QTimeZone::utc());
    in.format = format;
    in.identity = layla();
    in.letter = u"يرجى تقييم المريض.\nPlease assess."_s;
    in.patientAge = 41;
    in.patientGender = u"male"_s;
    in.patientName = u"سارة أحمد"_s;
    in.referredTo = u"Dr. Samir Younis"_s;
    in.urgency = ReferralUrgency::urgent;
    in.viewUrl = kLink;
    return in;
}

using Built = test::BuiltSheet;

// The support code hands in the emoji loader and counts its calls, so the result carries both the
// page model and the number of font loads.
Built build(const ReferralSheetInput& in)
{
    return test::buildCountingEmojiLoads([&in](auto loadEmoji) { return referralSheet(in, loadEmoji); });
}

TEST(ReferralSheetTest, TheUrgencyPillInItsColours)
{
    struct Case {
        ReferralUrgency urgency;
        QString label;
        QColor background;
        QColor text;
    };
    const Case cases[] = {
        {ReferralUrgency::urgent, u"عاجلة"_s, QColor(0xFE, 0xE2, 0xE2), QColor(0xB9, 0x1C, 0x1C)},
        {ReferralUrgency::normal, u"عادية"_s, QColor(0xE2, 0xE8, 0xF0), QColor(0x33, 0x41, 0x55)},
        {ReferralUrgency::low, u"منخفضة"_s, QColor(0xDC, 0xFC, 0xE7), QColor(0x15, 0x80, 0x3D)},
    };
    for (const Case& c : cases) {
        ReferralSheetInput in = input();
        in.urgency = c.urgency;
        // This has to be a copy. The built sheet is a temporary that dies at the end of the
        // statement, and findText returns pointers into the page, so a reference here would leave
        // them dangling.
        const SheetPage page = build(in).model.pages.at(0);
        // findText gives null when no such text is printed, so the result is asserted before its
        // colour and rectangle are read.
        const SheetTextItem* label = test::findText(page, c.label);
        ASSERT_TRUE(label) << c.label.toStdString();
        EXPECT_EQ(label->color, c.text);
        // The pill's fill stands behind its label.
        bool behind = false;
        // Other shapes on the page may have the same fill, so one rectangle around the label's
        // centre is enough and later ones can't undo the match.
        for (const SheetItem& item : page.items)
            if (const auto* r = std::get_if<SheetRectItem>(&item); r && r->fill == c.background)
                behind = behind || r->rect.contains(label->rect.center());
        EXPECT_TRUE(behind) << c.label.toStdString();
        // Beside the receiving doctor, in the same bar.
        const SheetTextItem* doctor = test::findText(page, u"Dr. Samir Younis"_s);
        ASSERT_TRUE(doctor);
        EXPECT_LT(label->rect.right(), doctor->rect.left()) << "the pill sits at the end (left) in right to left";
    }

    // An urgency the letter does not know prints as none of the three.
    ReferralSheetInput in = input();
    in.urgency = ReferralUrgency::unknown;
    const SheetPage page = build(in).model.pages.at(0);
    for (const Case& c : cases)
        EXPECT_EQ(test::findText(page, c.label), nullptr) << c.label.toStdString();
}

TEST(ReferralSheetTest, DatesAreTheLocalCalendarDay)
{
    // Baghdad is at UTC+3 all year, so the expected days don't depend on the machine. The zone
    // must be in force before the sheet is built, because that is where an instant becomes a
    // calendar day.
    const test::ScopedTimeZone baghdad("Asia/Baghdad");
    const auto utc = [](int month, int day, int hour, int minute) {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute), QTimeZone::utc());
    };
    struct Case {
        QDateTime created;
        std::optional<QDateTime> expires;
        QString issued;
        QString valid;
    };
    // Local midnight is 21:00 UTC, so 20:59 and 21:30 fall on two different days: 23:59 on the 5th
    // and 00:30 on the 6th. An expiry at 23:59 UTC on 4 April is 02:59 on the 5th. A missing
    // expiry prints as a dash.
    const Case cases[] = {
        // 21:30 UTC is 00:30 on the 6th in Baghdad: the day the doctor lived.
        {utc(3, 5, 21, 30), utc(4, 4, 23, 59), u"2026-03-06"_s, u"2026-04-05"_s},
        {utc(3, 5, 20, 59), utc(4, 4, 9, 0), u"2026-03-05"_s, u"2026-04-04"_s},
        // Held with another offset: the same instant, the same local day.
        {QDateTime(QDate(2026, 3, 6), QTime(1, 0), QTimeZone(3 * 3600)), std::nullopt, u"2026-03-06"_s, u"—"_s},
        // An expiry before the creation is printed as it stands.
        {utc(3, 5, 0, 0), utc(3, 1, 0, 0), u"2026-03-05"_s, u"2026-03-01"_s},
    };
    for (const Case& c : cases) {
        ReferralSheetInput in = input();
        in.createdAt = c.created;
        in.expiresAt = c.expires;
        const SheetPage page = build(in).model.pages.at(0);
        const SheetTextItem* issued = test::findText(page, c.issued);
        ASSERT_TRUE(issued) << c.issued.toStdString() << " in " << textsOf(page).join(u'|').toStdString();
        // The date carries its own left-to-right direction although the rows around it are laid
        // out from the right.
        EXPECT_EQ(issued->direction, Qt::LeftToRight);
        EXPECT_TRUE(test::findText(page, c.valid)) << c.valid.toStdString();
        const SheetTextItem* label = test::findText(page, u"تاريخ الإصدار"_s);
        ASSERT_TRUE(label);
        // In a right-to-left row the label comes first, at the right, so its left edge must lie
        // beyond the right edge of the value.
        EXPECT_GT(label->rect.left(), issued->rect.right()) << "label and value pushed to the two sides";
    }
}

TEST(ReferralSheetTest, LetterAlignmentIsTheLettersAndEachLineKeepsItsOwnDirection)
{
    struct Line {
        QString text;
        Qt::LayoutDirection direction;
    };
    // Alignment has one value for the whole letter, while direction is set line by line. In the
    // HbA1c case the middle line reads from the left but still stands at the right margin with its
    // Arabic neighbours. A missing letter and one of spaces and line breaks alone both print the
    // same Arabic placeholder.
    struct Case {
        std::optional<QString> letter;
        bool right; // the alignment of every line
        std::vector<Line> lines;
    };
    const Case cases[] = {
        {std::nullopt, true, {{u"لا يوجد خطاب."_s, Qt::RightToLeft}}},
        {u"  \n \n"_s, true, {{u"لا يوجد خطاب."_s, Qt::RightToLeft}}},
        {u"Dear colleague,\nPlease assess."_s, false,
         {{u"Dear colleague,"_s, Qt::LeftToRight}, {u"Please assess."_s, Qt::LeftToRight}}},
        {u"زميلي العزيز،\nHbA1c 9.1%\nمع الشكر"_s, true,
         {{u"زميلي العزيز،"_s, Qt::RightToLeft}, {u"HbA1c 9.1%"_s, Qt::LeftToRight}, {u"مع الشكر"_s, Qt::RightToLeft}}},
        // Leading spaces of a line stay; the trim is of the whole letter.
        {u"Line one\n    indented"_s, false, {{u"Line one"_s, Qt::LeftToRight}, {u"    indented"_s, Qt::LeftToRight}}},
    };
    const ReferralSheetInput base = input();
    // QMarginsF takes left, top, right, bottom. These figures must match the margins of the sheet
    // itself, since the text edges below are compared with them to half a point. A change of the
    // sheet's side margins has to be made here too.
    const QMarginsF margins = PaperSpec::of(base.format, QMarginsF(18, 16, 18, 16)).margins;
    const double right = base.format.size.width() - margins.right();
    for (const Case& c : cases) {
        ReferralSheetInput in = base;
        in.letter = c.letter;
        const SheetPage page = build(in).model.pages.at(0);
        for (const Line& line : c.lines) {
            const SheetTextItem* t = test::findText(page, line.text);
            ASSERT_TRUE(t) << line.text.toStdString() << " in " << textsOf(page).join(u'|').toStdString();
            EXPECT_EQ(t->direction, line.direction) << line.text.toStdString();
            if (c.right) {
                EXPECT_NEAR(t->rect.right(), right, 0.5) << line.text.toStdString();
            } else {
                EXPECT_NEAR(t->rect.left(), margins.left(), 0.5) << line.text.toStdString();
            }
        }
    }
}

TEST(ReferralSheetTest, ABlankLineIsFivePointsOfSpace)
{
    ReferralSheetInput tight = input();
    tight.letter = u"One\nTwo"_s;
    ReferralSheetInput spaced = input();
    spaced.letter = u"One\n   \nTwo"_s;
    // Measured from the top of one line to the top of the next, the gap includes the line height.
    // Subtracting the tight gap from the spaced one cancels that height, which leaves the 5 points
    // whatever the font. The middle line holds three spaces, so spaces alone count as blank.
    const auto gap = [](const ReferralSheetInput& in) {
        const SheetPage page = build(in).model.pages.at(0);
        return test::findText(page, u"Two"_s)->rect.top() - test::findText(page, u"One"_s)->rect.top();
    };
    EXPECT_NEAR(gap(spaced) - gap(tight), 5, 0.01);
}

TEST(ReferralSheetTest, TheMetaLineSaysOnlyWhatIsKnown)
{
    // The months flag changes only the unit of a known age: 3 with the flag set gives months,
    // while the flag without an age leaves just the gender word. With neither part known there is
    // no line at all, which is not the same as an empty line. A null gender string counts as
    // unknown.
    struct Case {
        std::optional<int> age;
        bool months;
        std::optional<QString> gender;
        std::optional<QString> line;
    };
    const Case cases[] = {
        {2, false, u"male"_s, u"2 سنة، ذكر"_s},
        {3, true, u"female"_s, u"3 أشهر، أنثى"_s},
        {std::nullopt, false, u"male"_s, u"ذكر"_s},
        {std::nullopt, true, u"female"_s, u"أنثى"_s},
        // Neither "male" nor "female" exactly: no gender word at all.
        {40, false, std::nullopt, u"40 سنة"_s},
        {40, false, u"Male"_s, u"40 سنة"_s},
        {40, false, u"other"_s, u"40 سنة"_s},
        {std::nullopt, false, std::nullopt, std::nullopt},
        {std::nullopt, false, QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        // The direct call is the check for the cases without a line, because the page then offers
        // no particular text to look for.
        EXPECT_EQ(referralPatientMetaLine(c.age, c.months, c.gender), c.line)
            << c.gender.value_or(u"none"_s).toStdString();
        ReferralSheetInput in = input();
        in.patientAge = c.age;
        in.patientAgeInMonths = c.months;
        in.patientGender = c.gender;
        const QStringList shown = textsOf(build(in).model.pages.at(0));
        // filter matches parts of texts, so the word for female may not appear anywhere on the
        // page unless that was the gender given. An empty optional never equals a string, so the
        // cases without a gender need an empty result.
        EXPECT_TRUE(shown.filter(u"أنثى"_s).isEmpty() || c.gender == u"female"_s) << shown.join(u'|').toStdString();
        if (c.line) {
            EXPECT_TRUE(shown.contains(*c.line)) << c.line->toStdString();
        }
    }
}

TEST(ReferralSheetTest, HeaderWithAndWithoutIdentity)
{
    struct Case {
        bool identity;
        std::optional<QString> doctor;
    };
    // With an identity the separate doctor name is ignored, so "Dr. X" must not appear. Without
    // one the name is printed trimmed, and a blank or missing name prints nothing.
    for (const Case& c : {Case{true, u"Dr. X"_s}, Case{false, u"  Dr. Layla  "_s}, Case{false, u"  "_s},
                         Case{false, std::nullopt}}) {
        ReferralSheetInput in = input();
        if (!c.identity)
            in.identity.reset();
        in.doctorName = c.doctor;
        const SheetPage page = build(in).model.pages.at(0);
        const QStringList shown = textsOf(page);
        EXPECT_EQ(shown.contains(u"عيادة حسن العائلية"_s), !c.identity);
        // contains compares whole texts, so "Dr. Layla" is found only if the spaces around it were
        // removed, and the identity's longer "Dr. Layla Hassan" can't be taken for it.
        EXPECT_EQ(shown.contains(u"Dr. Layla"_s), !c.identity && c.doctor && !c.doctor->trimmed().isEmpty());
        EXPECT_EQ(shown.contains(u"د. ليلى حسن"_s), c.identity);
        EXPECT_EQ(shown.contains(u"IQ-BGD-2231"_s), c.identity);
        EXPECT_FALSE(shown.contains(u"Dr. X"_s));
        // The band's brand, QR and caption are there either way.
        EXPECT_EQ(shown.filter(QRegularExpression(u"^امسح"_s)).size(), 1);
        // The green mark at the right edge, 28 square.
        std::optional<QRectF> mark;
        // Only the first green rectangle in item order is kept, so the mark must come before any
        // other shape with that fill.
        for (const SheetItem& item : page.items)
            if (const auto* r = std::get_if<SheetRectItem>(&item); r && r->fill == sheet::green && !mark)
                mark = r->rect;
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->size(), QSizeF(28, 28));
        // The mark ends at the right margin: a page about 420 points wide less 18 puts its right
        // edge near 402.
        EXPECT_NEAR(mark->right(), in.format.size.width() - 18, 1e-6);
    }
}

TEST(ReferralSheetTest, AnEmojiInAnyPrintedTextGetsTheEmojiFont)
{
    const QString face = u"\U0001F600"_s;
    struct Case {
        const char* what;
        // The clinic and doctor cases also reset the identity, because their names are printed
        // only without one. With the identity left in place the emoji would never reach the page
        // and the case could not pass.
        std::function<void(ReferralSheetInput&)> spoil;
        QString marked; // the printed text that must carry the fallback; empty: no emoji
    };
    const Case cases[] = {
        {"patient", [&](ReferralSheetInput& in) { in.patientName = u"سارة "_s + face; }, u"سارة "_s + face},
        {"receiving doctor", [&](ReferralSheetInput& in) { in.referredTo = u"Dr. Samir "_s + face; },
         u"Dr. Samir "_s + face},
        {"letter", [&](ReferralSheetInput& in) { in.letter = u"Thanks "_s + face; }, u"Thanks "_s + face},
        {"clinic", [&](ReferralSheetInput& in) { in.identity.reset(); in.clinicName = u"عيادة "_s + face; },
         u"عيادة "_s + face},
        {"doctor", [&](ReferralSheetInput& in) { in.identity.reset(); in.doctorName = u"Dr. Layla "_s + face; },
         u"Dr. Layla "_s + face},
        {"none", [](ReferralSheetInput&) {}, QString()},
    };
    for (const Case& c : cases) {
        ReferralSheetInput in = input();
        c.spoil(in);
        const Built b = build(in);
        // The emoji font is loaded only if a printed text needs it, so an ordinary referral must
        // cause no load, and a sheet with one such text must cause exactly one.
        EXPECT_EQ(b.emojiLoads, c.marked.isEmpty() ? 0 : 1) << c.what;
        test::expectEmojiMarkedText(b.model.pages.at(0), c.marked, c.what);
    }
}

TEST(ReferralSheetTest, ALongLetterFlowsOverPagesWithTheBandOnTheLastOnly)
{
    ReferralSheetInput in = input();
    QStringList lines;
    // Lines go in turns: Arabic, English, empty. Of the numbers 0 to 1999, 667 leave remainder 0,
    // 667 leave remainder 1 and 666 leave remainder 2, so 667 + 667 = 1334 lines carry text.
    for (int i = 0; i < 2000; ++i)
        lines << (i % 3 == 0 ? u"سطر رقم %1 من الخطاب"_s.arg(i) : i % 3 == 1 ? u"Line %1 of the letter"_s.arg(i) : QString());
    in.letter = lines.join(u'\n');
    const Built b = build(in);
    const int pages = int(b.model.pages.size());
    // Several pages are needed so that the checks also meet middle pages, which have neither the
    // first page's opening nor the last page's band.
    ASSERT_GT(pages, 5);
    int printed = 0;
    for (int i = 0; i < pages; ++i) {
        const SheetPage& page = b.model.pages[size_t(i)];
        const bool last = i == pages - 1;
        int qr = 0;
        for (const SheetItem& item : page.items)
            qr += std::holds_alternative<SheetQrItem>(item);
        EXPECT_EQ(qr, last ? 1 : 0) << i;
        const QStringList shown = textsOf(page);
        EXPECT_EQ(shown.filter(QRegularExpression(u"^امسح"_s)).size(), last ? 1 : 0) << i;
        // Each page carries its own number and the total, so the total must be known by the time
        // the page texts are final.
        EXPECT_TRUE(shown.contains(u"%1 / %2"_s.arg(i + 1).arg(pages))) << i;
        EXPECT_EQ(shown.contains(u"Dr. Layla Hassan"_s), true) << "the header on every page " << i;
        EXPECT_EQ(shown.contains(u"إحالة إلى"_s), i == 0) << i;
        // Each written line is short enough to stay one text item and is counted by its start. The
        // sum over the pages falls if a page break loses a line and rises if one is printed on
        // both sides of the break.
        printed += int(shown.filter(QRegularExpression(u"^(سطر رقم|Line) \\d+"_s)).size());
    }
    EXPECT_EQ(printed, 1334) << "every written line once";
}

// This test and the others that inspect a PDF run the Poppler command line tools and zbarimg, so
// those programs must be installed where the tests run.
TEST(ReferralPdfTest, FontsTextAndTheCodeOfThePrintedReferral)
{
    QTemporaryDir dir;
    struct Case {
        PageFormat format;
        QString size;
        QString doctor;
    };
    // The A4 case has an emoji in the doctor's name. The font check below still applies to it, so
    // the emoji may not bring another font into the PDF's font list.
    const Case cases[] = {{PageFormat::a5(), u"420 x 595 pts"_s, u"Dr. Samir Younis"_s},
                          {PageFormat::a4(), u"595 x 842 pts"_s, u"Dr. Samir \U0001F600"_s}};
    int n = 0;
    for (const Case& c : cases) {
        ReferralSheetInput in = input(c.format);
        in.referredTo = c.doctor;
        const Result<QByteArray> pdf = buildReferralPdf(in);
        ASSERT_TRUE(pdf);
        const QString path = test::writeSheetFile(dir, u"referral-%1.pdf"_s.arg(++n), *pdf);
        ASSERT_FALSE(path.isEmpty());
        const QString info = test::runTool(u"pdfinfo"_s, {path});
        EXPECT_TRUE(info.contains(c.size)) << info.toStdString();
        // pdffonts prints a row of column names and a row of dashes before the fonts, and mid(2)
        // drops both. An empty remainder is asserted against, since the loop would otherwise pass
        // without checking anything.
        const QStringList fonts = test::runTool(u"pdffonts"_s, {path}).split(u'\n', Qt::SkipEmptyParts).mid(2);
        ASSERT_FALSE(fonts.isEmpty());
        for (const QString& line : fonts) {
            EXPECT_TRUE(line.startsWith(u"IBMPlexSansArabic-"_s)) << line.toStdString();
            EXPECT_TRUE(line.contains(u" yes "_s)) << "embedded subset: " << line.toStdString();
        }
        const QString text = test::runTool(u"pdftotext"_s, {path, u"-"_s});
        for (const QString& expected : {u"2026-03-05"_s, u"2026-04-04"_s, u"IQ-BGD-2231"_s, u"Please assess."_s})
            EXPECT_TRUE(text.contains(expected)) << n << " " << expected.toStdString();
        const QString prefix = dir.filePath(u"referral-%1"_s.arg(n));
        // With -singlefile the image is named after the prefix with no page number, which is why
        // the next call can simply add ".png".
        test::runTool(u"pdftoppm"_s, {u"-r"_s, u"600"_s, u"-png"_s, u"-singlefile"_s, path, prefix});
        // --raw leaves out the code type that zbarimg normally puts before the data. The output
        // ends in a line break, hence the trim before comparing.
        const QString decoded = test::runTool(u"zbarimg"_s, {u"-q"_s, u"--raw"_s, prefix + u".png"_s});
        EXPECT_EQ(decoded.trimmed(), kLink) << n;
    }
}

// Word boxes of a PDF page as pdftotext gives them.
struct ReferralPdfWord {
    QString text;
    double xMin = 0;
    double xMax = 0;
    double yMin = 0;
};

// The boxes are in points, with y measured from the top of the page. Output that doesn't match the
// pattern gives an empty list, which the caller notices when its words are not found.
QList<ReferralPdfWord> referralPdfWords(const QString& path)
{
    const QString html = test::runTool(u"pdftotext"_s, {u"-bbox"_s, path, u"-"_s});
    static const QRegularExpression word(
        uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re"_s);
    QList<ReferralPdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // The pattern captures xMin, yMin, xMax and then the text, while the struct holds text,
        // xMin, xMax, yMin. That is why the groups are taken in the order 4, 1, 3, 2.
        words.push_back({m.captured(4), m.captured(1).toDouble(), m.captured(3).toDouble(), m.captured(2).toDouble()});
    }
    return words;
}

// A printed English sentence that names an Arabic patient and reason reads
// from the left, its words in their written order along the line.
TEST(ReferralPdfTest, AnEnglishLetterLineWithArabicNamesReadsFromTheLeft)
{
    QTemporaryDir dir;
    ReferralSheetInput in = input();
    in.letter = u"I am referring أحمد كريم العبيدي for خفقان منذ ثلاثة أسابيع."_s;
    const Result<QByteArray> pdf = buildReferralPdf(in);
    ASSERT_TRUE(pdf);
    const QString path = test::writeSheetFile(dir, u"mixed.pdf"_s, *pdf);
    ASSERT_FALSE(path.isEmpty());
    const QList<ReferralPdfWord> words = referralPdfWords(path);
    // Returns the first word with exactly this text, or null. The pointer refers into the list,
    // which stays unchanged for the rest of the test.
    const auto find = [&](const QString& text) -> const ReferralPdfWord* {
        for (const ReferralPdfWord& w : words)
            if (w.text == text)
                return &w;
        return nullptr;
    };
    const ReferralPdfWord* first = find(u"I"_s);
    const ReferralPdfWord* verb = find(u"referring"_s);
    const ReferralPdfWord* link = find(u"for"_s);
    ASSERT_TRUE(first && verb && link) << words.size() << " words";
    // Comparing x positions says something about reading order only if the words share a line, so
    // that is checked first.
    EXPECT_NEAR(first->yMin, link->yMin, 1.0) << "one line";
    EXPECT_LT(first->xMax, verb->xMin);
    EXPECT_LT(verb->xMax, link->xMin);
    // The line starts at the left margin (18 pt) and ends after the reason.
    EXPECT_NEAR(first->xMin, 18, 3);
    double lineEnd = 0;
    for (const ReferralPdfWord& w : words)
        if (std::abs(w.yMin - link->yMin) < 1.0)
            lineEnd = std::max(lineEnd, w.xMax);
    // The Arabic words are not looked up by text. That the line goes on for more than 40 points
    // after "for" shows that the reason is printed there.
    EXPECT_GT(lineEnd, link->xMax + 40) << "the reason follows \"for\"";
}

// ---- printReferral

class PrintReferralTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The switch is static and so outlives this fixture. TearDown turns it on again, and
        // GoogleTest runs TearDown even when the assertion in SetUp fails.
        Motion::setEnabled(false);
        window.resize(900, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        (void)preferences->saveClinic(ClinicSelection{.id = 22, .name = u"عيادة حسن العائلية"_s});
    }
    void TearDown() override { Motion::setEnabled(true); }

    // The token decides where the link comes from: with one, it is built from the token; with
    // nullopt, printReferral has to ask the resolver. No expiry is set.
    Referral referral(std::optional<QString> token) const
    {
        Referral r;
        r.id = 77;
        r.patientId = 5;
        r.patientName = u"سارة أحمد"_s;
        r.contactName = u"Dr. Samir Younis"_s;
        r.urgency = ReferralUrgency::low;
        r.letter = u"Please assess."_s;
        r.token = std::move(token);
        r.createdAt = QDateTime(QDate(2026, 3, 5), QTime(9, 0), QTimeZone::utc());
        return r;
    }
    SheetPrinting printing() { return {paperSizes, printer, preferences}; }
    // Looks first at the content of the window's current modal, then among the window's children,
    // so the dialog is found either way it may be shown. A modal with other content falls through
    // to the second search, and null means that no question is open.
    PaperSizeDialog* paperDialog() const
    {
        ResponsiveModal* modal = ResponsiveModal::current(&window);
        if (modal)
            if (auto* d = qobject_cast<PaperSizeDialog*>(modal->content()))
                return d;
        return window.findChild<PaperSizeDialog*>();
    }
    // Gives an empty string both when there is no card and when the card is no longer shown, so an
    // old message that has gone does not count.
    QString snackbar() const
    {
        AppSnackbarCard* card = AppSnackbar::current();
        return card && card->isShown() ? card->message() : QString();
    }

    QWidget window;
    // Members are built in the order they are declared, and both services below are constructed
    // with the store. It has to stay above them, which also means it is destroyed after them.
    MemoryPreferenceStore store;
    std::shared_ptr<ClinicPreferencesService> preferences = std::make_shared<ClinicPreferencesService>(store);
    std::shared_ptr<PaperSizeService> paperSizes = std::make_shared<PaperSizeService>(store);
    std::shared_ptr<RecordingPrintService> printer = std::make_shared<RecordingPrintService>();
};

TEST_F(PrintReferralTest, TheLinkFromTheTokenOrOneResolveThenTheJob)
{
    (void)test::await(paperSizes->save(PaperSize::a4));
    struct Case {
        std::optional<QString> token;
        std::optional<QString> resolved;
        int resolves;
        QString link;
    };
    // The first case gives a token and a working resolver with a different answer. The resolver
    // must stay uncalled, and the code read from the job shows which link was used. The second has
    // no token and must ask exactly once.
    const Case cases[] = {
        {u"tok-1"_s, u"http://unused/"_s, 0, ApiEndpoints::referralViewer(u"tok-1"_s)},
        {std::nullopt, kLink, 1, kLink},
    };
    for (const Case& c : cases) {
        // The printer is shared by all rounds of the loop, so without this the second round would
        // find two jobs instead of one.
        printer->jobs.clear();
        int resolves = 0;
        const std::optional<QString> answer = c.resolved;
        // A lambda coroutine reads its captures through the lambda object and not from its own
        // frame, so that object must live until the task has ended. Here the await below finishes
        // first.
        ReferralUrlResolver resolve = [&resolves, answer]() -> QCoro::Task<std::optional<QString>> {
            ++resolves;
            co_return answer;
        };
        test::await(printReferral(&window, 41, u"male"_s, referral(c.token), resolve, printing()));
        EXPECT_EQ(resolves, c.resolves);
        ASSERT_EQ(printer->jobs.size(), 1u);
        const RecordingPrintService::Job& job = printer->jobs[0];
        EXPECT_EQ(job.jobName, u"referral-77"_s);
        EXPECT_EQ(job.initialFormat, PageFormat::a4());
        ASSERT_FALSE(job.pdf.isEmpty());
        QTemporaryDir dir;
        const QString path = dir.filePath(u"job.pdf"_s);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(job.pdf);
        // Closing writes the buffered bytes to disk. Without it the tool started next could read
        // an incomplete PDF.
        f.close();
        test::runTool(u"pdftoppm"_s, {u"-r"_s, u"400"_s, u"-png"_s, u"-singlefile"_s, path, dir.filePath(u"job"_s)});
        EXPECT_EQ(test::runTool(u"zbarimg"_s, {u"-q"_s, u"--raw"_s, dir.filePath(u"job.png"_s)}).trimmed(), c.link);
    }
}

TEST_F(PrintReferralTest, NoLinkToldWithoutAskingForPaper)
{
    ReferralUrlResolver none = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    // Two ways to have no link: a resolver that answers with nothing, and no resolver at all. An
    // empty one must be noticed before it is called.
    for (const ReferralUrlResolver& resolve : {none, ReferralUrlResolver{}}) {
        // The task is held and not awaited, so that the state can be examined right after it
        // starts. If it stopped at a question, isReady would be false.
        auto printing_ = printReferral(&window, 41, u"male"_s, referral(std::nullopt), resolve, printing());
        QApplication::processEvents();
        EXPECT_FALSE(paperDialog()) << "no paper-size question without a link";
        EXPECT_TRUE(printing_.isReady());
        EXPECT_EQ(snackbar(), u"Couldn't get the link. Try again."_s);
        EXPECT_TRUE(printer->jobs.empty());
    }
}

TEST_F(PrintReferralTest, AFailedPrintIsToldInTheUiLanguageWhileTheSheetStaysArabic)
{
    (void)test::await(paperSizes->save(PaperSize::a5));
    struct Case {
        bool fail;
        bool cancel;
        QString message;
    };
    for (const Case& c : {Case{true, false, u"Couldn't print the referral. Try again."_s}, Case{false, true, QString()}}) {
        printer->jobs.clear();
        // Both flags are set in each round because the printer keeps them: the failure of the
        // first round would otherwise carry over into the cancelled one.
        printer->failPrint = c.fail;
        printer->cancel = c.cancel;
        // The card of the failed print may still be up in the second round. Comparing with the
        // card from before the call tells a new message from a remaining one.
        const AppSnackbarCard* before = AppSnackbar::current();
        // An empty resolver is enough here, since the referral has a token and the link comes from
        // that.
        test::await(printReferral(&window, std::nullopt, std::nullopt, referral(u"tok"_s), {}, printing()));
        ASSERT_EQ(printer->jobs.size(), 1u);
        const bool told = AppSnackbar::current() && AppSnackbar::current() != before;
        EXPECT_EQ(told, !c.message.isEmpty()) << "a cancelled dialog is no failure";
        if (told) {
            EXPECT_EQ(snackbar(), c.message);
        }
        if (c.fail) {
            QTemporaryDir dir;
            QFile f(dir.filePath(u"failed.pdf"_s));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(printer->jobs[0].pdf);
            f.close();
            const QString text = test::runTool(u"pdftotext"_s, {f.fileName(), u"-"_s});
            // One character of the Arabic block, U+0600 to U+06FF, is enough. The letter and the
            // contact's name are in English, but the message language must not affect the sheet's
            // own labels.
            EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() >= 0x0600 && ch.unicode() <= 0x06FF; }))
                << "the sheet is still Arabic: " << text.toStdString();
        }
    }
}

TEST_F(PrintReferralTest, AViewClosedWhileTheLinkIsResolvedEndsIt)
{
    // The view has two possible owners, this pointer and its parent window. The pointer is local
    // and goes first, and a destroyed widget leaves its parent, so it is deleted once even if an
    // assertion ends the test early.
    auto view = std::make_unique<QWidget>(&window);
    view->show();
    std::coroutine_handle<> parked;
    // An awaiter that always suspends and stores the coroutine's handle in the test's variable.
    // The test can then close the view at exactly the point where the link is still awaited.
    struct Park {
        std::coroutine_handle<>* slot;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { *slot = h; }
        // The resolver does deliver a link in the end, so an early finish can't be put down to a
        // missing one.
        std::optional<QString> await_resume() const noexcept { return QString(kLink); }
    };
    ReferralUrlResolver resolve = [&parked]() -> QCoro::Task<std::optional<QString>> {
        auto link = co_await Park{&parked};
        co_return link;
    };
    auto task = printReferral(view.get(), 41, u"male"_s, referral(std::nullopt), resolve, printing());
    // A handle here proves that printReferral got as far as the resolver and is waiting. Without
    // it resume would be called on a null handle, which is undefined.
    ASSERT_TRUE(parked);
    view.reset();
    // resume runs the resolver to its end and then the waiting printReferral, all within this
    // call, so the task can be checked at once with no event loop. After the await, printReferral
    // must not touch the deleted view.
    parked.resume();
    EXPECT_TRUE(task.isReady());
    EXPECT_FALSE(paperDialog());
    EXPECT_TRUE(printer->jobs.empty());
    EXPECT_EQ(snackbar(), QString());
}

} // namespace
} // namespace orv
