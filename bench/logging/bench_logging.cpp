// bench_logging: 10 000 INFO records through the logger into a session file,
// and the redaction of a 3 000-character JSON body. Fails when the file does
// not hold every record; the figures are compared with the aim by a reader.
#include "core/logging/app_log.h"
#include "core/logging/log_redactor.h"
#include "core/logging/logger.h"
#include "core/time/clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace orv;

// Measures two costs in one process: writing records and redacting a body. main opens a session in
// a temporary folder, counts the lines already in its file, times the writes and counts again;
// that difference decides the exit code. longBody then supplies the JSON for the second timed
// loop. The sink has to be checked before its path is read.
constexpr int kRecords = 10000;
constexpr int kRedactions = 2000;
constexpr double kAimUsPerRecord = 50.0;

// A REST answer as the service sends it, about 3 000 characters.
QString longBody()
{
    LogRedactor::Json results = LogRedactor::Json::array();
    // The array is serialised again before each row, so adding stops at the first row that brings
    // it to 2900 characters or more.
    for (int i = 0; results.dump().size() < 2900; ++i)
        results.push_back({{"id", 4100 + i},
                           {"status", "waiting"},
                           {"patient_name", "Patient " + std::to_string(i)},
                           {"patient_phone", "0770123" + std::to_string(1000 + i)},
                           {"created_at", "2026-02-01T10:00:00Z"}});
    return QString::fromStdString(LogRedactor::Json{{"count", results.size()}, {"results", results}}.dump());
}

int countLines(const QString& path)
{
    QFile file(path);
    // -1 tells an unreadable file from an empty one. If both counts in main fail, -1 - (-1) gives
    // 0 records, which is reported as a failure.
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return int(file.readAll().count('\n'));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The folder is captured by reference and deleted with dir, so dir has to outlive the logging.
    AppLog::init({[&] { return dir.path(); }, [] { return std::optional<bool>(false); },
                  [](bool) -> QCoro::Task<bool> { co_return true; }, &SystemClock::instance(), QStringLiteral("bench"),
                  QStringLiteral("en")});
    if (!AppLog::sink()) {
        std::fprintf(stderr, "bench_logging: no session file\n");
        return 1;
    }
    const QString file = AppLog::sink()->file();
    const int before = countLines(file);

    const Logger log(QStringLiteral("Bench"));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRecords; ++i)
        log.info(QStringLiteral("queue entry %1 called").arg(i));
    const double recordsMs = double(timer.nsecsElapsed()) / 1e6;
    // Counted after the time is taken, so reading the file back is not in the figure.
    const int written = countLines(file) - before;

    const QString body = longBody();
    qsizetype kept = 0;
    timer.restart();
    for (int i = 0; i < kRedactions; ++i)
        kept += LogRedactor::redactJsonPretty(body).size();
    const double redactMs = double(timer.nsecsElapsed()) / 1e6;
    AppLog::close();

    // 500 ms for 10 000 records comes to 50 us each.
    const double perRecordUs = recordsMs * 1000.0 / kRecords;
    std::printf("records: %d INFO records in %.1f ms, %.1f us per record (aim < %.0f us)\n", kRecords, recordsMs,
                perRecordUs, kAimUsPerRecord);
    std::printf("redaction: %lld-character JSON body in %.1f us (%d runs, %lld characters kept in all)\n",
                static_cast<long long>(body.size()), redactMs * 1000.0 / kRedactions, kRedactions,
                static_cast<long long>(kept));
    if (written != kRecords) {
        std::fprintf(stderr, "bench_logging: the file holds %d of %d records\n", written, kRecords);
        return 1;
    }
    return 0;
}
