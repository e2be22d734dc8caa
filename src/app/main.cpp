#include "app/process_hooks.h"
#include "app/startup.h"
#include "core/di/service_locator.h"

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Installer hooks leave before anything is opened: no log, no window.
    if (orv::isInstallerHookInvocation(arguments))
        return 0;

    orv::OrvApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvessa"));
    QApplication::setOrganizationName(QStringLiteral("Orvessa"));
    int code = 0;
    {
        orv::AppSession session;
        orv::startUp(session);
        code = QApplication::exec();
    }
    // The services go while Qt and the process's statics still exist: a request
    // one of them cancels on its way out still runs its continuations, logging
    // included, which after main would meet statics already destroyed.
    orv::serviceLocator().clear();
    return code;
}
