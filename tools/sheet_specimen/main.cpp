// orv_sheet_specimen: the sheet kit by eye.
//   --lang en|ar --theme light|dark      language and theme of the window
//   --pdf FILE --paper a5|a4             write the specimen and exit
//   --dialog-shot FILE [--hover a5|a4]   render the paper-size question
//   --prefs FILE                         preference file of the print run
// Without --pdf or --dialog-shot it prints: the paper size is asked when
// none is remembered, then the system print dialog opens; it prints twice,
// then exits.
#include "core/platform/preference_store.h"
#include "core/print/paper_size_dialog.h"
#include "core/print/print_service.h"
#include "core/print/sheet_painter.h"
#include "core/theme/app_text.h"
#include "core/theme/app_theme.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "core/widgets/responsive_modal.h"
#include "specimen.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEnterEvent>
#include <QFile>
#include <QPainter>
#include <QTimer>

#include <cstdio>

using namespace orv;

namespace {

class SpecimenWindow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The colour is looked up at each paint rather than stored, so the window follows the
        // theme in force.
        p.fillRect(rect(), Qv2Palette::of(this).appBg());
    }
};

// Returns the exit code 1 so that main can report and leave in one statement; it does not end the
// program itself.
int die(const QString& message)
{
    std::fprintf(stderr, "orv_sheet_specimen: %s\n", qPrintable(message));
    return 1;
}

