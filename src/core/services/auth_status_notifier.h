#pragma once
#include "core/async/observable.h"

#include <utility>

namespace orv {

// The signed-in flag the router follows; listeners hear only real changes.
// The generation moves at every sign-in and sign-out, so work begun in one
// session can tell that it has ended.
class AuthStatusNotifier : public Observable<bool> {
public:
    explicit AuthStatusNotifier(QObject* parent = nullptr) : Observable<bool>(false, parent) {}

    bool isAuthenticated() const { return value(); }
    quint64 generation() const { return generation_; }
    void setAuthenticated()
    {
        ++generation_;
        sessionEnded_ = false;
        set(true);
    }
    void setUnauthenticated()
    {
        ++generation_;
        set(false);
    }
    // Signed out by the service, not by the user: the sign-in screen that
    // follows says so, once.
    void endSession()
    {
        sessionEnded_ = true;
        setUnauthenticated();
    }
    bool takeSessionEnded() { return std::exchange(sessionEnded_, false); }

private:
    quint64 generation_ = 0;
    bool sessionEnded_ = false;
};

} // namespace orv
