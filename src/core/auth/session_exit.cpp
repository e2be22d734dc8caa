/*
 * Clears what a session keeps on this machine and then drops the session flag. force() runs
 * clearLocal(), logs whichever part failed and ends the session all the same. signedOut() clears
 * nothing itself, so clearLocal() has to run before it.
 */
#include "core/auth/session_exit.h"

#include "core/auth/auth_local_data_source.h"
#include "core/logging/logger.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"

#include <exception>

namespace orv {

namespace {

Failure failureOf(const std::exception& e) { return {FailureKind::Cache, QString::fromUtf8(e.what())}; }

} // namespace

QCoro::Task<SessionExit::Cleared> SessionExit::clearLocal()
{
    for (const auto& step : steps_)
        step();
    Cleared cleared;
    auto tokens = tokens_;
    // Each part has its own try: a throw while deleting the tokens becomes a Cache failure in the
    // result, and the preferences are still cleared.
    try {
        cleared.tokens = co_await tokens->deleteTokens();
    } catch (const std::exception& e) {
        cleared.tokens = fail(failureOf(e));
    }
    try {
        cleared.clinicPrefs = clinicPrefs_->clear();
    } catch (const std::exception& e) {
        cleared.clinicPrefs = fail(failureOf(e));
    }
    co_return cleared;
}

QCoro::Task<> SessionExit::force(QString reason)
{
    const Logger log(QStringLiteral("Auth"));
    log.warning(QStringLiteral("forced logout: ") + reason);
    const Cleared cleared = co_await clearLocal();
    if (!cleared.tokens)
        log.warning(QStringLiteral("forced logout: tokens not deleted (") + cleared.tokens.error().code + u')');
    if (!cleared.clinicPrefs)
        log.warning(QStringLiteral("forced logout: clinic preferences not cleared (")
                    + cleared.clinicPrefs.error().code + u')');
    // Reached also when a part could not be cleared; that failure is only logged.
    status_->endSession();
}

void SessionExit::signedOut() { status_->setUnauthenticated(); }

} // namespace orv
