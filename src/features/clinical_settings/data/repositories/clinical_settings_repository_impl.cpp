/*
 * Runs every operation on the settings document through the same steps: read the selected clinic's
 * id from the preferences, wrap the remote call in a lambda that takes an id, and await
 * guardClinicRequest with both. The remote source is called inside that lambda alone, so whether
 * the request goes out, and for which id, is left to the guard. Role lists are turned into wire
 * texts on the way; property, stage and collection keys pass through as given.
 */
#include "features/clinical_settings/data/repositories/clinical_settings_repository_impl.h"

#include "core/error/clinic_request_guard.h"
#include "core/services/clinic_preferences_service.h"

namespace orv {

namespace {
// Keeps the order and any duplicates: doctor, secretary becomes "doctor", "secretary". No roles
// give an empty list, which is still sent as the complete list.
QStringList wireTexts(const QList<ClinicRole>& roles)
{
    QStringList out;
    for (const ClinicRole r : roles)
        out << clinicRoleWireText(r);
    return out;
}
} // namespace

// Each request holds the source it is sent through, so the repository may
// go before the answer comes.

QCoro::Task<Result<ClinicalSettings>> ClinicalSettingsRepositoryImpl::getSettings()
{
    // Asked anew in each operation and not kept in a member, so a change of clinic counts from the
    // next call on.
    const auto clinic = preferences_->getClinicId();
    auto request = [remote = remote_](qint64 id) { return remote->getSettings(id); };
    co_return co_await guardClinicRequest<ClinicalSettings>(clinic, std::move(request));
}

QCoro::Task<Result<ClinicalSettings>> ClinicalSettingsRepositoryImpl::setCollectedProperties(QStringList keys)
{
    const auto clinic = preferences_->getClinicId();
    auto request = [remote = remote_, keys](qint64 id) { return remote->setCollectedProperties(id, keys); };
    co_return co_await guardClinicRequest<ClinicalSettings>(clinic, std::move(request));
}

QCoro::Task<Result<ClinicalSettings>> ClinicalSettingsRepositoryImpl::resetCollectedProperties()
{
    const auto clinic = preferences_->getClinicId();
    auto request = [remote = remote_](qint64 id) { return remote->resetCollectedProperties(id); };
    co_return co_await guardClinicRequest<ClinicalSettings>(clinic, std::move(request));
}

QCoro::Task<Result<ClinicalSettings>> ClinicalSettingsRepositoryImpl::setStageWriteRoles(QString stage,
                                                                                         QList<ClinicRole> roles)
{
    const auto clinic = preferences_->getClinicId();
    // The roles are converted while the lambda is built, so the request carries its own texts and
    // needs nothing from the coroutine's parameters.
    auto request = [remote = remote_, stage, texts = wireTexts(roles)](qint64 id) {
        return remote->setStageWriteRoles(id, stage, texts);
    };
    co_return co_await guardClinicRequest<ClinicalSettings>(clinic, std::move(request));
}

QCoro::Task<Result<ClinicalSettings>> ClinicalSettingsRepositoryImpl::setCollectionReadRoles(QString collection,
                                                                                             QList<ClinicRole> roles)
{
    const auto clinic = preferences_->getClinicId();
    auto request = [remote = remote_, collection, texts = wireTexts(roles)](qint64 id) {
        return remote->setCollectionReadRoles(id, collection, texts);
    };
    co_return co_await guardClinicRequest<ClinicalSettings>(clinic, std::move(request));
}

} // namespace orv
