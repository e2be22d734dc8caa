#include "features/diagnostics/presentation/pages/diagnostics_windows_page.h"
#include "features/diagnostics/presentation/pages/section_widgets.h"

#include "core/logging/app_log.h"
#include "core/platform/os_shell.h"
#include "core/platform/platform_info.h"
#include "core/router/router_host.h"
#include "core/theme/motion.h"
#include "core/updater/windows_update_controller.h"
#include "core/widgets/app_snackbar.h"
#include "support/virtual_time.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;

const QLocale kEnglish(QLocale::English);
const QLocale kArabic(QLocale::Arabic);

// Local noon, so the shown date is the same in every time zone.
QDateTime localNoon(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0)); }

// Creates a file with a chosen modification time, which is what the snapshot sorts by. It returns
// nothing because the ASSERT macros leave the function they stand in with a plain return.
void writeFile(const QString& path, const QDateTime& modified)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("x");
    // Written out first, or closing would move the time again.
    ASSERT_TRUE(f.flush());
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    f.close();
}

// A check that waits for its answer in virtual time, counting the asks.
class HeldBackend final : public UpdateBackend {
public:
    // Keeps a pointer to the clock without owning it, so the clock must outlive the backend.
    explicit HeldBackend(TimerSource& timers) : timers_(&timers) {}
    int checks = 0;
    QCoro::Task<UpdateResult<bool>> hasUpdate() override
    {
        // Counted before the wait, so a check that has been asked for but not answered is already
        // included.
        ++checks;
        co_await timers_->sleep(1000ms);
        // The answer is "no update", which leads the page to its latest-version message.
        co_return false;
    }
    QCoro::Task<UpdateResult<void>> applyAndRestart() override { co_return UpdateResult<void>{}; }

private:
    TimerSource* timers_;
};

// File times decide both ends of the range, and names matter just for their prefix. In the first
// case the names and the times are crossed on purpose: the file named after January was modified
// in March and is the newest, and the oldest date shown is the other file's modification time. The
// note from June is later than both and must not count.
TEST(LogsSnapshotTest, CountsSessionFilesByPrefixAndModificationTime)
{
    struct File {
        const char* name;
        QDateTime modified;
    };
    struct Case {
        const char* name;
        QList<File> files;
        QLocale locale;
        int count;
        const char* newest;
        QString summary;
    };
    // A match needs the prefix but no particular ending, so "session-old.bak" counts and
    // "old-session-1.log" doesn't. The Arabic texts use a form without a number for one file and
    // wrap the date in left-to-right marks so that it keeps its order inside the sentence.
    const Case cases[] = {
        {"two sessions and a note",
         {{"session-2025-03-07_10-15-30.log", localNoon(2025, 1, 2)},
          {"session-2025-01-02_09-00-00.log", localNoon(2025, 3, 7)},
          {"notes.txt", localNoon(2025, 6, 1)}},
         kEnglish, 2, "session-2025-01-02_09-00-00.log",
         QStringLiteral("2 sessions stored · Oldest from 2025-01-02")},
        {"only the beginning of the name counts",
         {{"session-old.bak", localNoon(2024, 12, 30)}, {"old-session-1.log", localNoon(2025, 2, 1)}},
         kEnglish, 1, "session-old.bak", QStringLiteral("1 session stored · Oldest from 2024-12-30")},
        {"Arabic keeps plain digits",
         {{"session-a.log", localNoon(2025, 3, 7)}, {"session-b.log", localNoon(2025, 3, 8)},
          {"session-c.log", localNoon(2025, 3, 9)}},
         kArabic, 3, "session-c.log", QStringLiteral("3 جلسات محفوظة · أقدمها من \u200E2025-03-07\u200E")},
        {"Arabic, one file", {{"session-a.log", localNoon(2025, 3, 7)}}, kArabic, 1, "session-a.log",
         QStringLiteral("جلسة واحدة محفوظة · أقدمها من \u200E2025-03-07\u200E")},
        {"no session files", {{"notes.txt", localNoon(2025, 3, 7)}}, kEnglish, 0, nullptr,
         QStringLiteral("No log files yet.")},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so files of one case can't be counted in the next.
        QTemporaryDir dir;
        for (const File& f : c.files)
            writeFile(dir.filePath(QLatin1String(f.name)), f.modified);
        // A folder is not a session file, whatever its name.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("session-folder")));
        const LogsSnapshot s = loadLogsSnapshot(dir.path());
        EXPECT_EQ(s.count, c.count) << c.name;
        // A missing newest file is compared as an empty string on both sides.
        EXPECT_EQ(s.newest ? s.newest->fileName() : QString(), c.newest ? QLatin1String(c.newest) : QString()) << c.name;
        EXPECT_EQ(logsSummaryText(s, c.locale), c.summary) << c.name;
    }

    // No folder, a missing one and an empty one all give the empty summary.
    QTemporaryDir empty;
    // The three inputs differ in what exists on disk, yet none of them is an error: the count is 0
    // and both ends of the range are unset.
    for (const std::optional<QString>& folder :
         {std::optional<QString>(), std::optional(empty.filePath(QStringLiteral("missing"))), std::optional(empty.path())}) {
        const LogsSnapshot s = loadLogsSnapshot(folder);
        EXPECT_EQ(s.count, 0);
        EXPECT_FALSE(s.oldest);
        EXPECT_FALSE(s.newest);
        EXPECT_EQ(logsSummaryText(s, kEnglish), QStringLiteral("No log files yet."));
    }
}

class DiagnosticsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Motion::setEnabled(false);
        TransientOverlay::setTimerSource(&time);
        // The log gets its folder and its preference through callbacks into the fixture. Saving
        // takes 200 ms of virtual time, so nothing is stored until a test advances the clock.
        AppLog::init({[this] { return support.path(); }, [] { return std::optional<bool>(); },
                      [this](bool on) -> QCoro::Task<bool> {
                          co_await time.sleep(200ms);
                          // Read after the wait, so a test may change storeWorks up to the moment
                          // the save ends. A failed save adds nothing to the list.
                          if (!storeWorks)
                              co_return false;
                          stored.push_back(on);
                          co_return true;
                      },
                      &time, {}, {}});
        window.resize(1100, 860);
        window.show();
    }
    void TearDown() override
    {
        // The page goes first, while the log and the timers it may use are still there. Deleting
        // it also takes it out of its parent window, which therefore won't delete it a second
        // time.
        delete page;
        AppLog::close();
        // The clock belongs to this fixture and dies with it, so the overlay must not keep
        // pointing to it.
        TransientOverlay::setTimerSource(nullptr);
        Motion::setEnabled(true);
    }

    // Replaces the current page by a new one, so a test can call it again to see what a fresh page
    // starts with. The folder and version are copied into the callbacks and stay valid after the
    // call returns. Pointers kept from an earlier page are invalid afterwards.
    DiagnosticsWindowsPage* open(std::optional<QString> folder, QString version = QStringLiteral("1.4.0+88"))
    {
        delete page;
        DiagnosticsPageDeps deps;
        deps.shell = &shell;
        deps.platform = &platform;
        deps.updater = &updater;
        deps.logsFolder = [folder] { return folder; };
        deps.version = [version] { return version; };
        page = new DiagnosticsWindowsPage(std::move(deps), &window);
        page->resize(window.size());
        page->show();
        // Lets layout and other queued events run before the test clicks or reads anything.
        QApplication::processEvents();
        return page;
    }
    // An empty string means that no snackbar is up.
    QString snackbar() const { return AppSnackbar::current() ? AppSnackbar::current()->message() : QString(); }

    test::VirtualTime time;
    QTemporaryDir support;
    QTemporaryDir logs;
    QList<bool> stored;
    bool storeWorks = true;
    RecordingOsShell shell;
    FixedPlatformInfo platform;
    HeldBackend backend{time};
    WindowsUpdateController updater{backend, time, time,
                                    [](QWidget*, bool, UpdateInstallAction) -> QCoro::Task<bool> { co_return false; }};
    QWidget window;
    DiagnosticsWindowsPage* page = nullptr;
};

