/*
 * Carries sheets through layout into real PDF bytes and judges the result from outside, with
 * command-line tools that report pages, fonts and text, render pages to images and decode the QR
 * code. The fixture's temporary directory links the steps: a PDF is written there, a tool renders
 * it, and the image is read back. Two tests drive the print services instead, counting builder
 * calls to show when a sheet is built and for which format. The final test maps paper sizes in
 * points to page formats.
 */
#include "core/print/print_service.h"
#include "core/print/sheet_footer_band.h"
#include "core/print/sheet_identity.h"
#include "core/print/sheet_painter.h"
#include "sheet_test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/task_runner.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using test::sheetSection;

QString run(const QString& tool, const QStringList& args) { return test::runTool(tool, args); }

// Used both to make the footer's code and to check what is decoded from the rendered page.
const QByteArray kVerifyUrl = "https://example.invalid/mr/token-123/";

// Three pages: an Arabic and an English paragraph, a name with an emoji,
// then enough lines to flow on, and a QR in the footer block.
SheetSection specimen(const PageFormat& format)
{
    SheetBlocks body{
        SheetText{.text = QStringLiteral("تقرير طبي للمريض"), .size = 12, .direction = Qt::RightToLeft},
        SheetText{.text = QStringLiteral("Medical report 2026"), .size = 12, .direction = Qt::LeftToRight},
        SheetText{.text = QStringLiteral("Sara \U0001F600"), .size = 20, .direction = Qt::LeftToRight},
    };
    for (int i = 0; i < 80; ++i)
        body.push_back(SheetText{.text = QStringLiteral("Line %1 of the body").arg(i), .size = 10,
                                 .direction = Qt::LeftToRight});
    // As a footer block the code lands on the last page, so that is the page the test has to scan.
    SheetSection s = sheetSection(body, SheetQr{kVerifyUrl, 64});
    // Must be set before layout, since the page size decides where the flow breaks.
    s.format = format;
    return s;
}

// GoogleTest creates a fresh fixture for each test, so the tests share no files, and the directory
// is removed along with the fixture.
class SheetPdfTest : public ::testing::Test {
protected:
    // Returns the full path for the tools. Calls that keep the default name overwrite the earlier
    // file, so a test writing several sheets passes its own names.
    QString write(const QByteArray& pdf, const QString& name = QStringLiteral("sheet.pdf"))
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // ASSERT would not compile here, because it returns without a value from a method that
        // must return a string.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdf);
        // The file object closes as the method returns, which flushes the bytes before a tool
        // opens the path.
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(SheetPdfTest, PagesFontsTextQrAndEmojiOfAWrittenSheet)
{
    const Result<SheetModel> model = layoutSheet(specimen(PageFormat::a5()));
    ASSERT_TRUE(model);
    // An exact count, because the page images are opened by number further down.
    ASSERT_EQ(model->pages.size(), 3u);
    const Result<QByteArray> pdf = writeSheetPdf(*model);
    ASSERT_TRUE(pdf);
    const QString path = write(*pdf);

    const QString info = run(QStringLiteral("pdfinfo"), {path});
    // The newline in the pattern ends the number, so 30 pages would not pass as 3.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
    // Qt writes the media box in whole points.
    EXPECT_TRUE(info.contains(QStringLiteral("Page size:       420 x 595 pts"))) << info.toStdString();

    // Drops the two heading lines of the tool's table, leaving one line per font.
    const QStringList fonts = run(QStringLiteral("pdffonts"), {path}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& line : fonts) {
        // A line naming another family would mean a fallback font had crept in, for the Arabic
        // text or for the emoji.
        EXPECT_TRUE(line.startsWith(QStringLiteral("IBMPlexSansArabic-"))) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << line.toStdString(); // embedded
    }

    // The dash sends the extracted text to standard output instead of a file.
    const QString text = run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    for (const char* expected : {"Medical report 2026", "Line 0 of the body", "Line 79 of the body", "Sara"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
    // Spacing around the slash is left loose, as text extraction rebuilds spaces from glyph
    // positions.
    for (const char* counter : {"1\\s*/\\s*3", "3\\s*/\\s*3"})
        EXPECT_TRUE(text.contains(QRegularExpression(QLatin1String(counter)))) << counter;

    // Writes one image per page, named page-1.png and so on. With ten pages or more the tool pads
    // the numbers, and the names used below would no longer match.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-png"),
                                     path, dir.filePath(QStringLiteral("page"))});
    const QString last = dir.filePath(QStringLiteral("page-3.png"));
    // The raw option prints the content without the code's type in front; the trailing newline is
    // trimmed before comparing.
    const QString decoded = run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), last});
    EXPECT_EQ(decoded.trimmed(), QString::fromLatin1(kVerifyUrl));

    // The emoji is drawn in colour where the layout placed it.
    const QImage first(dir.filePath(QStringLiteral("page-1.png")));
    ASSERT_FALSE(first.isNull());
    // Points into the model, which outlives its use here. The position comes from the layout, so
    // the test ties the painted pixels to the laid-out rectangle.
    const SheetTextItem* name = nullptr;
    for (const SheetTextItem* t : test::texts(model->pages[0]))
        if (t->text.startsWith(QStringLiteral("Sara")))
            name = t;
    ASSERT_TRUE(name);
    // Layout works in points, 72 to the inch, and the image has 600 pixels to the inch: a height
    // of 20 pt spans about 167 pixels.
    const double px = 600.0 / 72.0;
    // Rounds outwards to whole pixels, so a glyph's edge is not cut off. The loops include the
    // last row and column because QRect's bottom and right are inclusive.
    const QRect box = QRectF(name->rect.topLeft() * px, name->rect.size() * px).toAlignedRect();
    int coloured = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = first.pixelColor(x, y);
            // Adds 1 for a strongly coloured, bright pixel. Black, white and grey have no
            // saturation, so ordinary text and its smoothed edges do not count.
            coloured += c.saturation() > 120 && c.value() > 120;
        }
    EXPECT_GT(coloured, 500);
}

