/*
 * Implements the contacts repository over a remote data source and the clinic preferences. Both
 * are held by shared pointer, because a request copies the data source's pointer and may outlive
 * this object. No contact is stored here, so each call goes to the data source anew.
 */
#pragma once
#include "features/contacts/data/datasources/contact_remote_data_source.h"
#include "features/contacts/domain/repositories/contact_repository.h"

#include <memory>

namespace orv {

class ClinicPreferencesService;

class ContactRepositoryImpl final : public ContactRepository {
public:
    ContactRepositoryImpl(std::shared_ptr<ContactRemoteDataSource> remote,
                          std::shared_ptr<ClinicPreferencesService> preferences)
        : remote_(std::move(remote)), preferences_(std::move(preferences)) {}

    QCoro::Task<Result<QList<Contact>>> getContacts() override;
    QCoro::Task<Result<Contact>> createContact(QString name, QString phone, QString specialty,
                                               QString notes) override;
    QCoro::Task<Result<Contact>> updateContact(qint64 contactId, QString name, QString phone, QString specialty,
                                               QString notes) override;
    QCoro::Task<Result<void>> deleteContact(qint64 contactId) override;

private:
    std::shared_ptr<ContactRemoteDataSource> remote_;
    // Asked for the clinic id at the start of every operation, so a switch of clinic takes effect
    // with the next call.
    std::shared_ptr<ClinicPreferencesService> preferences_;
};

} // namespace orv
