// Every gallery view switched from one theme to the other, as a user
// switches, paints what the view built in that theme paints. Views that do
// not yet are listed in theme_sweep.allow, a list that may only shrink: a
// view listed there that follows the switch fails the test until it is
// taken off.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Lines starting with "~ " name views whose painting follows the wall clock
// (a spinning icon): they may differ or not and are never counted as mended.
QSet<QString> allowed(bool unsteady)
{
    QFile file(QStringLiteral(ORV_THEME_SWEEP_ALLOW));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QSet<QString> out;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString entry = line.trimmed();
        if (entry.isEmpty() || entry.startsWith(u'#'))
            continue;
        if (entry.startsWith(QStringLiteral("~ ")) == unsteady)
            out << (unsteady ? entry.mid(2) : entry);
    }
    return out;
}

TEST(ThemeSweep, EveryGalleryViewFollowsASwitchInBothDirections)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ORV_GALLERY_EXE), {QStringLiteral("--theme-sweep")});
    ASSERT_TRUE(process.waitForFinished(240000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(process.exitCode(), 0) << out.toStdString() << err.toStdString();
    ASSERT_TRUE(out.contains(QStringLiteral("views differ after a theme switch"))) << out.toStdString();

    // Each failing view with the widgets it names, up to the next view.
    const QSet<QString> allow = allowed(false);
    const QSet<QString> unsteady = allowed(true);
    QSet<QString> differing;
    static const QRegularExpression head(QStringLiteral("^differs: (.+)$"), QRegularExpression::MultilineOption);
    for (auto it = head.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        const QString view = m.captured(1);
        differing << view;
        if (!allow.contains(view) && !unsteady.contains(view)) {
            const qsizetype from = m.capturedEnd(0);
            const qsizetype to = out.indexOf(QStringLiteral("\ndiffers: "), from);
            ADD_FAILURE() << "still paints the other theme: " << view.toStdString()
                          << out.mid(from, to < 0 ? -1 : to - from).toStdString();
        }
    }
    for (const QString& view : allow)
        EXPECT_TRUE(differing.contains(view)) << "follows the switch now, take it off theme_sweep.allow: "
                                              << view.toStdString();
}

} // namespace
