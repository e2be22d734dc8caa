#pragma once
#include <QObject>

// Watches the application for its first painted frame. Once the first paint
// pass of a shown top-level window has been flushed, it prints one line to
// stdout and quits the event loop:
//   first-frame <steady-clock ns> <VmRSS kB> <top-level class name>
// The bench that started the process subtracts its own steady-clock reading
// taken just before the start, so process creation, loading and linking
// count too.
class FirstFrameProbe : public QObject {
public:
    // Installs itself on the running application.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool seen_ = false;
};
