/*
 * Runs the directory's operations for the selected clinic and turns models into domain contacts.
 * Each method reads the clinic id from the preferences, wraps the data source call in a request
 * that takes the id, and awaits it through guardClinicRequest. A malformed answer throws inside
 * the request and is not caught here, so the promise never to throw rests on the guard.
 */
#include "features/contacts/data/repositories/contact_repository_impl.h"

#include "features/contacts/data/mappers/contact_mapper.h"

#include "core/error/clinic_request_guard.h"
#include "core/services/clinic_preferences_service.h"

namespace orv {

namespace {

// Maps only a success; an error keeps its HttpError form, since turning it into a failure is left
// to the guard.
std::expected<Contact, HttpError> mapped(std::expected<ContactModel, HttpError> answer)
{
    if (!answer)
        return std::unexpected(std::move(answer.error()));
    return ContactModelMapper::toEntity(*answer);
}

} // namespace

// Each request holds the data source it is sent through, so the repository
// may go before the answer comes.

QCoro::Task<Result<QList<Contact>>> ContactRepositoryImpl::getContacts()
{
    // Read before the first wait, so a clinic switched while the answer is under way does not
    // change this request.
    const auto clinic = preferences_->getClinicId();
    // The captures live in the closure, not in the coroutine's frame, so the closure must stay
    // alive until the task it returned has ended.
    auto request = [remote = remote_](qint64 id) -> QCoro::Task<std::expected<QList<Contact>, HttpError>> {
        auto models = co_await remote->getContacts(id);
        if (!models)
            co_return std::unexpected(std::move(models.error()));
        QList<Contact> contacts;
        contacts.reserve(models->size());
        for (const ContactModel& model : *models)
            contacts.append(ContactModelMapper::toEntity(model));
        co_return contacts;
    };
    co_return co_await guardClinicRequest<QList<Contact>>(clinic, std::move(request));
}

QCoro::Task<Result<Contact>> ContactRepositoryImpl::createContact(QString name, QString phone, QString specialty,
                                                                  QString notes)
{
    const auto clinic = preferences_->getClinicId();
    auto request = [remote = remote_, name, phone, specialty,
                    notes](qint64 id) -> QCoro::Task<std::expected<Contact, HttpError>> {
        auto model = co_await remote->createContact(id, name, phone, specialty, notes);
        co_return mapped(std::move(model));
    };
    co_return co_await guardClinicRequest<Contact>(clinic, std::move(request));
}

QCoro::Task<Result<Contact>> ContactRepositoryImpl::updateContact(qint64 contactId, QString name, QString phone,
                                                                  QString specialty, QString notes)
{
    const auto clinic = preferences_->getClinicId();
    auto request = [remote = remote_, contactId, name, phone, specialty,
                    notes](qint64 id) -> QCoro::Task<std::expected<Contact, HttpError>> {
        auto model = co_await remote->updateContact(id, contactId, name, phone, specialty, notes);
        co_return mapped(std::move(model));
    };
    co_return co_await guardClinicRequest<Contact>(clinic, std::move(request));
}

QCoro::Task<Result<void>> ContactRepositoryImpl::deleteContact(qint64 contactId)
{
    const auto clinic = preferences_->getClinicId();
    // Not a coroutine, unlike the other requests: it passes on the data source's own task.
    auto request = [remote = remote_, contactId](qint64 id) { return remote->deleteContact(id, contactId); };
    auto deleted = co_await guardClinicRequest<ContactDeleted>(clinic, std::move(request));
    if (!deleted)
        co_return fail(deleted.error());
    // ContactDeleted holds nothing, so success is turned into a plain Result<void>.
    co_return Result<void>{};
}

} // namespace orv
