// orvessa_gallery --accessibility-sweep [name-filter]: builds every view in
// both languages and exits with 1 when a control a person can operate has
// no role or no name for the platform's accessibility.
// orvessa_gallery <folder> [name-filter]: renders every registered view in
// the four looks to <folder>/<view>_<look>.png. Exits with 1 when Qt warned
// while rendering or a view could not be written.
// orvessa_gallery --list: the names of the views, one a line.
// orvessa_gallery --language-sweep [name-filter]: switches every view from
// one language to the other and exits with 1 when it then shows texts the
// view built in that language does not.
// orvessa_gallery --theme-sweep [name-filter]: switches every view from one
// theme to the other and prints each view, and widget, that then paints
// otherwise than the view built in that theme.
// orvessa_gallery --layout-check [name-filter]: checks every view's laid-out
// screen in the four looks, with the bundled fonts, and exits with 1 on a
// cut label, a piece outside its place or a bar over a field.
#include "accessibility_sweep.h"
#include "gallery.h"
#include "language_sweep.h"
#include "layout_sweep.h"
#include "theme_sweep.h"

#include "core/theme/app_text.h"
#include "core/theme/app_theme.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QTextStream>

#include <cstdio>

namespace {

int warnings = 0;

// Notices of the offscreen platform itself; they say nothing about a view.
bool platformNotice(const QString& message)
{
    return message == QLatin1String("This plugin does not support propagateSizeHints()")
        || message == QLatin1String("This plugin does not support setting window masks")
        || message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

void onMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (platformNotice(message))
        return;
    if (type != QtDebugMsg && type != QtInfoMsg)
        ++warnings;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// The window with every visible dialog it owns painted where it stands.
QImage capture(QWidget& window)
{
    QPixmap shot = window.grab();
    QPainter painter(&shot);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == &window || !top->isVisible() || !top->parentWidget() || top->parentWidget()->window() != &window)
            continue;
        painter.drawPixmap(top->geometry().topLeft() - window.geometry().topLeft(), top->grab());
    }
    painter.end();
    return shot.toImage();
}

bool render(const orv::gallery::Entry& entry, const orv::gallery::Look& look, const QDir& out)
{
    orv::AppTheme::apply(orv::AppTheme::of(look.dark, look.locale()), qApp);
    QWidget window;
    window.setObjectName(QStringLiteral("galleryWindow"));
    window.setLocale(look.locale());
    window.setLayoutDirection(look.arabic ? Qt::RightToLeft : Qt::LeftToRight);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, orv::Qv2Palette(look.dark).mainBg());
    window.setPalette(palette);
    window.resize(entry.size);
    window.show();
    entry.build(window, look);
    settle();
    const QImage image = capture(window);
    // Whatever the view opened goes with it before the next look.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &window && top->parentWidget() && top->parentWidget()->window() == &window)
            top->hide();
    const QString path = out.filePath(entry.name + u'_' + look.name() + QStringLiteral(".png"));
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    qInstallMessageHandler(onMessage);
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: orvessa_gallery <folder> [name-filter]\n");
        return 2;
    }
    if (args.at(1) == QStringLiteral("--list")) {
        for (const auto& entry : orv::gallery::entries())
            std::printf("%s\n", qPrintable(entry.name));
        return 0;
    }
    const QString filter = args.size() > 2 ? args.at(2) : QString();
    if (args.at(1) == QStringLiteral("--accessibility-sweep")) {
        orv::Motion::setEnabled(false);
        const int faults = orv::gallery::accessibilitySweep(filter);
        std::printf("%d controls without a role or a name\n", faults);
        return faults == 0 && warnings == 0 ? 0 : 1;
    }
    if (args.at(1) == QStringLiteral("--language-sweep")) {
        orv::Motion::setEnabled(false);
        const int differing = orv::gallery::languageSweep(filter);
        std::printf("%d views differ after a language switch\n", differing);
        return differing == 0 && warnings == 0 ? 0 : 1;
    }
    if (args.at(1) == QStringLiteral("--theme-sweep")) {
        orv::Motion::setEnabled(false);
        const int differing = orv::gallery::themeSweep(filter);
        std::printf("%d views differ after a theme switch\n", differing);
        return warnings == 0 ? 0 : 1;
    }
    if (args.at(1) == QStringLiteral("--layout-check")) {
        orv::Motion::setEnabled(false);
        orv::AppTheme::apply(orv::AppTheme::of(false, QLocale(QLocale::English)), qApp);
        if (!orv::AppText::primaryAvailable()) {
            std::fprintf(stderr, "the bundled fonts are not loaded\n");
            return 2;
        }
        const int faulty = orv::gallery::layoutSweep(filter);
        std::printf("%d views with layout faults\n", faulty);
        return faulty == 0 && warnings == 0 ? 0 : 1;
    }
    QDir out(args.at(1));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(args.at(1)));
        return 2;
    }
    // Still pictures: every animation at its end state.
    orv::Motion::setEnabled(false);

    bool written = true;
    int count = 0;
    for (const auto& entry : orv::gallery::entries()) {
        if (!filter.isEmpty() && !entry.name.contains(filter))
            continue;
        for (const auto& look : orv::gallery::looks()) {
            written = render(entry, look, out) && written;
            ++count;
        }
    }
    std::printf("%d images in %s\n", count, qPrintable(out.absolutePath()));
    return written && warnings == 0 ? 0 : 1;
}
