#include "core/platform/secure_store.h"

#include "core/logging/logger.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>

#if defined(Q_OS_LINUX)
#include <dlfcn.h>
#endif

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

#if defined(Q_OS_LINUX)
// Connecting to the Secret Service costs a process most of its first read:
// loading the library and its GLib stack, the bus connection and the
// session's key exchange (15-20 ms). This thread does it before the
// application object exists, through the library's process-wide backend that
// QtKeychain's lookups then share, and keeps iterating the GLib context its
// proxies were made in until the keychain thread stops. It reads no secret.
// The library is loaded at run time, as QtKeychain loads it.
class SecretServiceWarmUp {
public:
    static SecretServiceWarmUp& instance()
    {
        static SecretServiceWarmUp warmUp;
        return warmUp;
    }

    void start()
    {
        if (started_.exchange(true))
            return;
        thread_ = std::thread([this] { run(); });
    }

    // Until the backend is up (or could not be); at most `limit`.
    void waitReady(std::chrono::milliseconds limit) const
    {
        if (started_)
            ready_.wait_for(limit);
    }

    void stop()
    {
        if (!thread_.joinable())
            return;
        stopping_ = true;
        if (void* context = context_.load())
            api_.wakeup(context);
        thread_.join();
    }

    ~SecretServiceWarmUp() { stop(); }

private:
    using Callback = void (*)(void*, void*, void*);
    struct Api {
        void* (*contextNew)() = nullptr;
        void (*pushDefault)(void*) = nullptr;
        void (*popDefault)(void*) = nullptr;
        int (*iteration)(void*, int) = nullptr;
        void (*wakeup)(void*) = nullptr;
        void (*contextUnref)(void*) = nullptr;
        void (*objectUnref)(void*) = nullptr;
        void (*errorFree)(void*) = nullptr;
        void (*backendGet)(int, void*, Callback, void*) = nullptr;
        void* (*backendGetFinish)(void*, void**) = nullptr;
    };
    static constexpr int kOpenSession = 1 << 1;

    static bool load(Api& api)
    {
        // Stays loaded for the process, as QtKeychain keeps it.
        void* secret = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_NODELETE);
        void* glib = secret ? dlopen("libglib-2.0.so.0", RTLD_NOW | RTLD_NODELETE) : nullptr;
        void* gobject = secret ? dlopen("libgobject-2.0.so.0", RTLD_NOW | RTLD_NODELETE) : nullptr;
        if (!secret || !glib || !gobject)
            return false;
        const auto bind = [](void* library, const char* name, auto& slot) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(library, name));
            return slot != nullptr;
        };
        return bind(glib, "g_main_context_new", api.contextNew)
               && bind(glib, "g_main_context_push_thread_default", api.pushDefault)
               && bind(glib, "g_main_context_pop_thread_default", api.popDefault)
               && bind(glib, "g_main_context_iteration", api.iteration)
               && bind(glib, "g_main_context_wakeup", api.wakeup)
               && bind(glib, "g_main_context_unref", api.contextUnref) && bind(glib, "g_error_free", api.errorFree)
               && bind(gobject, "g_object_unref", api.objectUnref)
               && bind(secret, "secret_backend_get", api.backendGet)
               && bind(secret, "secret_backend_get_finish", api.backendGetFinish);
    }

    void run()
    {
        if (!load(api_)) {
            readyPromise_.set_value();
            return;
        }
        void* context = api_.contextNew();
        api_.pushDefault(context);
        context_ = context;
        api_.backendGet(kOpenSession, nullptr, &SecretServiceWarmUp::connected, this);
        while (!stopping_)
            api_.iteration(context, 1);
        if (backend_)
            api_.objectUnref(backend_);
        api_.popDefault(context);
        context_ = nullptr;
        api_.contextUnref(context);
        if (!signalled_)
            readyPromise_.set_value();
    }

    static void connected(void*, void* result, void* self)
    {
        auto* warmUp = static_cast<SecretServiceWarmUp*>(self);
        void* error = nullptr;
        // Held, so the backend outlives the call and later lookups find it.
        warmUp->backend_ = warmUp->api_.backendGetFinish(result, &error);
        if (error)
            warmUp->api_.errorFree(error);
        warmUp->signalled_ = true;
        warmUp->readyPromise_.set_value();
    }

    Api api_;
    std::atomic<bool> started_ = false;
    std::atomic<bool> stopping_ = false;
    std::atomic<void*> context_ = nullptr;
    void* backend_ = nullptr;
    bool signalled_ = false;
    std::promise<void> readyPromise_;
    std::shared_future<void> ready_ = readyPromise_.get_future().share();
    std::thread thread_;
};
#endif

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
#if defined(Q_OS_LINUX)
    SecretServiceWarmUp::instance().stop();
#endif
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
#if defined(Q_OS_LINUX)
    // A job begun while the service is still being connected would connect
    // it a second time.
    SecretServiceWarmUp::instance().waitReady(std::chrono::seconds(2));
#endif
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

void KeychainSecureStore::prepare()
{
#if defined(Q_OS_LINUX)
    SecretServiceWarmUp::instance().start();
#endif
}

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
