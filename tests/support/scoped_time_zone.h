#pragma once
#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace orv::test {

// Runs the scope under another local time zone (a TZ value such as
// "Asia/Baghdad") and restores the previous one.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) : old_(qgetenv("TZ")), hadOld_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", tz);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (hadOld_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    QByteArray old_;
    bool hadOld_;
};

} // namespace orv::test