// The print waits for the system dialog's answer without an event loop of
// its own: a cancel builds nothing, an accepted dialog prints the sheet on
// the printer chosen, and a window closed under the dialog is a cancel.
TEST_F(SheetPdfTest, TheDialogPrinterAnswersWhenItsDialogClosesWithoutALoopOfItsOwn)
{
    // Counts builder calls across the three prints, to show that a sheet is built after the dialog
    // is accepted and not before.
    int builds = 0;
    const SheetBuilderFn builder = [&](const PageFormat& f) {
        ++builds;
        return layoutSheet(specimen(f));
    };
    DialogPrintService service;
    // Held by a smart pointer so that the last part can destroy the window while a print is still
    // waiting.
    auto window = std::make_unique<QWidget>();
    window->resize(800, 600);
    window->show();
    // Finds the dialog as a child of the window. That parent link is also what makes the dialog
    // disappear with the window at the end.
    const auto openDialog = [&] { return window->findChild<QPrintDialog*>(); };

    // The call runs up to the open dialog and then suspends, so the dialog can be looked up at
    // once, before the task is awaited.
    QCoro::Task<PrintOutcome> cancelled = service.print(QStringLiteral("x"), PageFormat::a5(), builder, window.get());
    QPrintDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(cancelled.isReady()) << "answered only once the dialog closes";
    // The dialog is answered before the await; in the opposite order the await would wait for an
    // answer that nobody gives.
    dialog->reject();
    EXPECT_EQ(test::await(std::move(cancelled)), PrintOutcome::cancelled);
    EXPECT_EQ(builds, 0);
    // Also matters for the next print: a leftover dialog could be the one found there.
    EXPECT_EQ(openDialog(), nullptr) << "the dialog goes once answered";

    QCoro::Task<PrintOutcome> printed =
        service.print(QStringLiteral("medical-report-7"), PageFormat::a5(), builder, window.get());
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    // Sends the job to a PDF file, so no real printer is needed. It has to happen before the
    // dialog is answered, because the print then uses the printer as it stands.
    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog->printer()->setOutputFileName(path);
    // Finishes with the accepted result directly, without passing through accept().
    dialog->done(QDialog::Accepted);
    EXPECT_EQ(test::await(std::move(printed)), PrintOutcome::printed);
    EXPECT_EQ(builds, 1);
    EXPECT_TRUE(run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).contains(QStringLiteral("Medical report 2026")));

    QCoro::Task<PrintOutcome> orphaned = service.print(QStringLiteral("y"), PageFormat::a5(), builder, window.get());
    ASSERT_NE(openDialog(), nullptr);
    // Destroys the dialog together with its parent while the task is suspended; the task must
    // still finish, as a cancel.
    window.reset();
    EXPECT_EQ(test::await(std::move(orphaned)), PrintOutcome::cancelled);
    // Still the single build of the accepted print.
    EXPECT_EQ(builds, 1);
}

