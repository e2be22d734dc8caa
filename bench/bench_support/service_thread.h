#pragma once
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <future>
#include <optional>
#include <utility>

namespace orv::bench {

// The local test service on a thread of its own, so that its work is not
// counted against the client. A subclass builds the service in run() and
// calls serve() with what the benchmark needs (none when it could not
// listen); serve() runs the service's event loop until stop(). Subclasses
// call stop() in their own destructor, before their members go.
template <typename Ready>
class ServiceThread : public QThread {
public:
    std::optional<Ready> startAndWait()
    {
        auto ready = ready_.get_future();
        start();
        return ready.get();
    }

    void stop()
    {
        quit();
        wait();
    }

protected:
    void serve(std::optional<Ready> ready)
    {
        const bool listening = ready.has_value();
        QObject context;
        context_ = &context;
        ready_.set_value(std::move(ready));
        if (listening)
            exec();
        context_ = nullptr;
    }

    // Runs fn on the service's thread, while it serves.
    template <typename Fn>
    void onServiceThread(Fn fn)
    {
        QMetaObject::invokeMethod(context_, std::move(fn));
    }

private:
    std::promise<std::optional<Ready>> ready_;
    QObject* context_ = nullptr;
};

} // namespace orv::bench
