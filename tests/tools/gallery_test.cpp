/*
 * Runs the gallery program as a child process, first to list its views and then to render them
 * into a temporary folder, and checks the pictures left there. The list from the first run decides
 * which files the second one must have written.
 */
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct GalleryRun {
    int exitCode = -1;
    QString out, err;
};

GalleryRun gallery(const QStringList& args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ORV_GALLERY_EXE), args);
    // A run that takes longer than 240000 ms returns the default GalleryRun, whose exit code of -1
    // fails the callers' checks just as a crash does.
    if (!process.waitForFinished(240000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Something was drawn: more than one colour.
bool drawn(const QImage& image)
{
    if (image.isNull() || image.width() < 8 || image.height() < 8)
        return false;
    // Compares every second pixel in each direction with the top left one, so a difference on odd
    // rows or columns alone goes unseen.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

TEST(Gallery, RendersEveryViewInFourLooksWithoutAWarning)
{
    const GalleryRun list = gallery({QStringLiteral("--list")});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    const QStringList names = list.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << "two views share a name";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const GalleryRun run = gallery({dir.path()});
    EXPECT_EQ(run.exitCode, 0);
    // Any Qt warning while rendering is printed here and fails the run.
    EXPECT_TRUE(run.err.trimmed().isEmpty()) << run.err.toStdString();

    for (const QString& name : names) {
        for (const char* look : {"light-en", "light-ar", "dark-en", "dark-ar"}) {
            const QString file = dir.filePath(name + u'_' + QLatin1String(look) + QStringLiteral(".png"));
            EXPECT_TRUE(drawn(QImage(file))) << file.toStdString();
        }
    }
    // The count also catches surplus pictures: two views must leave exactly eight files.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.png")}).size(), names.size() * 4);
}

} // namespace
