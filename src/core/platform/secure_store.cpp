#include "core/platform/secure_store.h"

#include "core/logging/logger.h"

#include <QCoroSignal>

#include <qt6keychain/keychain.h>

#include <memory>

namespace orv {

namespace {

const Logger& log()
{
    static const Logger logger(QStringLiteral("SecureStore"));
    return logger;
}

struct JobDeleter {
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};

template <typename JobT>
std::unique_ptr<JobT, JobDeleter> makeJob(const QString& service, const QString& key)
{
    std::unique_ptr<JobT, JobDeleter> job(new JobT(service));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Runs the job to its end; the key is named in the log, never the value.
QCoro::Task<QKeychain::Error> runJob(QKeychain::Job& job, const char* action)
{
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    const auto error = job.error();
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        log().warning(QStringLiteral("%1 of %2 failed: %3")
                          .arg(QLatin1String(action), job.key(), job.errorString()));
    co_return error;
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : service_(std::move(service)) {}

QCoro::Task<Result<std::optional<QString>>> KeychainSecureStore::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(service_, key);
    const auto error = co_await runJob(*job, "read");
    if (error == QKeychain::EntryNotFound)
        co_return std::optional<QString>();
    if (error != QKeychain::NoError)
        co_return fail(storeFailed());
    co_return std::optional<QString>(job->textData());
}

QCoro::Task<Result<void>> KeychainSecureStore::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(service_, key);
    job->setTextData(value);
    const auto error = co_await runJob(*job, "write");
    if (error != QKeychain::NoError)
        co_return fail(storeFailed());
    co_return Result<void>{};
}

QCoro::Task<Result<void>> KeychainSecureStore::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(service_, key);
    const auto error = co_await runJob(*job, "delete");
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        co_return fail(storeFailed());
    co_return Result<void>{};
}

QCoro::Task<Result<std::optional<QString>>> MemorySecureStore::read(QString key)
{
    if (failAll)
        co_return fail(storeFailed());
    const auto it = values_.constFind(key);
    co_return it == values_.cend() ? std::optional<QString>() : std::optional<QString>(*it);
}

QCoro::Task<Result<void>> MemorySecureStore::write(QString key, QString value)
{
    if (failAll)
        co_return fail(storeFailed());
    values_.insert(key, value);
    co_return Result<void>{};
}

QCoro::Task<Result<void>> MemorySecureStore::remove(QString key)
{
    if (failAll)
        co_return fail(storeFailed());
    values_.remove(key);
    co_return Result<void>{};
}

} // namespace orv
