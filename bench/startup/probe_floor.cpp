// The least the client's first screen can cost here: the bare window with one
// label, linked against everything the client loads, and shown only once the
// client's keychain read has answered, as the client's first page is; the
// keychain connects before the application object, as the client's does.
#include "core/platform/secure_store.h"
#include "startup/first_frame_probe.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace {

QCoro::Task<> showAfterTheTokenRead(QWidget& window)
{
    orv::KeychainSecureStore store(QStringLiteral("Orvessa"));
    co_await store.read(QStringLiteral("auth_token"));
    window.show();
}

} // namespace

int main(int argc, char* argv[])
{
    orv::KeychainSecureStore::prepare();
    QApplication app(argc, argv);
    orv::KeychainSecureStore::startThread();
    FirstFrameProbe::install();
    QWidget window;
    window.resize(1280, 800);
    new QLabel(QStringLiteral("Sign in"), &window);
    auto shown = showAfterTheTokenRead(window);
    return QApplication::exec();
}