TEST_F(DiagnosticsPageTest, CopiesExactlyTheNewestFileAndSaysHowItWent)
{
    // Names and times are crossed again: the file with the older name has the later modification
    // time, so it is the one to copy.
    writeFile(logs.filePath(QStringLiteral("session-2025-01-02_09-00-00.log")), localNoon(2025, 3, 7));
    writeFile(logs.filePath(QStringLiteral("session-2025-03-07_10-15-30.log")), localNoon(2025, 1, 2));
    open(logs.path());
    ASSERT_TRUE(page->copyButton()->reacts());
    EXPECT_EQ(page->summaryText(), QStringLiteral("2 sessions stored · Oldest from 2025-01-02"));

    QTest::mouseClick(page->copyButton(), Qt::LeftButton);
    EXPECT_EQ(shell.copied, QList<QString>{logs.filePath(QStringLiteral("session-2025-01-02_09-00-00.log"))});
    EXPECT_EQ(snackbar(), QStringLiteral("Log file copied — paste it anywhere"));
    EXPECT_EQ(AppSnackbar::current()->variant(), AppSnackbarVariant::success);

    // From here on the shell reports failure but still records the request, which is why the list
    // grows to two.
    shell.copyResult = fail(OsShell::copyFailed());
    QTest::mouseClick(page->copyButton(), Qt::LeftButton);
    EXPECT_EQ(shell.copied.size(), 2);
    EXPECT_EQ(snackbar(), QStringLiteral("Couldn't copy the log file"));
    EXPECT_EQ(AppSnackbar::current()->variant(), AppSnackbarVariant::error);

    QTest::mouseClick(page->openFolderButton(), Qt::LeftButton);
    EXPECT_EQ(shell.revealed, QList<QString>{logs.path()});
    shell.revealResult = fail(OsShell::revealFailed());
    QTest::mouseClick(page->openFolderButton(), Qt::LeftButton);
    // A failed opening is told to the user; the folder itself was requested just as before.
    EXPECT_EQ(snackbar(), QStringLiteral("Couldn't open the logs folder"));
}

TEST_F(DiagnosticsPageTest, WithoutLogFilesCopyIsInertAndTheFolderStillOpens)
{
    open(logs.path());
    EXPECT_EQ(page->summaryText(), QStringLiteral("No log files yet."));
    // The button looks and acts inert, so the click below must not reach the shell at all.
    EXPECT_FALSE(page->copyButton()->reacts());
    QTest::mouseClick(page->copyButton(), Qt::LeftButton);
    EXPECT_TRUE(shell.copied.isEmpty());
    QTest::mouseClick(page->openFolderButton(), Qt::LeftButton);
    EXPECT_EQ(shell.revealed, QList<QString>{logs.path()});

    // Without a logs folder (the session log did not start) nothing opens.
    shell.revealed.clear();
    // No folder differs from an empty one: an empty folder can still be opened, but here there is
    // no path to hand to the shell, and no message appears either.
    open(std::nullopt);
    QTest::mouseClick(page->openFolderButton(), Qt::LeftButton);
    EXPECT_TRUE(shell.revealed.isEmpty());
    EXPECT_FALSE(AppSnackbar::current());
}

