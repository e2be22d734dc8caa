#pragma once
#include "core/async/observable.h"

namespace orv {

// The signed-in flag the router follows; listeners hear only real changes.
class AuthStatusNotifier : public Observable<bool> {
public:
    explicit AuthStatusNotifier(QObject* parent = nullptr) : Observable<bool>(false, parent) {}

    bool isAuthenticated() const { return value(); }
    void setAuthenticated() { set(true); }
    void setUnauthenticated() { set(false); }
};

} // namespace orv
