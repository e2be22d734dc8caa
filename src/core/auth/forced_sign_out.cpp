/*
 * Clears what the session stored, in a fixed order, and drops the session flag last, so code
 * reacting to that change runs after both clearing steps were tried.
 */
#include "core/auth/forced_sign_out.h"

#include "core/auth/auth_local_data_source.h"
#include "core/logging/logger.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"

namespace orv {

QCoro::Task<> forceSignOut(AuthLocalDataSource& tokens, ClinicPreferencesService& clinicPrefs,
                           AuthStatusNotifier& status, QString reason)
{
    const Logger log(QStringLiteral("Auth"));
    log.warning(QStringLiteral("forced logout: ") + reason);
    co_await tokens.deleteTokens();
    // A failed clear is only logged; the session ends all the same.
    if (const auto cleared = clinicPrefs.clear(); !cleared)
        log.warning(QStringLiteral("forced logout: clinic preferences not cleared (") + cleared.error().code + u')');
    status.endSession();
}

} // namespace orv
