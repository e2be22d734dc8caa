#pragma once
#include "features/contacts/domain/repositories/contact_repository.h"

#include <memory>

namespace orv {

// Each use case forwards to one repository operation and keeps the
// repository alive until the answer is in.
class ContactUseCase {
public:
    explicit ContactUseCase(std::shared_ptr<ContactRepository> repository) : repository_(std::move(repository)) {}

protected:
    template <typename T>
    static QCoro::Task<Result<T>> keepAlive(std::shared_ptr<ContactRepository> repository, QCoro::Task<Result<T>> call)
    {
        auto result = co_await std::move(call);
        repository.reset();
        co_return result;
    }

    std::shared_ptr<ContactRepository> repository_;
};

class GetContactsUseCase : public ContactUseCase {
public:
    using ContactUseCase::ContactUseCase;
    QCoro::Task<Result<QList<Contact>>> call() { return keepAlive(repository_, repository_->getContacts()); }
};

// The texts go as the caller prepared them; the data layer only puts the
// phone into international form.
class CreateContactUseCase : public ContactUseCase {
public:
    using ContactUseCase::ContactUseCase;
    QCoro::Task<Result<Contact>> call(QString name, QString phone, QString specialty, QString notes)
    {
        return keepAlive(repository_, repository_->createContact(std::move(name), std::move(phone),
                                                                 std::move(specialty), std::move(notes)));
    }
};

class UpdateContactUseCase : public ContactUseCase {
public:
    using ContactUseCase::ContactUseCase;
    QCoro::Task<Result<Contact>> call(qint64 contactId, QString name, QString phone, QString specialty, QString notes)
    {
        return keepAlive(repository_, repository_->updateContact(contactId, std::move(name), std::move(phone),
                                                                 std::move(specialty), std::move(notes)));
    }
};

class DeleteContactUseCase : public ContactUseCase {
public:
    using ContactUseCase::ContactUseCase;
    QCoro::Task<Result<void>> call(qint64 contactId)
    {
        return keepAlive(repository_, repository_->deleteContact(contactId));
    }
};

} // namespace orv
