#include "core/db/database.h"

#include "core/db/sqlite_error.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

#include <memory>

namespace orv::db {

namespace {

// Lives on the worker thread and owns the connection.
class Worker : public QObject {
public:
    Worker(QString path, Schema schema) : path_(std::move(path)), schema_(std::move(schema)) {}
    ~Worker() override
    {
        statements_.reset();
        if (db_)
            sqlite3_close_v2(db_);
    }

    Connection connection()
    {
        if (!db_)
            open();
        return Connection(db_, *statements_);
    }

private:
    void open()
    {
        const QFileInfo info(path_);
        if (!QDir().mkpath(info.absolutePath()))
            throw SqliteError(SQLITE_CANTOPEN, SQLITE_CANTOPEN,
                              QStringLiteral("cannot create folder %1").arg(info.absolutePath()));
        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(path_).constData(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            const auto message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
            sqlite3_close_v2(db);
            throw SqliteError(rc & 0xff, rc, message);
        }
        // Another reader of the file (a backup, a copy for support, a second
        // process) makes a write wait for it instead of failing at once.
        sqlite3_busy_timeout(db, Database::kBusyTimeoutMs);
        try {
            Connection c(db);
            // A commit appends to the log and syncs once instead of writing a
            // rollback journal and the file; synchronous stays FULL, so every
            // committed reading survives a power cut. Readers elsewhere no
            // longer block writes.
            c.executeScript("PRAGMA journal_mode = WAL");
            c.executeScript("BEGIN IMMEDIATE");
            const int stored = c.userVersion();
            if (stored != schema_.version) {
                if (schema_.migrate)
                    schema_.migrate(c, stored);
                c.setUserVersion(schema_.version);
            }
            c.executeScript("COMMIT");
        } catch (...) {
            if (!sqlite3_get_autocommit(db))
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(db);
            throw;
        }
        db_ = db;
        statements_ = std::make_unique<StatementCache>();
    }

    QString path_;
    Schema schema_;
    sqlite3* db_ = nullptr;
    // Every job's statements, prepared once for the life of the connection.
    std::unique_ptr<StatementCache> statements_;
};

} // namespace

struct Database::Core {
    Core(QString path, Schema schema) : filePath(path), worker(new Worker(std::move(path), std::move(schema)))
    {
        thread.setObjectName(QStringLiteral("db:") + QFileInfo(filePath).fileName());
        worker->moveToThread(&thread);
        thread.start();
    }
    ~Core()
    {
        // Jobs already handed over still run, each to its end, so a write
        // whose caller waits is neither lost nor reported done unrun: the
        // quit queues behind them.
        QMetaObject::invokeMethod(worker, [this] { thread.quit(); }, Qt::QueuedConnection);
        thread.wait();
        delete worker; // the thread has ended, so nothing else touches it
        context->deleteLater();
    }

    QString filePath;
    QThread thread;
    Worker* worker;
    // Receives the completions on the creating thread.
    QObject* context = new QObject;
    StreamController<TableSet> changes;
};

Database::Database(QString filePath, Schema schema)
    : core_(std::make_shared<Core>(std::move(filePath), std::move(schema)))
{
}

Database::~Database() = default;

const QString& Database::filePath() const { return core_->filePath; }

Stream<TableSet> Database::tableChanges() const { return core_->changes.stream(); }

void Database::submitOn(const std::shared_ptr<Core>& shared, bool transaction, TableSet tables, Work work,
                        Done done)
{
    std::weak_ptr<Core> weak = shared;
    Core* core = shared.get();
    QMetaObject::invokeMethod(
        core->worker,
        [core, weak, transaction, tables = std::move(tables), work = std::move(work),
         done = std::move(done)]() mutable {
            std::exception_ptr error;
            sqlite3* handle = nullptr;
            try {
                Connection c = core->worker->connection();
                handle = c.handle();
                if (transaction)
                    c.prepare("BEGIN IMMEDIATE").run();
                work(c);
                if (transaction)
                    c.prepare("COMMIT").run();
            } catch (...) {
                error = std::current_exception();
                if (handle && !sqlite3_get_autocommit(handle))
                    sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            // The core outlives every job: its destructor waits for this thread.
            // Its context goes later than this completion, which still tells the
            // caller after the database has gone; only the announcement needs it.
            QMetaObject::invokeMethod(
                core->context,
                [weak, tables = std::move(tables), done = std::move(done), error] {
                    if (auto alive = weak.lock(); alive && !error && !tables.isEmpty())
                        alive->changes.add(tables);
                    done(error);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

namespace {
struct WatchState {
    bool cancelled = false;
    bool running = false;
    bool dirty = false;
    Subscription changes;
};
} // namespace

Subscription Database::watchRaw(const std::weak_ptr<Core>& weak, TableSet tables, Work query, Done delivered)
{
    auto core = weak.lock();
    if (!core)
        return {};
    auto state = std::make_shared<WatchState>();
    // One run in flight at most; changes that arrive meanwhile queue one more.
    auto trigger = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> weakTrigger = trigger;
    *trigger = [weak, state, query, delivered, weakTrigger] {
        if (state->cancelled)
            return;
        if (state->running) {
            state->dirty = true;
            return;
        }
        auto core = weak.lock();
        if (!core)
            return;
        state->running = true;
        Database::submitOn(core, false, {}, query, [weak, state, delivered, weakTrigger](std::exception_ptr error) {
            state->running = false;
            // A watch ends with its database: a run that finished as it closed is not delivered.
            if (state->cancelled || weak.expired())
                return;
            delivered(error);
            if (state->dirty && !state->cancelled) {
                state->dirty = false;
                if (auto again = weakTrigger.lock())
                    (*again)();
            }
        });
    };
    state->changes = core->changes.stream().listen([trigger, tables](const TableSet& changed) {
        if (changed.intersects(tables))
            (*trigger)();
    });
    (*trigger)();
    return Subscription([state, trigger] {
        state->cancelled = true;
        state->changes.cancel();
    });
}

} // namespace orv::db
