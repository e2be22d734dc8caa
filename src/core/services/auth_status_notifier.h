#pragma once
#include "core/async/observable.h"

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
        set(true);
    }
    void setUnauthenticated()
    {
        ++generation_;
        set(false);
    }

private:
    quint64 generation_ = 0;
};

} // namespace orv
