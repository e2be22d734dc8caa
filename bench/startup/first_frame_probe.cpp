/*
 * As an event filter on the whole application, it waits for the first paint event of a widget in a
 * visible window, lets that event through, and one turn of the event loop later prints the report
 * line and ends the loop with code 0.
 */
#include "startup/first_frame_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {

// A line such as "VmRSS:   61440 kB" gives 61440; without the file or that line the result is -1.
long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

void FirstFrameProbe::install()
{
    QCoreApplication::instance()->installEventFilter(new FirstFrameProbe);
}

bool FirstFrameProbe::eventFilter(QObject* watched, QEvent* event)
{
    // Once seen_ is set, later paints pass straight through, so the report is queued once.
    if (seen_ || event->type() != QEvent::Paint)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !widget->window()->isVisible())
        return false;
    seen_ = true;
    const QByteArray windowClass = widget->window()->metaObject()->className();
    // The paint pass and the flush to the screen finish before the event
    // loop turns again; read the clock then.
    QTimer::singleShot(0, [windowClass] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("first-frame %lld %ld %s\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                    residentKilobytes(), windowClass.constData());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return false;
}
