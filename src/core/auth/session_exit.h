#pragma once
#include "core/error/result.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <vector>

namespace orv {

class AuthLocalDataSource;
class AuthStatusNotifier;
class ClinicPreferencesService;

// Every way out of a session ends here, alike: the user's own sign-out, a
// refused token refresh, a live channel that keeps refusing the session, a
// session whose token is gone. Each clears the same things on this machine
// (the steps added with alsoClear, then both tokens, then the user's clinic
// keys) before the session flag drops; what lives only while signed in (the
// notifications and their toasts, the clinical session, the shell with its
// drafts) follows the flag.
class SessionExit {
public:
    SessionExit(AuthLocalDataSource& tokens, ClinicPreferencesService& clinicPrefs, AuthStatusNotifier& status)
        : tokens_(&tokens), clinicPrefs_(&clinicPrefs), status_(&status)
    {
    }
    SessionExit(const SessionExit&) = delete;
    SessionExit& operator=(const SessionExit&) = delete;

    // A clean-up besides the keys (the analytics identity, pictures fetched
    // in the session); run first, in the order added. It must not throw.
    void alsoClear(std::function<void()> step) { steps_.push_back(std::move(step)); }

    struct Cleared {
        Result<void> tokens;
        Result<void> clinicPrefs;
        bool complete() const { return tokens && clinicPrefs; }
    };
    // What every way out clears on this machine; each step runs whatever the
    // one before did.
    QCoro::Task<Cleared> clearLocal();

    // A session the service no longer accepts: logged on "Auth" as "forced
    // logout: " and the reason, cleared as a sign-out is, then the flag
    // drops and the sign-in screen says the session ended.
    QCoro::Task<> force(QString reason);

    // The user's own sign-out, once its steps ran.
    void signedOut();

    AuthLocalDataSource& tokens() const { return *tokens_; }
    AuthStatusNotifier& status() const { return *status_; }

private:
    AuthLocalDataSource* tokens_;
    ClinicPreferencesService* clinicPrefs_;
    AuthStatusNotifier* status_;
    std::vector<std::function<void()>> steps_;
};

} // namespace orv
