/*
 * Defines how the application starts other programs: detached, where only the start is reported,
 * or awaited, where exit code and output come back. Failures are fixed codes shared through the
 * base class, so callers can compare them whichever launcher is behind the interface.
 */
#pragma once
#include "core/error/result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>

namespace orv {

// Filled for a program that ended by itself, whatever its exit code.
struct ProcessOutcome {
    int exitCode = 0;
    QByteArray standardOutput;
    QByteArray standardError;
};

// Starts operating-system programs by absolute path with an argument list;
// nothing goes through a shell, so no argument is ever interpreted.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    virtual Result<void> startDetached(const QString& program, const QStringList& arguments) = 0;
    // Strings are taken by value because the coroutine may still need them after the caller's own
    // are gone.
    virtual QCoro::Task<Result<ProcessOutcome>> run(QString program, QStringList arguments,
                                                    std::chrono::milliseconds timeout) = 0;

    static Failure notAbsolute() { return {FailureKind::Unexpected, QStringLiteral("process_program_not_absolute")}; }
    static Failure startFailed() { return {FailureKind::Unexpected, QStringLiteral("process_start_failed")}; }
    // Covers a program that ran out of time as well as one that crashed.
    static Failure crashed() { return {FailureKind::Unexpected, QStringLiteral("process_failed")}; }
};

class QtProcessLauncher final : public ProcessLauncher {
public:
    Result<void> startDetached(const QString& program, const QStringList& arguments) override;
    QCoro::Task<Result<ProcessOutcome>> run(QString program, QStringList arguments,
                                            std::chrono::milliseconds timeout) override;
};

// Test double: records every call and answers with `outcome`.
class RecordingProcessLauncher final : public ProcessLauncher {
public:
    struct Call {
        QString program;
        QStringList arguments;
        bool detached = false;
    };
    QList<Call> calls;
    // Starts as a run with exit code 0 and no output; set a failure to make both methods fail.
    Result<ProcessOutcome> outcome = ProcessOutcome{};

    Result<void> startDetached(const QString& program, const QStringList& arguments) override
    {
        calls.push_back({program, arguments, true});
        // Only a failure matters here; the outcome's exit code and output are ignored.
        if (!outcome)
            return fail(outcome.error());
        return {};
    }
    QCoro::Task<Result<ProcessOutcome>> run(QString program, QStringList arguments,
                                            std::chrono::milliseconds) override
    {
        calls.push_back({program, arguments, false});
        co_return outcome;
    }
};

} // namespace orv
