#pragma once
#include "features/contacts/domain/entities/contact.h"

#include "core/error/result.h"

#include <QCoroTask>
#include <QList>

namespace orv {

// The clinic's directory, always of the clinic selected at the call. Never
// throws; nothing is cached.
class ContactRepository {
public:
    virtual ~ContactRepository() = default;
    virtual QCoro::Task<Result<QList<Contact>>> getContacts() = 0;
    virtual QCoro::Task<Result<Contact>> createContact(QString name, QString phone, QString specialty,
                                                       QString notes) = 0;
    virtual QCoro::Task<Result<Contact>> updateContact(qint64 contactId, QString name, QString phone,
                                                       QString specialty, QString notes) = 0;
    virtual QCoro::Task<Result<void>> deleteContact(qint64 contactId) = 0;
};

} // namespace orv
