/*
 * Runs programs through QProcess, either detached or awaited with their output collected. Both
 * ways refuse a relative program path before anything starts.
 */
#include "core/platform/process_launcher.h"

#include <QCoroProcess>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace orv {

Result<void> QtProcessLauncher::startDetached(const QString& program, const QStringList& arguments)
{
    if (!QDir::isAbsolutePath(program))
        return fail(notAbsolute());
    if (!QProcess::startDetached(program, arguments))
        return fail(startFailed());
    return {};
}

QCoro::Task<Result<ProcessOutcome>> QtProcessLauncher::run(QString program, QStringList arguments,
                                                           std::chrono::milliseconds timeout)
{
    if (!QDir::isAbsolutePath(program))
        co_return fail(notAbsolute());
    // A missing program would otherwise only show as a start time-out.
    if (!QFileInfo(program).isExecutable())
        co_return fail(startFailed());
    QProcess process;
    auto coro = qCoro(process);
    // The time limit applies to the start and again to the run, so with 5 s a call can take about
    // 10 s.
    if (!co_await coro.start(program, arguments, QIODevice::ReadOnly, timeout))
        co_return fail(startFailed());
    if (!co_await coro.waitForFinished(timeout)) {
        process.kill();
        // Blocks for up to a second so that the killed program is gone before the QProcess is
        // destroyed.
        process.waitForFinished(1000);
        co_return fail(crashed());
    }
    if (process.exitStatus() != QProcess::NormalExit)
        co_return fail(crashed());
    // A non-zero exit code still counts as success here; the caller must check it.
    co_return ProcessOutcome{process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace orv
