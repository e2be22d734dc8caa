// Every gallery view, laid out in the four looks with the client's fonts, a
// page at the smallest window and at a laptop's: no label cut while its row
// has room, nothing outside its place, no floating bar over a field.
#include <QProcess>

#include <gtest/gtest.h>

namespace {

TEST(LayoutSweep, EveryGalleryViewFitsInTheFourLooksAtBothWindowSizes)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ORV_GALLERY_EXE), {QStringLiteral("--layout-check")});
    ASSERT_TRUE(process.waitForFinished(300000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << out.toStdString() << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("0 views with layout faults"))) << out.toStdString();
}

} // namespace
