/*
 * Shows app and system details, the verbose logging switch and the stored log files, and lets the
 * user check for updates. The constructor reads the state and builds the widgets once; refresh
 * then writes all texts and styles, and runs again on a language or theme change and around an
 * update check. Storing the switch and checking for updates are coroutines that can outlast the
 * page, so they hold a guarded pointer and test it after waiting. The log snapshot is taken at
 * construction and serves both the summary and the copy button.
 */
#include "features/diagnostics/presentation/pages/diagnostics_windows_page.h"

#include "features/diagnostics/presentation/pages/header.h"
#include "features/diagnostics/presentation/pages/section_widgets.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/logging/app_log.h"
#include "core/logging/logger.h"
#include "core/platform/os_shell.h"
#include "core/platform/platform_info.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/updater/windows_update_controller.h"
#include "core/util/app_version.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QBoxLayout>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>

#include <algorithm>
#include <exception>

namespace orv {

using namespace diagnostics;

// Without a folder, or if it does not exist or holds no matching file, the result is an empty
// snapshot, which the page shows as having no logs.
LogsSnapshot loadLogsSnapshot(const std::optional<QString>& folder)
{
    if (!folder)
        return {};
    const QDir dir(*folder);
    if (!dir.exists())
        return {};
    QFileInfoList files;
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // Only names with this prefix count as session logs; other files in the folder are neither
        // counted nor offered for copying.
        if (f.fileName().startsWith(QLatin1String("session-")))
            files.push_back(f);
    }
    // Has to come before the return below, since front and back need at least one element.
    if (files.isEmpty())
        return {};
    // Newest first by modification time. Files changed on 1, 5 and 3 May end up as 5, 3, 1, so the
    // last one gives the oldest date and the first one is the file to copy.
    std::sort(files.begin(), files.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() > b.lastModified(); });
    return {int(files.size()), files.back().lastModified(), files.front()};
}

QString logsSummaryText(const LogsSnapshot& snapshot, const QLocale& locale)
{
    const auto& l10n = AppLocalizations::of(locale);
    if (snapshot.count == 0)
        return l10n.diagnosticsNoLogFiles();
    QString text = l10n.diagnosticsSessionsStored(snapshot.count);
    if (snapshot.oldest) {
        // Latin digits in both languages; in Arabic kept left to right as a whole.
        QString date = DateTimeLocalization::localDay(*snapshot.oldest).toString(QStringLiteral("yyyy-MM-dd"));
        if (isArabicLocale(locale))
            date = bidiIsolate(date);
        text += QStringLiteral(" · ") + l10n.diagnosticsOldestFrom(date);
    }
    return text;
}

