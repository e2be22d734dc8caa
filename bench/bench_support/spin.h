#pragma once
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>

namespace orv::bench {

// Runs the event loop until the condition holds or the time is up.
inline bool spinUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    QElapsedTimer wall;
    wall.start();
    while (!condition()) {
        if (wall.elapsed() > limit.count())
            return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Runs fn from a turn of the event loop, as a user's input reaches the
// client, and returns once it ran. Called straight from a bench's main, what
// it hands to deleteLater() inside an event it sends would wait for a loop
// outside every loop the bench runs, which never comes.
inline void act(const std::function<void()>& fn)
{
    bool done = false;
    QTimer::singleShot(0, [&] {
        fn();
        done = true;
    });
    while (!done) {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// act() for a step that says whether it could be taken.
inline bool actOk(const std::function<bool()>& fn)
{
    bool ok = false;
    act([&] { ok = fn(); });
    return ok;
}

} // namespace orv::bench
