/*
 * Wraps each directory operation in a small callable object over a shared repository. A call
 * starts the repository's task and hands it, with the repository pointer, to keepAlive. No clinic
 * id is passed, as the repository finds it itself.
 */
#pragma once
#include "features/contacts/domain/repositories/contact_repository.h"

#include "core/async/repository_use_case.h"

namespace orv {

using ContactUseCase = RepositoryUseCase<ContactRepository>;

class GetContactsUseCase : public ContactUseCase {
public:
    using ContactUseCase::RepositoryUseCase;
    // repository_ must not be moved into the first argument: the second calls through it, and the
    // order in which arguments are evaluated is not fixed.
    QCoro::Task<Result<QList<Contact>>> call() { return keepAlive(repository_, repository_->getContacts()); }
};

// The texts go as the caller prepared them; the data layer only puts the
// phone into international form.
class CreateContactUseCase : public ContactUseCase {
public:
    using ContactUseCase::RepositoryUseCase;
    QCoro::Task<Result<Contact>> call(QString name, QString phone, QString specialty, QString notes)
    {
        return keepAlive(repository_, repository_->createContact(std::move(name), std::move(phone),
                                                                 std::move(specialty), std::move(notes)));
    }
};

// The contact in a success is read from the service's answer, not put together from the texts
// passed in.
class UpdateContactUseCase : public ContactUseCase {
public:
    using ContactUseCase::RepositoryUseCase;
    QCoro::Task<Result<Contact>> call(qint64 contactId, QString name, QString phone, QString specialty, QString notes)
    {
        return keepAlive(repository_, repository_->updateContact(contactId, std::move(name), std::move(phone),
                                                                 std::move(specialty), std::move(notes)));
    }
};

// Success carries no value; the caller takes the contact off its own list.
class DeleteContactUseCase : public ContactUseCase {
public:
    using ContactUseCase::RepositoryUseCase;
    QCoro::Task<Result<void>> call(qint64 contactId)
    {
        return keepAlive(repository_, repository_->deleteContact(contactId));
    }
};

} // namespace orv