// The flag changes first and is saved afterwards. The steps between the click and the advance of
// 200 ms see the new flag while nothing is stored yet, and the message waits for the save to end.
TEST_F(DiagnosticsPageTest, TheVerboseSwitchAppliesAtOnceAndIsStored)
{
    open(logs.path());
    ASSERT_FALSE(AppLog::verbose());
    EXPECT_FALSE(page->verboseShown());
    const QLabel* atOnce = page->findChild<QLabel*>(QStringLiteral("diagnosticsVerboseAtOnce"));
    ASSERT_TRUE(atOnce);
    EXPECT_EQ(atOnce->text(), QStringLiteral("Takes effect at once."));

    QTest::mouseClick(page->verboseRow()->toggle(), Qt::LeftButton);
    // In force before the preference is written.
    EXPECT_TRUE(AppLog::verbose());
    EXPECT_TRUE(page->verboseRow()->toggle()->isOn());
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_FALSE(AppSnackbar::current());
    time.advance(200ms);
    EXPECT_EQ(stored, QList<bool>{true});
    EXPECT_EQ(snackbar(), QStringLiteral("Verbose logging enabled."));

    QTest::mouseClick(page->verboseRow()->toggle(), Qt::LeftButton);
    EXPECT_FALSE(AppLog::verbose());
    time.advance(200ms);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(stored, (QList<bool>{true, false}));
    EXPECT_EQ(snackbar(), QStringLiteral("Verbose logging disabled."));

    // A new page starts from the flag in force.
    QTest::mouseClick(page->verboseRow()->toggle(), Qt::LeftButton);
    time.advance(200ms);
    // The first page is deleted here, so the switch can't have its position from the old widget
    // and must read it from the log.
    open(logs.path());
    EXPECT_TRUE(page->verboseRow()->toggle()->isOn());

    // Not stored: the switch and the flag go back, and the page says so.
    storeWorks = false;
    QTest::mouseClick(page->verboseRow()->toggle(), Qt::LeftButton);
    // The switch moves at once even though the save is going to fail; the failure is known only
    // after the wait.
    EXPECT_FALSE(page->verboseRow()->toggle()->isOn());
    time.advance(200ms);
    EXPECT_TRUE(page->verboseRow()->toggle()->isOn());
    EXPECT_TRUE(page->verboseShown());
    EXPECT_TRUE(AppLog::verbose());
    // The last entry is still the successful save from before the new page, so the refused "off"
    // left no trace.
    EXPECT_EQ(stored, (QList<bool>{true, false, true}));
    EXPECT_EQ(snackbar(), QStringLiteral("Couldn't save the verbose logging setting. It is unchanged."));
    EXPECT_EQ(AppSnackbar::current()->variant(), AppSnackbarVariant::error);
}

// The checking state has to hold off further requests until the first one is answered, and must
// then let a new one through.
TEST_F(DiagnosticsPageTest, TwoQuickUpdateChecksRunOne)
{
    open(logs.path());
    EXPECT_EQ(page->updateButton()->label(), QStringLiteral("Check for updates"));
    QTest::mouseClick(page->updateButton(), Qt::LeftButton);
    QTest::mouseClick(page->updateButton(), Qt::LeftButton);
    // This call doesn't go through the button, so an inert button alone would not be enough to
    // stop it.
    page->checkForUpdates();
    EXPECT_TRUE(page->isChecking());
    EXPECT_EQ(page->updateButton()->label(), QStringLiteral("Checking…"));
    EXPECT_FALSE(page->updateButton()->reacts());
    // Exactly the time the backend waits. Before this step the label and the flag show a check in
    // progress.
    time.advance(1000ms);
    QApplication::processEvents();
    EXPECT_EQ(backend.checks, 1);
    EXPECT_FALSE(page->isChecking());
    EXPECT_EQ(page->updateButton()->label(), QStringLiteral("Check for updates"));
    EXPECT_EQ(snackbar(), QStringLiteral("You're on the latest version"));

    QTest::mouseClick(page->updateButton(), Qt::LeftButton);
    time.advance(1000ms);
    // The earlier check has ended, so this click asks the backend again.
    EXPECT_EQ(backend.checks, 2);
}

