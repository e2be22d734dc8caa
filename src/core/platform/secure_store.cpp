#include "core/platform/secure_store.h"

#include "core/logging/logger.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <memory>
#include <utility>

namespace orv {

namespace {

const Logger& log()
{
    static const Logger logger(QStringLiteral("SecureStore"));
    return logger;
}

enum class JobKind { read, write, remove };

struct JobOutcome {
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString;
    QString text;
};

// Hands a job's outcome to its caller once; a job dropped unfinished, as the
// thread stops, has failed.
class JobDelivery {
public:
    explicit JobDelivery(std::shared_ptr<QPromise<JobOutcome>> promise) : promise_(std::move(promise)) {}
    JobDelivery(const JobDelivery&) = delete;
    JobDelivery& operator=(const JobDelivery&) = delete;
    ~JobDelivery() { deliver({QKeychain::OtherError, QStringLiteral("the keychain thread has stopped"), {}}); }

    void deliver(JobOutcome outcome)
    {
        if (!promise_)
            return;
        promise_->addResult(std::move(outcome));
        promise_->finish();
        promise_.reset();
    }

private:
    std::shared_ptr<QPromise<JobOutcome>> promise_;
};

// Every keychain job of the process runs on this one thread, which stops with
// the application. QtKeychain passes its jobs through one executor that lives
// on the first job's thread and learns there of each job's end, so jobs on
// two threads would wait for each other forever. Off the UI thread, loading
// the Secret Service library and the session's key exchange (10-20 ms at
// start-up on Linux) no longer hold the window back.
struct KeychainThread {
    QThread thread;
    QObject* worker = new QObject;
};

KeychainThread*& keychainThread()
{
    static KeychainThread* running = nullptr;
    return running;
}

void stopKeychainThread()
{
    auto* stopping = std::exchange(keychainThread(), nullptr);
    if (!stopping)
        return;
    stopping->thread.quit();
    stopping->thread.wait();
    delete stopping;
}

// Null once the application is gone.
QObject* keychainWorker()
{
    static const bool started = [] {
        auto* created = new KeychainThread;
        created->thread.setObjectName(QStringLiteral("keychain"));
        created->worker->moveToThread(&created->thread);
        // Jobs still open are the worker's children and go with it, there.
        QObject::connect(&created->thread, &QThread::finished, created->worker, &QObject::deleteLater);
        created->thread.start();
        keychainThread() = created;
        qAddPostRoutine(stopKeychainThread);
        return true;
    }();
    Q_UNUSED(started);
    auto* running = keychainThread();
    return running ? running->worker : nullptr;
}

// On the keychain thread.
void startJob(QObject* worker, JobKind kind, const QString& service, const QString& key, const QString& value,
              std::shared_ptr<JobDelivery> delivery)
{
    QKeychain::Job* job = nullptr;
    switch (kind) {
    case JobKind::read:
        job = new QKeychain::ReadPasswordJob(service, worker);
        break;
    case JobKind::write: {
        auto* writeJob = new QKeychain::WritePasswordJob(service, worker);
        writeJob->setTextData(value);
        job = writeJob;
        break;
    }
    case JobKind::remove:
        job = new QKeychain::DeletePasswordJob(service, worker);
        break;
    }
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, job, [delivery](QKeychain::Job* done) {
        JobOutcome outcome{done->error(), done->errorString(), {}};
        if (const auto* readJob = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            outcome.text = readJob->textData();
        delivery->deliver(std::move(outcome));
        done->deleteLater();
    });
    job->start();
}

// Runs the job on the keychain thread and resumes on the caller's; the key is
// named in the log, never the value.
QCoro::Task<JobOutcome> runJob(JobKind kind, const char* action, QString service, QString key, QString value = {})
{
    auto promise = std::make_shared<QPromise<JobOutcome>>();
    promise->start();
    QFuture<JobOutcome> future = promise->future();
    auto delivery = std::make_shared<JobDelivery>(std::move(promise));
    if (auto* worker = keychainWorker())
        QMetaObject::invokeMethod(
            worker,
            [worker, kind, service, key, value, delivery] { startJob(worker, kind, service, key, value, delivery); },
            Qt::QueuedConnection);
    delivery.reset();
    const JobOutcome outcome = co_await future;
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound)
        log().warning(QStringLiteral("%1 of %2 failed: %3").arg(QLatin1String(action), key, outcome.errorString));
    co_return outcome;
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : service_(std::move(service)) {}

void KeychainSecureStore::startThread() { keychainWorker(); }

QCoro::Task<Result<std::optional<QString>>> KeychainSecureStore::read(QString key)
{
    const auto outcome = co_await runJob(JobKind::read, "read", service_, std::move(key));
    if (outcome.error == QKeychain::EntryNotFound)
        co_return std::optional<QString>();
    if (outcome.error != QKeychain::NoError)
        co_return fail(storeFailed());
    co_return std::optional<QString>(outcome.text);
}

QCoro::Task<Result<void>> KeychainSecureStore::write(QString key, QString value)
{
    const auto outcome = co_await runJob(JobKind::write, "write", service_, std::move(key), std::move(value));
    if (outcome.error != QKeychain::NoError)
        co_return fail(storeFailed());
    co_return Result<void>{};
}

QCoro::Task<Result<void>> KeychainSecureStore::remove(QString key)
{
    const auto outcome = co_await runJob(JobKind::remove, "delete", service_, std::move(key));
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound)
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
