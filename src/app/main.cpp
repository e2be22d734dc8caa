#include "app/process_hooks.h"
#include "app/startup.h"

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Installer hooks leave before anything is opened: no log, no window.
    if (orv::isInstallerHookInvocation(arguments))
        return 0;

    orv::prepareProcess();
    orv::OrvApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvessa"));
    QApplication::setOrganizationName(QStringLiteral("Orvessa"));
    return orv::runUntilQuit();
}