TEST_F(SheetPdfTest, TheRecordingPrinterRebuildsForTheFormatInEffect)
{
    // Records the format of each build in order, which shows both how often the builder ran and
    // what it was asked for.
    std::vector<PageFormat> built;
    const SheetBuilderFn builder = [&](const PageFormat& f) {
        built.push_back(f);
        return layoutSheet(specimen(f));
    };
    RecordingPrintService printer;
    EXPECT_EQ(test::await(printer.print(QStringLiteral("medical-report-7"), PageFormat::a5(), builder)), PrintOutcome::printed);
    // Plays the part of a user who picks another paper: the caller still passes A5, yet the
    // builder must be called with A4.
    printer.userFormat = PageFormat::a4();
    EXPECT_EQ(test::await(printer.print(QStringLiteral("medical-report-7"), PageFormat::a5(), builder)), PrintOutcome::printed);
    ASSERT_EQ(printer.jobs.size(), 2u);
    EXPECT_EQ(printer.jobs[1].jobName, QStringLiteral("medical-report-7"));
    // The job keeps the format first asked for, while the sheet itself is built for the one
    // chosen.
    EXPECT_EQ(printer.jobs[1].initialFormat, PageFormat::a5());
    EXPECT_EQ(built, (std::vector<PageFormat>{PageFormat::a5(), PageFormat::a4()}));
    // Checks the written pages too, since the builder could receive A4 while the PDF kept the old
    // size. 595.28 x 841.89 shows as 595 x 842 in whole points.
    const QString info = run(QStringLiteral("pdfinfo"), {write(printer.jobs[1].pdf)});
    EXPECT_TRUE(info.contains(QStringLiteral("595 x 842 pts"))) << info.toStdString();

    // A cancel is no failure and builds nothing; a failing build is one.
    printer.cancel = true;
    EXPECT_EQ(test::await(printer.print(QStringLiteral("x"), PageFormat::a5(), builder)), PrintOutcome::cancelled);
    // Still the two builds from before, so the cancelled print did not reach the builder.
    EXPECT_EQ(built.size(), 2u);
    printer.cancel = false;
    // Honours the requested format, which leaves the unparsable drawing as the cause of the
    // failure.
    const SheetBuilderFn broken = [](const PageFormat& f) {
        SheetSection s = sheetSection({SheetSvg{"<svg", 10, 10}});
        s.format = f;
        return layoutSheet(s);
    };
    EXPECT_EQ(test::await(printer.print(QStringLiteral("y"), PageFormat::a5(), broken)), PrintOutcome::failed);
    // A failed print is recorded as a job as well, with the layout's own error and no PDF bytes.
    EXPECT_EQ(printer.jobs.back().failure, sheet_errors::svgInvalid());
    EXPECT_TRUE(printer.jobs.back().pdf.isEmpty());
}

