#pragma once
#include <QCoroTask>
#include <QDateTime>
#include <QFileInfo>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace orv {

class OsShell;
class PlatformInfo;
class WindowsUpdateController;

namespace diagnostics {
class ActionButton;
class InfoRow;
class Section;
class VerboseToggleRow;
} // namespace diagnostics

// The session log files of a logs folder: those whose name begins
// "session-", by modification time.
struct LogsSnapshot {
    int count = 0;
    std::optional<QDateTime> oldest;
    std::optional<QFileInfo> newest;
};

// The empty summary when there is no folder or it cannot be listed.
LogsSnapshot loadLogsSnapshot(const std::optional<QString>& folder);
// "No log files yet.", or the count and, when known, the oldest local date.
QString logsSummaryText(const LogsSnapshot& snapshot, const QLocale& locale);

struct DiagnosticsPageDeps {
    OsShell* shell = nullptr;
    const PlatformInfo* platform = nullptr;
    // The process's updater when unset.
    WindowsUpdateController* updater = nullptr;
    // Where the session logs are; the session log's folder when unset.
    std::function<std::optional<QString>()> logsFolder;
    // The version text; the application's when unset.
    std::function<QString()> version;
};

// What is needed to diagnose a problem: version and environment, the
// verbose switch (it applies at once and is kept for later runs) and the
// session logs, which it shows in the file manager or puts on the
// clipboard as a file. Works signed in and signed out.
class DiagnosticsWindowsPage : public QWidget {
    Q_OBJECT
public:
    explicit DiagnosticsWindowsPage(DiagnosticsPageDeps deps, QWidget* parent = nullptr);

    const LogsSnapshot& snapshot() const { return snapshot_; }
    bool isChecking() const { return checking_; }
    bool verboseShown() const { return verbose_; }
    QString summaryText() const;
    QString infoValue(const QString& rowName) const;

    // The page's actions, as its controls run them.
    void setVerbose(bool on);
    void openFolder();
    void copyLatest();
    void checkForUpdates();

    diagnostics::ActionButton* openFolderButton() const { return openFolder_; }
    diagnostics::ActionButton* copyButton() const { return copy_; }
    diagnostics::ActionButton* updateButton() const { return update_; }
    diagnostics::VerboseToggleRow* verboseRow() const { return verboseRow_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    QCoro::Task<> runVerbose(bool on);
    QCoro::Task<> runUpdateCheck();
    std::optional<QString> logsFolder() const;
    void refresh();

    DiagnosticsPageDeps deps_;
    bool verbose_ = false;
    LogsSnapshot snapshot_;
    bool checking_ = false;
    QString version_;

    QList<diagnostics::Section*> sections_;
    diagnostics::InfoRow* versionRow_;
    diagnostics::InfoRow* osRow_;
    diagnostics::InfoRow* localeRow_;
    diagnostics::InfoRow* themeRow_;
    diagnostics::ActionButton* update_;
    diagnostics::VerboseToggleRow* verboseRow_;
    QLabel* warning_;
    QLabel* atOnce_;
    diagnostics::ActionButton* openFolder_;
    diagnostics::ActionButton* copy_;
    QLabel* summary_;
};

} // namespace orv