// A coroutine that outlives the call that starts it. Its parameters are copied into its frame, but
// the pointers are not followed, so window, sizes and printer must live until it finishes; main
// keeps them as locals across app.exec(). The second run shows what happens once a size has been
// remembered by the first.
QCoro::Task<int> printTwice(QWidget* window, PaperSizeService* sizes, PrintService* printer, bool arabic)
{
    for (int run = 1; run <= 2; ++run) {
        const std::optional<PaperSize> size = co_await resolvePaperSize(window, *sizes);
        if (!size) {
            std::printf("print %d: no paper size, nothing printed\n", run);
            // Declining the size ends this run only; the next one asks again if still nothing is
            // remembered.
            continue;
        }
        const QString job = QStringLiteral("sheet-specimen");
        const PageFormat format = PageFormat::of(*size);
        // Captures the language by value, so the builder does not depend on this frame. The job,
        // format and builder are named locals, which stay alive in the coroutine's frame while the
        // print is awaited.
        const SheetBuilderFn build = [arabic](const PageFormat& f) { return buildSpecimen(f, arabic); };
        QCoro::Task<PrintOutcome> printed = printer->print(job, format, build, window);
        const PrintOutcome outcome = co_await std::move(printed);
        std::printf("print %d: %s on %s\n", run,
                    outcome == PrintOutcome::printed ? "printed" : outcome == PrintOutcome::cancelled ? "cancelled" : "failed",
                    qPrintable(paperSizeKey(*size)));
        // Flushed so that the result is out before the next run waits for the user, even when the
        // output goes to a file.
        std::fflush(stdout);
    }
    co_return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orv_sheet_specimen"));
    QCommandLineParser cli;
    // An option with a value name takes a value, and a fourth string is its default.
    // rx-no-identity has neither and is a plain flag, asked for with isSet().
    cli.addOptions({{QStringLiteral("lang"), QStringLiteral("en or ar"), QStringLiteral("lang"), QStringLiteral("en")},
                    {QStringLiteral("theme"), QStringLiteral("light or dark"), QStringLiteral("theme"),
                     QStringLiteral("light")},
                    {QStringLiteral("pdf"), QStringLiteral("write the specimen here"), QStringLiteral("file")},
                    {QStringLiteral("paper"), QStringLiteral("a5 or a4"), QStringLiteral("paper"), QStringLiteral("a5")},
                    {QStringLiteral("dialog-shot"), QStringLiteral("render the paper-size question here"),
                     QStringLiteral("file")},
                    {QStringLiteral("hover"), QStringLiteral("option under the pointer"), QStringLiteral("paper")},
                    {QStringLiteral("prefs"), QStringLiteral("preference file"), QStringLiteral("file")},
                    {QStringLiteral("rx-drugs"), QStringLiteral("write a prescription of this many drugs instead"),
                     QStringLiteral("count")},
                    {QStringLiteral("rx-no-identity"), QStringLiteral("the prescription without a printed identity")},
                    {QStringLiteral("referral-lines"), QStringLiteral("write a doctor referral with a letter of this many lines instead"),
                     QStringLiteral("count")},
                    {QStringLiteral("report-lines"), QStringLiteral("write a medical report of this many lines (in --lang) instead"),
                     QStringLiteral("count")}});
    cli.addHelpOption();
    // Exits by itself on --help or an unknown option, so what follows sees only known options.
    cli.process(app);

    // Only the exact values "ar" and "dark" switch; any other word quietly gives English or light.
    const bool arabic = cli.value(QStringLiteral("lang")) == QLatin1String("ar");
    const bool dark = cli.value(QStringLiteral("theme")) == QLatin1String("dark");
    // Named although unused, so that the result lives until main returns and is not dropped at the
    // end of the statement.
    [[maybe_unused]] auto fonts = AppText::preload();
    AppTheme::apply(AppTheme::of(dark, QLocale(arabic ? QLocale::Arabic : QLocale::English)), &app);

    if (cli.isSet(QStringLiteral("pdf"))) {
        const std::optional<PaperSize> size = paperSizeFromKey(cli.value(QStringLiteral("paper")));
        if (!size)
            return die(QStringLiteral("--paper is a5 or a4"));
        const bool rx = cli.isSet(QStringLiteral("rx-drugs"));
        const bool referral = cli.isSet(QStringLiteral("referral-lines"));
        const bool report = cli.isSet(QStringLiteral("report-lines"));
        // When several kinds are asked for, the first in this order wins: report, referral,
        // prescription, then the plain specimen. With both --report-lines and --rx-drugs a report
        // is written. A count that is not a number becomes 0 through toInt(). Leaving out the
        // printed identity applies to the first three kinds only.
        Result<SheetModel> model = report
            ? medicalReportSheet(specimenReport(PageFormat::of(*size), cli.value(QStringLiteral("report-lines")).toInt(),
                                                arabic, !cli.isSet(QStringLiteral("rx-no-identity"))))
            : referral
            ? referralSheet(specimenReferral(PageFormat::of(*size), cli.value(QStringLiteral("referral-lines")).toInt(),
                                             !cli.isSet(QStringLiteral("rx-no-identity"))))
            : rx ? prescriptionSheet(specimenPrescription(PageFormat::of(*size), cli.value(QStringLiteral("rx-drugs")).toInt(),
                                                        !cli.isSet(QStringLiteral("rx-no-identity"))),
                                   SystemClock::instance())
               : buildSpecimen(PageFormat::of(*size), arabic);
        if (!model)
            return die(QStringLiteral("specimen not built: ") + model.error().code);
        Result<QByteArray> pdf = writeSheetPdf(*model, QStringLiteral("sheet-specimen"));
        if (!pdf)
            return die(QStringLiteral("specimen not written: ") + pdf.error().code);
        QFile out(cli.value(QStringLiteral("pdf")));
        // The number of bytes written is compared with the size of the document, so a short write
        // counts as a failure as well as a file that cannot be opened.
        if (!out.open(QIODevice::WriteOnly) || out.write(*pdf) != pdf->size())
            return die(QStringLiteral("cannot write ") + out.fileName());
        // The link is chosen in the same order as the model above. A new kind of sheet has to be
        // added in both places, or the printed link would belong to another sheet.
        std::printf("%zu pages\nverify %s\n", model->pages.size(),
                    qPrintable(report ? specimenReportLink() : referral ? specimenReferralLink() : rx ? specimenPrescriptionLink() : specimenVerifyUrl()));
        return 0;
    }

    SpecimenWindow window;
    window.setWindowTitle(QStringLiteral("Orvessa sheet specimen"));
    window.resize(900, 640);

    if (cli.isSet(QStringLiteral("dialog-shot"))) {
        window.show();
        // The task is held but not awaited: the question stays open and unanswered while the
        // picture is taken.
        auto shown = showPaperSizeDialog(&window);
        ResponsiveModal* modal = ResponsiveModal::current(&window);
        // Both steps may fail: there may be no current modal, or its content may be another
        // widget. Either leaves the pointer null and ends the program before it is used.
        auto* dialog = modal ? qobject_cast<PaperSizeDialog*>(modal->content()) : nullptr;
        if (!dialog)
            return die(QStringLiteral("no dialog"));
        // Lets pending layout and show events run first, as no event loop is running in this
        // branch.
        QApplication::processEvents();
        if (const auto hover = paperSizeFromKey(cli.value(QStringLiteral("hover")))) {
            // There is no real pointer over the window, so the option is sent an enter event by
            // hand. sendEvent delivers it before returning, and so before the grab below.
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(dialog->option(*hover), &enter);
        }
        if (!window.grab().save(cli.value(QStringLiteral("dialog-shot"))))
            return die(QStringLiteral("cannot save the shot"));
        modal->dismiss();
        return 0;
    }

    // Needed only from here on; the PDF and dialog branches have returned already and take no
    // preference file.
    const QString prefs = cli.value(QStringLiteral("prefs"));
    if (prefs.isEmpty())
        return die(QStringLiteral("--prefs is needed to print"));
    // The order of these locals matters: sizes refers to the store and is declared after it, so it
    // is destroyed first.
    SettingsPreferenceStore store(prefs);
    PaperSizeService sizes(store);
    DialogPrintService printer;
    window.show();
    int code = 0;
    // Deferred until the event loop runs, because a quit() called before exec() would have no
    // effect. Capturing by reference works since main stays in exec() while the prints are under
    // way.
    QTimer::singleShot(0, &window, [&] {
        QCoro::connect(printTwice(&window, &sizes, &printer, arabic), &window, [&](int c) {
            // Stored before quitting, as main returns it once exec() is back. printTwice() gives 0
            // for cancelled and failed prints too, so the outcome has to be read from the printed
            // lines.
            code = c;
            QApplication::quit();
        });
    });
    app.exec();
    return code;
}