TEST_F(DiagnosticsPageTest, AboutShowsVersionSystemLanguageAndTheme)
{
    open(logs.path());
    EXPECT_EQ(page->infoValue(QStringLiteral("diagnosticsVersionRow")), QStringLiteral("1.4.0+88"));
    EXPECT_EQ(page->infoValue(QStringLiteral("diagnosticsOsRow")), QStringLiteral("windows 10.0 (Build 19045)"));
    EXPECT_EQ(page->infoValue(QStringLiteral("diagnosticsLocaleRow")), QStringLiteral("English"));
    EXPECT_EQ(page->infoValue(QStringLiteral("diagnosticsThemeRow")), QStringLiteral("Light"));
    // The value can be selected with the mouse, so that a user can copy it into a message.
    EXPECT_TRUE(page->findChild<diagnostics::InfoRow*>(QStringLiteral("diagnosticsOsRow"))
                    ->valueWidget()
                    ->textInteractionFlags()
                    .testFlag(Qt::TextSelectableByMouse));

    // The language is set on the window and the page is opened anew as its child, from which it
    // takes the locale. The empty version passed along must show as a dash and not as a blank row.
    window.setLocale(kArabic);
    open(logs.path(), QString());
    EXPECT_EQ(page->infoValue(QStringLiteral("diagnosticsVersionRow")), QStringLiteral("—"));
    EXPECT_EQ(page->infoValue(QStringLiteral("diagnosticsLocaleRow")), QStringLiteral("العربية"));
    EXPECT_EQ(page->infoValue(QStringLiteral("diagnosticsThemeRow")), QStringLiteral("فاتح"));
    EXPECT_EQ(page->summaryText(), QStringLiteral("لا توجد ملفات سجل بعد."));
}

// What Qt says about painting while the test runs.
QStringList painterWarnings;
// Qt takes a plain function pointer as message handler, so it can't capture anything and the list
// has to live outside the test. Messages that don't concern painting are dropped while it is
// installed.
void keepPainterWarnings(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (message.contains(u"QPainter") || message.contains(u"Painter not active") || message.contains(u"save/restore"))
        painterWarnings << message;
}

TEST_F(DiagnosticsPageTest, EnteringAndLeavingUnderTheFadePaintsWithoutPainterWarnings)
{
    painterWarnings.clear();
    // The previous handler is kept so that it can be put back before the results are checked.
    const QtMessageHandler before = qInstallMessageHandler(keepPainterWarnings);
    auto* host = new RouterHost(&window);
    host->setGeometry(window.rect());
    host->show();
    auto* below = new QLabel(QStringLiteral("below"));
    host->enter(below);
    open(logs.path());
    // Drives a fade to its end, painting the window at every step.
    const auto play = [&] {
        while (QAbstractAnimation* fade = host->transition()) {
            for (int t = 0; t <= fade->duration(); t += 50) {
                fade->setCurrentTime(t);
                // repaint() paints at once, where update() would merge several steps into one
                // paint and leave some of them unseen.
                window.repaint();
                QApplication::processEvents();
                // The host may have dropped or replaced the fade while events ran. The pointer
                // could then be stale, so the loop ends before it reads duration() again.
                if (host->transition() != fade)
                    break;
            }
        }
    };
    host->enter(page);
    play();
    // This pointer turns null when the page is deleted, which lets the test see it without
    // touching freed memory.
    QPointer<DiagnosticsWindowsPage> leaving = page;
    host->leave(page, below);
    play();
    // Widgets marked with deleteLater() are not removed by processEvents() here, so their deferred
    // deletion is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The host has taken care of the page, so the fixture must forget it or TearDown would delete
    // it again.
    page = nullptr;
    qInstallMessageHandler(before);
    EXPECT_FALSE(leaving) << "the page is gone once it has faded out";
    EXPECT_EQ(painterWarnings, QStringList());
    delete host;
}

} // namespace
} // namespace orv