TEST_F(SheetPdfTest, TheFooterBandsCodeDecodesToItsLinkOnEitherPaper)
{
    const QString realistic = QStringLiteral("https://links.orvessa.example/mr/q8Zp3VwT1xYbR0dKf7LmNc2GhJs9AeUoWi5tBvXyQz4/");
    const QString prefix = QStringLiteral("https://links.orvessa.example/mr/");
    // Pads the link to exactly 200 characters, keeping one for the closing slash: the prefix has
    // 33, so 166 letters are added and 33 + 166 + 1 = 200.
    const QString longest = prefix + QString(200 - prefix.size() - 1, u'k') + u'/';
    ASSERT_EQ(longest.size(), 200);
    struct Case {
        PageFormat format;
        QString link;
        Qt::LayoutDirection direction;
    };
    // The longest link, which needs the densest code, is tried on the smaller paper. The direction
    // varies as well, so the band is scanned in mirrored form too.
    const Case cases[] = {{PageFormat::a5(), realistic, Qt::RightToLeft},
                          {PageFormat::a4(), realistic, Qt::LeftToRight},
                          {PageFormat::a5(), longest, Qt::RightToLeft}};
    int n = 0;
    for (const Case& c : cases) {
        const SheetFonts fonts = test::sheetFonts();
        // Filled by position, with the Arabic wording before its English counterpart; swapped
        // strings would still compile.
        const SheetIdentity identity{QStringLiteral("د. ليلى حسن"), QStringLiteral("Dr. Layla Hassan"),
                                     QStringLiteral("بكالوريوس طب وجراحة"), QStringLiteral("MBChB, FIBMS"),
                                     QStringLiteral("Baghdad, Al-Mansour, Street 14"), QStringLiteral("IQ-BGD-2231")};
        // Designated initialisers must follow the order in which the struct declares its fields,
        // so a new one cannot simply be added at the end.
        const SheetBlock band = sheetFooterBand({.addressLabel = QStringLiteral("Address"),
                                                 .associationName = QStringLiteral("Iraqi Medical Association"),
                                                 .bold = fonts.bold,
                                                 .brandLogoSvg = sheetBrandLogoSvg(),
                                                 .clinicAddress = identity.clinicAddress,
                                                 .registrationLabel = QStringLiteral("Clinic registration no."),
                                                 .registrationNumber = identity.registrationNumber,
                                                 .regular = fonts.regular,
                                                 .verifyCaption = QStringLiteral("Scan to verify"),
                                                 .verifyUrl = c.link,
                                                 .textDirection = c.direction});
        SheetSection s = sheetSection({doctorIdentityLines(fonts.bold, identity, fonts.regular)}, band, c.direction);
        s.format = c.format;
        const Result<SheetModel> model = layoutSheet(s);
        ASSERT_TRUE(model) << model.error().code.toStdString();
        const Result<QByteArray> pdf = writeSheetPdf(*model);
        ASSERT_TRUE(pdf);
        // A separate name for each case keeps a decode from picking up the image of the case
        // before it.
        const QString name = QStringLiteral("band-%1").arg(++n);
        const QString path = write(*pdf, name + QStringLiteral(".pdf"));

        const QString text = run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        for (const QString& expected : {QStringLiteral("Orvessa"), QStringLiteral("IQ-BGD-2231"),
                                        QStringLiteral("Dr. Layla Hassan"), QStringLiteral("Iraqi Medical Association")})
            EXPECT_TRUE(text.contains(expected)) << n << " " << expected.toStdString();

        // The single-file option renders just the first page and adds no page number to the name.
        // The band is a footer block, so it is in the image only while the sheet fits one page.
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), path, dir.filePath(name)});
        const QString decoded = run(QStringLiteral("zbarimg"),
                                    {QStringLiteral("-q"), QStringLiteral("--raw"), dir.filePath(name + QStringLiteral(".png"))});
        // Full equality, so a code that scans but carries a shortened link fails.
        EXPECT_EQ(decoded.trimmed(), c.link) << n;
    }
}

TEST(PageFormatOfPrinterTest, StandardPapersMapToTheirFormatsInEitherOrientation)
{
    // Sizes are in points. The second A4 check swaps width and height and must give the same
    // upright format.
    EXPECT_EQ(pageFormatOf(QSizeF(595.28, 841.89)), PageFormat::a4());
    EXPECT_EQ(pageFormatOf(QSizeF(841.89, 595.28)), PageFormat::a4());
    EXPECT_EQ(pageFormatOf(QSizeF(419.53, 595.28)), PageFormat::a5());
    // A size that is neither A4 nor A5 keeps its own dimensions instead of snapping to the nearest
    // of them.
    EXPECT_EQ(pageFormatOf(QSizeF(612, 792)).size, QSizeF(612, 792));
}

} // namespace
} // namespace orv
