#pragma once
#include "core/async/stream.h"
#include "core/db/connection.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace orv::db {

using TableSet = QSet<QString>;

// How a database file reaches its current schema. `migrate` runs inside the
// opening transaction when the stored user version differs from `version`
// (0 for a new file); the user version is then set to `version`. A migrate
// step that throws fails the opening and leaves the file as it was.
struct Schema {
    int version = 1;
    std::function<void(Connection&, int storedVersion)> migrate;
};

// One SQLite file served by one serial background worker that owns its
// connection. The file is opened (folders created, schema applied) by the
// first job; every job runs on the worker, one at a time, and resumes its
// awaiting caller on the thread that created the database. After each
// committed write the declared tables are announced, and watched queries
// over them run again.
class Database {
public:
    Database(QString filePath, Schema schema);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& filePath() const;

    // How long a statement waits for another connection's lock on the file.
    static constexpr int kBusyTimeoutMs = 5000;

    // Runs a job that only reads; nothing is announced.
    template <typename F>
    auto read(F job) -> QCoro::Task<std::invoke_result_t<F&, Connection&>>
    {
        return run(false, {}, std::move(job));
    }

    // Runs a job as one transaction; on commit the tables it declares are
    // announced, on any error it is rolled back and nothing is announced.
    template <typename F>
    auto write(TableSet tables, F job) -> QCoro::Task<std::invoke_result_t<F&, Connection&>>
    {
        return run(true, std::move(tables), std::move(job));
    }

    // The query's current result first, then a new result after every
    // committed write to one of the tables. Errors arrive on onError and the
    // watch goes on.
    template <typename F>
    auto watch(TableSet tables, F query) const -> Stream<std::invoke_result_t<F&, Connection&>>
    {
        using R = std::invoke_result_t<F&, Connection&>;
        auto shared = std::make_shared<F>(std::move(query));
        std::weak_ptr<Core> weak = core_;
        return Stream<R>([weak, tables, shared](Listener<R> listener) -> Subscription {
            auto slot = std::make_shared<std::optional<R>>();
            return watchRaw(
                weak, tables, [slot, shared](Connection& c) { slot->emplace((*shared)(c)); },
                [slot, listener](std::exception_ptr error) {
                    if (error) {
                        if (listener.onError)
                            listener.onError(error);
                    } else if (listener.onData) {
                        listener.onData(**slot);
                    }
                });
        });
    }

    // The table sets of committed writes, in commit order.
    Stream<TableSet> tableChanges() const;

private:
    struct Core;
    using Work = std::function<void(Connection&)>;
    using Done = std::function<void(std::exception_ptr)>;

    void submit(bool transaction, TableSet tables, Work work, Done done) const
    {
        submitOn(core_, transaction, std::move(tables), std::move(work), std::move(done));
    }
    static void submitOn(const std::shared_ptr<Core>& core, bool transaction, TableSet tables, Work work,
                         Done done);
    static Subscription watchRaw(const std::weak_ptr<Core>& core, TableSet tables, Work query, Done delivered);

    // One job's function and outcome, shared by the worker that runs it and
    // the caller that awaits it.
    template <typename F, typename R>
    struct Job {
        explicit Job(F f) : fn(std::move(f)) {}
        F fn;
        std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> value;
        std::exception_ptr error;
        std::coroutine_handle<> waiting;
        bool finished = false;
    };

    // Suspends until the job's completion resumes the caller on its thread,
    // with no future, watcher or further posted event in between.
    template <typename J>
    struct Completion {
        J* job;
        bool await_ready() const noexcept { return job->finished; }
        void await_suspend(std::coroutine_handle<> caller) noexcept { job->waiting = caller; }
        void await_resume() const noexcept {}
    };

    template <typename F, typename R = std::invoke_result_t<F&, Connection&>>
    QCoro::Task<R> run(bool transaction, TableSet tables, F fn)
    {
        using J = Job<F, R>;
        auto job = std::make_shared<J>(std::move(fn));
        submit(
            transaction, std::move(tables),
            [job](Connection& c) {
                if constexpr (std::is_void_v<R>) {
                    job->fn(c);
                } else {
                    job->value.emplace(job->fn(c));
                }
            },
            [job](std::exception_ptr error) {
                job->error = std::move(error);
                job->finished = true;
                if (auto caller = std::exchange(job->waiting, {}))
                    caller.resume();
            });
        co_await Completion<J>{job.get()};
        if (job->error)
            std::rethrow_exception(job->error);
        if constexpr (!std::is_void_v<R>)
            co_return std::move(*job->value);
    }

    std::shared_ptr<Core> core_;
};

} // namespace orv::db
