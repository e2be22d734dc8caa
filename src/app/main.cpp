#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvessa"));
    QApplication::setOrganizationName(QStringLiteral("Orvessa"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Orvessa"));
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}
