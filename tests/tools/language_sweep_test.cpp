// Every gallery view switched from one language to the other, as a user
// switches, shows what the view built in that language shows; the sweep
// names each view and text left in the old language.
#include <QProcess>

#include <gtest/gtest.h>

namespace {

TEST(LanguageSweep, EveryGalleryViewFollowsASwitchInBothDirections)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ORV_GALLERY_EXE), {QStringLiteral("--language-sweep")});
    ASSERT_TRUE(process.waitForFinished(240000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << out.toStdString() << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("0 views differ"))) << out.toStdString();
}

} // namespace
