#pragma once
#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QString>

#include <functional>
#include <memory>

namespace orv::clinical {

// One run per key at a time: callers of a key while its run is in flight
// share its outcome; the key is free again the moment the run ends.
class Coalescer {
public:
    Coalescer() = default;
    Coalescer(const Coalescer&) = delete;
    Coalescer& operator=(const Coalescer&) = delete;
    ~Coalescer() { *alive_ = nullptr; }

    QFuture<void> run(const QString& key, std::function<QCoro::Task<>()> start)
    {
        if (const auto it = inFlight_.constFind(key); it != inFlight_.constEnd())
            return *it;
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        inFlight_.insert(key, promise->future());
        launch(key, std::move(start), promise, alive_);
        return promise->future();
    }

    bool running(const QString& key) const { return inFlight_.contains(key); }
    bool empty() const { return inFlight_.isEmpty(); }

private:
    static QCoro::Task<> launch(QString key, std::function<QCoro::Task<>()> start,
                                std::shared_ptr<QPromise<void>> promise, std::shared_ptr<Coalescer*> alive)
    {
        try {
            co_await start();
        } catch (...) {
            promise->setException(std::current_exception());
        }
        if (*alive)
            (*alive)->inFlight_.remove(key);
        promise->finish();
    }

    QHash<QString, QFuture<void>> inFlight_;
    std::shared_ptr<Coalescer*> alive_ = std::make_shared<Coalescer*>(this);
};

} // namespace orv::clinical
