#include "core/print/print_service.h"

#include "core/logging/logger.h"
#include "core/print/sheet_painter.h"
#include "core/widgets/platform_dialog.h"

#include <QPrintDialog>
#include <QPrinter>

namespace orv {

namespace {

const Logger& printServiceLog()
{
    static const Logger l(QStringLiteral("Print"));
    return l;
}

// Half a point absorbs Qt's whole-point sizes: A5 as 420 x 595 differs from the exact 419.53 x
// 595.28 by 0.47 and 0.28.
bool near(const QSizeF& a, const QSizeF& b) { return qAbs(a.width() - b.width()) < 0.5 && qAbs(a.height() - b.height()) < 0.5; }

} // namespace

PageFormat pageFormatOf(const QSizeF& paperPoints)
{
    // Landscape paper is turned upright before comparing, so 842 x 595 still matches A4.
    const QSizeF portrait(qMin(paperPoints.width(), paperPoints.height()), qMax(paperPoints.width(), paperPoints.height()));
    for (const PageFormat& f : {PageFormat::a4(), PageFormat::a5()}) {
        if (near(f.size, portrait))
            return f;
    }
    return {portrait, PageFormat::a4().margins};
}

QCoro::Task<PrintOutcome> DialogPrintService::print(QString jobName, PageFormat initialFormat, SheetBuilderFn builder,
                                                    QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    // Coordinates start at the paper's edge, so the printer adds no margins to those of the sheet.
    printer.setFullPage(true);
    printer.setPageSize(initialFormat.pageSize());
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // The dialog keeps a pointer to the printer, which lives in the coroutine frame and so lasts
    // across the await.
    auto* dialog = new QPrintDialog(&printer, parent);
    dialog->setWindowTitle(jobName);
    const bool accepted = co_await openPlatformDialog(dialog);
    if (!accepted)
        co_return PrintOutcome::cancelled;

    const PageFormat format = pageFormatOf(printer.pageLayout().fullRect(QPageLayout::Point).size());
    Result<SheetModel> model = builder(format);
    if (!model) {
        printServiceLog().warning(QStringLiteral("sheet not built for ") + jobName, model.error().code);
        co_return PrintOutcome::failed;
    }
    if (Result<void> painted = paintSheet(*model, printer); !painted) {
        printServiceLog().warning(QStringLiteral("sheet not printed: ") + jobName, painted.error().code);
        co_return PrintOutcome::failed;
    }
    co_return PrintOutcome::printed;
}

QCoro::Task<PrintOutcome> RecordingPrintService::print(QString jobName, PageFormat initialFormat,
                                                       SheetBuilderFn builder, QWidget*)
{
    // Without a userFormat the job behaves as if the user had kept the initial format.
    Job job{jobName, initialFormat, userFormat.value_or(initialFormat), {}, {}};
    if (cancel) {
        jobs.push_back(std::move(job));
        co_return PrintOutcome::cancelled;
    }
    Result<SheetModel> model = builder(job.format);
    if (model) {
        if (Result<QByteArray> pdf = writeSheetPdf(*model, jobName))
            job.pdf = *pdf;
        else
            job.failure = pdf.error();
    } else {
        job.failure = model.error();
    }
    // failPrint is applied only after building, so such a job still records its PDF and carries no
    // failure of its own.
    const bool ok = !job.failure && !failPrint;
    jobs.push_back(std::move(job));
    co_return ok ? PrintOutcome::printed : PrintOutcome::failed;
}

} // namespace orv