// Reads the state first, then builds the widgets without most of their texts, and calls refresh
// last because that touches every row, button and label created here.
DiagnosticsWindowsPage::DiagnosticsWindowsPage(DiagnosticsPageDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps))
{
    setObjectName(QStringLiteral("DiagnosticsWindowsPage"));
    verbose_ = AppLog::verbose();
    // Read once: logs written while the page is open change neither the summary nor the file that
    // gets copied.
    snapshot_ = loadLogsSnapshot(logsFolder());
    // A version function given in the dependencies wins over the app's own lookup; logsFolder and
    // the updater follow the same pattern.
    version_ = deps_.version ? deps_.version() : AppVersion::load();

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 0);
    auto* column = new QWidget(this);
    column->setMaximumWidth(720);
    outer->addWidget(column, 1);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(18);
    col->addWidget(new Header(column));

    auto* scroll = new QScrollArea(column);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and the list inside it leave their background unfilled, so the colour painted
    // by paintEvent shows through.
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget(scroll);
    auto* listCol = new QVBoxLayout(list);
    listCol->setContentsMargins(0, 0, 0, 24);
    listCol->setSpacing(14);
    scroll->setWidget(list);
    // Must follow setWidget, because QScrollArea turns automatic filling on for the widget it is
    // given.
    list->setAutoFillBackground(false);
    col->addWidget(scroll, 1);

    using L = AppLocalizations;
    // Takes the title as a pointer to a member function rather than as text, so the section can
    // look it up again in the current language. The inner lambda outlives this constructor and
    // therefore copies the pointer.
    auto section = [&](QString (L::*title)() const) {
        auto* s = new Section([this, title] { return (L::of(locale()).*title)(); }, list);
        sections_.push_back(s);
        listCol->addWidget(s);
        return s;
    };
    // The object name is also the key by which infoValue finds a row.
    auto info = [](Section* s, const char* name) {
        auto* row = new InfoRow(s);
        row->setObjectName(QLatin1String(name));
        s->body()->addWidget(row);
        return row;
    };

    Section* about = section(&L::diagnosticsAbout);
    versionRow_ = info(about, "diagnosticsVersionRow");
    osRow_ = info(about, "diagnosticsOsRow");
    localeRow_ = info(about, "diagnosticsLocaleRow");
    themeRow_ = info(about, "diagnosticsThemeRow");
    update_ = new ActionButton(icons::refresh(), false, about);
    update_->setObjectName(QStringLiteral("diagnosticsCheckForUpdates"));
    update_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    about->body()->addSpacing(4);
    about->body()->addWidget(update_, 0, Qt::AlignLeading);

    Section* logging = section(&L::diagnosticsLogging);
    verboseRow_ = new VerboseToggleRow([this](bool on) { setVerbose(on); }, logging);
    logging->body()->addWidget(verboseRow_);
    warning_ = new QLabel(logging);
    warning_->setTextFormat(Qt::PlainText);
    warning_->setWordWrap(true);
    logging->body()->addWidget(warning_);
    auto* atOnceRow = new QHBoxLayout;
    atOnceRow->setSpacing(6);
    // The colour is looked up at each paint, so refresh has nothing to renew for this icon.
    auto* infoIcon = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        paintIcon(p, icons::info(), QRectF(r), Qv2Palette::of(this).muted());
    }, logging);
    infoIcon->setFixedSize(14, 14);
    atOnceRow->addWidget(infoIcon, 0, Qt::AlignVCenter);
    atOnce_ = new QLabel(logging);
    atOnce_->setTextFormat(Qt::PlainText);
    atOnce_->setObjectName(QStringLiteral("diagnosticsVerboseAtOnce"));
    atOnceRow->addWidget(atOnce_, 1);
    logging->body()->addLayout(atOnceRow);

    Section* logs = section(&L::diagnosticsLogs);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    openFolder_ = new ActionButton(QStringLiteral("folder-open"), false, logs);
    openFolder_->setObjectName(QStringLiteral("diagnosticsOpenLogsFolder"));
    openFolder_->setAction([this] { openFolder(); });
    copy_ = new ActionButton(icons::copy(), true, logs);
    copy_->setObjectName(QStringLiteral("diagnosticsCopyLatestLog"));
    // With no log file the button gets no action; the snapshot stays as it is, so this is not
    // decided again later.
    if (snapshot_.newest)
        copy_->setAction([this] { copyLatest(); });
    buttons->addWidget(openFolder_, 1);
    buttons->addWidget(copy_, 1);
    logs->body()->addLayout(buttons);
    summary_ = new QLabel(logs);
    summary_->setTextFormat(Qt::PlainText);
    summary_->setObjectName(QStringLiteral("diagnosticsLogsSummary"));
    summary_->setWordWrap(true);
    logs->body()->addWidget(summary_);
    listCol->addStretch(1);

    refresh();
}

std::optional<QString> DiagnosticsWindowsPage::logsFolder() const
{
    return deps_.logsFolder ? deps_.logsFolder() : AppLog::logsDirectory();
}

QString DiagnosticsWindowsPage::summaryText() const { return summary_->text(); }

// Finds the row by object name among all descendants; an unknown name gives an empty string.
QString DiagnosticsWindowsPage::infoValue(const QString& rowName) const
{
    const auto* row = findChild<InfoRow*>(rowName);
    return row ? row->valueWidget()->text() : QString();
}

// Writes every text and text style from the fields and the current language and palette. It only
// sets values, so it can run at any time once the constructor has built the widgets; a new label
// needs its text set here to follow a language change.
void DiagnosticsWindowsPage::refresh()
{
    const Qv2Palette pal = Qv2Palette::of(this);
    const auto& l10n = AppLocalizations::of(locale());
    // The page background is read from the palette while painting, so a new theme needs a repaint
    // as well.
    update();
    for (Section* s : sections_)
        s->refresh();

    versionRow_->setTexts(l10n.diagnosticsAppVersion(), version_.isEmpty() ? QStringLiteral("—") : version_);
    osRow_->setTexts(l10n.diagnosticsOs(),
                     QStringLiteral("windows ") + (deps_.platform ? deps_.platform->osVersion() : QString()));
    const QString tag = locale().bcp47Name();
    // Only the language part decides: "en-GB" gives "en" and shows the name for English. A
    // language other than these two is shown by its whole tag.
    const QString language = tag.section(QLatin1Char('-'), 0, 0);
    const QString localeName = language == QLatin1String("en")   ? l10n.diagnosticsLocaleEnglish()
                             : language == QLatin1String("ar") ? l10n.diagnosticsLocaleArabic()
                                                               : tag;
    localeRow_->setTexts(l10n.diagnosticsLocale(), localeName);
    themeRow_->setTexts(l10n.diagnosticsTheme(), pal.isDark() ? l10n.diagnosticsThemeDark() : l10n.diagnosticsThemeLight());
    update_->setLabel(checking_ ? l10n.diagnosticsChecking() : l10n.diagnosticsCheckForUpdates());
    // An empty function takes the action away while a check runs. It is spelled out as a
    // std::function so that both branches have one type.
    update_->setAction(checking_ ? std::function<void()>() : [this] { checkForUpdates(); });

    verboseRow_->setTitle(l10n.diagnosticsVerboseLogging());
    verboseRow_->toggle()->setOn(verbose_);
    warning_->setText(l10n.diagnosticsVerboseWarning());
    applyTextStyle(warning_, qv2Text(this, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted, .height = 1.4}));
    atOnce_->setText(l10n.diagnosticsVerboseAtOnce());
    applyTextStyle(atOnce_, qv2Text(this, {.size = 12.5, .weight = weight::semibold, .color = &Qv2Palette::muted}));

    openFolder_->setLabel(l10n.diagnosticsOpenLogsFolder());
    copy_->setLabel(l10n.diagnosticsCopyLatestLog());
    summary_->setText(logsSummaryText(snapshot_, locale()));
    applyTextStyle(summary_, qv2Text(this, {.size = 12.5, .weight = weight::semibold, .color = &Qv2Palette::muted}));
}

