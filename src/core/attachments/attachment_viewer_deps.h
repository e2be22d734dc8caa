#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace orv {

class CachedImageLoader;
class PlainHttpClient;
class UrlLauncher;

enum class PrintOutcome { printed, cancelled, failed };

// What the viewers reach outside the process through.
struct AttachmentViewerDeps {
    // Downloads, with 30 s connect and receive time-outs.
    PlainHttpClient* http = nullptr;
    UrlLauncher* launcher = nullptr;
    // The system print dialog for a PDF under a job name, answered once it closes.
    std::function<QCoro::Task<PrintOutcome>(QWidget* parent, QByteArray pdf, QString jobName)> print;
    // Where the image viewer takes its pictures from; without it, downloads
    // through `http` every time.
    CachedImageLoader* images = nullptr;
};

// The real ones: the shared plain client, the desktop launcher, the
// system print dialog and the shared image cache.
AttachmentViewerDeps defaultAttachmentViewerDeps();

// Prints the document's pages through QPrintDialog.
QCoro::Task<PrintOutcome> printPdfWithDialog(QWidget* parent, QByteArray pdf, QString jobName);

} // namespace orv
