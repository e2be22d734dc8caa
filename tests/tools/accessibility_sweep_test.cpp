// Every gallery view, built in English and in Arabic, as the platform's
// accessibility sees it: every shown control a person can operate has a
// role other than a plain client area and a name.
#include <QProcess>

#include <gtest/gtest.h>

namespace {

TEST(AccessibilitySweep, EveryControlOfEveryGalleryViewHasARoleAndANameInBothLanguages)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ORV_GALLERY_EXE), {QStringLiteral("--accessibility-sweep")});
    ASSERT_TRUE(process.waitForFinished(240000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
    // Each line names the view, the look, the control's class and object
    // name and what it lacks; the first is the first control found.
    EXPECT_EQ(process.exitCode(), 0) << out.toStdString() << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("0 controls without a role or a name"))) << out.toStdString();
}

} // namespace
