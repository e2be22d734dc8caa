#pragma once
#include <QCoroTask>
#include <QString>

namespace orv {

class AuthLocalDataSource;
class AuthStatusNotifier;
class ClinicPreferencesService;

// Ends a session the service no longer accepts, as a sign-out does without
// asking the service: the tokens and the user's clinic keys go, so the next
// user inherits nothing, then the session flag drops. Logged on "Auth" as
// "forced logout: " and the reason.
QCoro::Task<> forceSignOut(AuthLocalDataSource& tokens, ClinicPreferencesService& clinicPrefs,
                           AuthStatusNotifier& status, QString reason);

} // namespace orv
