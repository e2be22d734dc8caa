#pragma once
#include "features/contacts/data/models/contact_model.h"

#include "core/network/http_types.h"

#include <QCoroTask>
#include <QList>

#include <expected>

namespace orv {

class HttpClient;

// What a delete answers; its body is never read.
struct ContactDeleted {};

// Every operation takes the clinic first. A transport error comes back as
// the error; a malformed answer throws JsonFormatError.
class ContactRemoteDataSource {
public:
    template <typename T>
    using Answer = QCoro::Task<std::expected<T, HttpError>>;

    virtual ~ContactRemoteDataSource() = default;
    // The answer must be a bare array.
    virtual Answer<QList<ContactModel>> getContacts(qint64 clinicId) = 0;
    virtual Answer<ContactModel> createContact(qint64 clinicId, QString name, QString phone, QString specialty,
                                               QString notes) = 0;
    virtual Answer<ContactModel> updateContact(qint64 clinicId, qint64 contactId, QString name, QString phone,
                                               QString specialty, QString notes) = 0;
    virtual Answer<ContactDeleted> deleteContact(qint64 clinicId, qint64 contactId) = 0;
};

class ContactRemoteDataSourceImpl final : public ContactRemoteDataSource {
public:
    explicit ContactRemoteDataSourceImpl(HttpClient& http) : http_(&http) {}

    Answer<QList<ContactModel>> getContacts(qint64 clinicId) override;
    Answer<ContactModel> createContact(qint64 clinicId, QString name, QString phone, QString specialty,
                                       QString notes) override;
    Answer<ContactModel> updateContact(qint64 clinicId, qint64 contactId, QString name, QString phone,
                                       QString specialty, QString notes) override;
    Answer<ContactDeleted> deleteContact(qint64 clinicId, qint64 contactId) override;

private:
    HttpClient* http_;
};

} // namespace orv
