// The client's own start-up, as its entry point runs it, with the first
// frame probe installed before anything is shown.
#include "app/process_hooks.h"
#include "app/startup.h"
#include "startup/first_frame_probe.h"

int main(int argc, char* argv[])
{
    orv::prepareProcess();
    orv::OrvApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvessa"));
    QApplication::setOrganizationName(QStringLiteral("Orvessa"));
    FirstFrameProbe::install();
    return orv::runUntilQuit();
}
