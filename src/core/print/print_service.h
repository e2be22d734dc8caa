#pragma once
#include "core/attachments/attachment_viewer_deps.h"
#include "core/error/result.h"
#include "core/print/paper_size.h"
#include "core/print/sheet_model.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace orv {

// Builds a sheet for the page format in effect.
using SheetBuilderFn = std::function<Result<SheetModel>(const PageFormat& format)>;

// The system print dialog, under a job name, starting on a format; the sheet
// is built for the format the user ends up with and painted on the printer.
// The answer comes once the dialog is closed; no event loop of its own runs.
class PrintService {
public:
    virtual ~PrintService() = default;
    virtual QCoro::Task<PrintOutcome> print(QString jobName, PageFormat initialFormat, SheetBuilderFn builder,
                                            QWidget* parent = nullptr) = 0;
};

// QPrintDialog over a full-page printer without margins. A cancelled
// dialog is `cancelled`; a build or paint that fails is `failed`.
class DialogPrintService final : public PrintService {
public:
    QCoro::Task<PrintOutcome> print(QString jobName, PageFormat initialFormat, SheetBuilderFn builder,
                                    QWidget* parent = nullptr) override;
};

// The page format a printer is set to: A4 or A5 when its paper is one of
// them, else its own size.
PageFormat pageFormatOf(const QSizeF& paperPoints);

// Test double: records every job, writes the sheet as PDF bytes, and can be
// told to cancel, to fail, or that the user picked another format.
class RecordingPrintService final : public PrintService {
public:
    struct Job {
        QString jobName;
        PageFormat initialFormat;
        PageFormat format;
        QByteArray pdf;
        std::optional<Failure> failure;
    };

    bool cancel = false;
    bool failPrint = false;
    std::optional<PageFormat> userFormat;
    std::vector<Job> jobs;

    QCoro::Task<PrintOutcome> print(QString jobName, PageFormat initialFormat, SheetBuilderFn builder,
                                    QWidget* parent = nullptr) override;
};

} // namespace orv
