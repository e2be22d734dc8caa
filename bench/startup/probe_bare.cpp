// The yardstick: a bare Widgets window, shown the way the client shows its
// root window.
#include "startup/first_frame_probe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    FirstFrameProbe::install();
    QWidget window;
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}