// The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
// handle, so the switch has already moved when this returns.
void DiagnosticsWindowsPage::setVerbose(bool on) { runVerbose(on); }

QCoro::Task<> DiagnosticsWindowsPage::runVerbose(bool on)
{
    // The switch moves at once; the flag applies before it is stored.
    const bool before = verbose_;
    verbose_ = on;
    verboseRow_->toggle()->setOn(on);
    // The page can be closed while the setting is being stored. After the wait no member may be
    // touched until this pointer has been tested.
    QPointer<DiagnosticsWindowsPage> self(this);
    auto storing = AppLog::setVerbose(on);
    const bool stored = co_await std::move(storing);
    // With the page gone there is no switch to set back and nowhere to show a message; the storing
    // itself is already finished.
    if (!self)
        co_return;
    const auto& l10n = AppLocalizations::of(self->locale());
    if (!stored) {
        // Not kept for the next start: the switch goes back and says so.
        verbose_ = before;
        verboseRow_->toggle()->setOn(before);
        AppSnackbar::error(self, l10n.diagnosticsVerboseNotSaved());
        co_return;
    }
    AppSnackbar::info(self, on ? l10n.diagnosticsVerboseEnabled() : l10n.diagnosticsVerboseDisabled());
}

// Does nothing without a folder or a shell; only a failed attempt to open the folder is reported.
void DiagnosticsWindowsPage::openFolder()
{
    const std::optional<QString> folder = logsFolder();
    if (!folder || !deps_.shell)
        return;
    if (!deps_.shell->revealFolder(*folder))
        AppSnackbar::error(this, AppLocalizations::of(locale()).diagnosticsOpenFolderFailed());
}

void DiagnosticsWindowsPage::copyLatest()
{
    // The first test also protects the dereference below, should this be called without the
    // button.
    if (!snapshot_.newest || !deps_.shell)
        return;
    const auto& l10n = AppLocalizations::of(locale());
    if (deps_.shell->copyFileToClipboard(snapshot_.newest->absoluteFilePath()))
        AppSnackbar::success(this, l10n.diagnosticsLogCopied());
    else
        AppSnackbar::error(this, l10n.diagnosticsLogCopyFailed());
}

void DiagnosticsWindowsPage::checkForUpdates()
{
    // Keeps a second check from starting while one waits, whatever the state of the button.
    if (checking_)
        return;
    runUpdateCheck();
}

QCoro::Task<> DiagnosticsWindowsPage::runUpdateCheck()
{
    // Set before the first wait, and refreshed at once, so the button already shows the running
    // check and has lost its action.
    checking_ = true;
    refresh();
    QPointer<DiagnosticsWindowsPage> self(this);
    // Chosen before the wait, while the page and its dependencies still exist; after it, deps_
    // could be gone.
    WindowsUpdateController& controller = deps_.updater ? *deps_.updater : windowsUpdater();
    std::exception_ptr error;
    try {
        (void)co_await runManualUpdateCheck(QPointer<QWidget>(this), controller);
    } catch (...) {
        // Held back rather than handled here, so that success and failure share the reset below
        // and the error is logged after it.
        error = std::current_exception();
    }
    // Runs after a failure too; otherwise checking_ would stay set and block every further check
    // on this page.
    if (self) {
        self->checking_ = false;
        self->refresh();
    }
    // Outside the test for the page and without using any member, so a failure is logged even if
    // the page was closed meanwhile.
    if (error) {
        // Passed on as every escaping error is: logged, the page goes on.
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            Logger(QStringLiteral("Platform")).severe(QStringLiteral("update check failed"), QString::fromUtf8(e.what()));
        } catch (...) {
            // Something thrown that is not a std::exception carries no message to add.
            Logger(QStringLiteral("Platform")).severe(QStringLiteral("update check failed"));
        }
    }
}

void DiagnosticsWindowsPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qv2Palette::of(this).mainBg());
}

void DiagnosticsWindowsPage::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Texts come from the locale and label colours from the palette, and both were written as
    // fixed values, so either change needs a full refresh.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

} // namespace orv
