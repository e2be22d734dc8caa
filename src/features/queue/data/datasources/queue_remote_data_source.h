/*
 * Declares the asynchronous interface to the queue's REST routes and its implementation over
 * HttpClient. Callers await a task and get either the parsed model or an HttpError. The
 * implementation funnels its routes through two private helpers, one that sends and one that also
 * parses a single entry. It keeps a client pointer and no other state, so calls share nothing
 * through this object and need no set order.
 */
#pragma once
#include "core/booking/queue_entry_model.h"
#include "core/network/http_types.h"

#include <QCoroTask>
#include <QList>

#include <expected>

namespace orv {

class HttpClient;

// Test the answer before dereferencing it. With T as void there is no value to read, and the test
// itself is the whole result.
template <typename T>
using QueueHttpAnswer = std::expected<T, HttpError>;

// The queue's REST routes. A transport error comes back as the error; a
// malformed answer throws (JsonFormatError; DateTimeFormatError is one).
class QueueRemoteDataSource {
public:
    // Lets an owner delete an implementation through a pointer to this interface.
    virtual ~QueueRemoteDataSource() = default;
    // Pages of 20, from 1.
    virtual QCoro::Task<QueueHttpAnswer<QueuePageResponse>> fetchPage(qint64 clinicId, int page) = 0;
    virtual QCoro::Task<QueueHttpAnswer<QueueEntryModel>> fetchSingleEntry(qint64 clinicId, qint64 entryId) = 0;
    // Like the other single-entry calls, answers with the entry as the service returned it; a
    // caller that holds an older copy has to replace it itself.
    virtual QCoro::Task<QueueHttpAnswer<QueueEntryModel>> call(qint64 clinicId, qint64 entryId) = 0;
    virtual QCoro::Task<QueueHttpAnswer<QueueEntryModel>> complete(qint64 clinicId, qint64 entryId) = 0;
    // The amount is an integer passed on unchanged. The idempotency key marks one intended
    // payment: reuse it when repeating that attempt, and take a fresh one for a new payment.
    virtual QCoro::Task<QueueHttpAnswer<QueueEntryModel>> pay(qint64 clinicId, qint64 entryId, qint64 amount,
                                                              QString description, PaymentMethod method,
                                                              QString idempotencyKey) = 0;
    // Takes the amount in the same form as pay(); the implementation does not negate it. The key
    // follows the same rule, one for each intended refund.
    virtual QCoro::Task<QueueHttpAnswer<QueueEntryModel>> refund(qint64 clinicId, qint64 entryId, qint64 amount,
                                                                 QString description, PaymentMethod method,
                                                                 QString idempotencyKey) = 0;
    // Every entry the service answers, not only the moved one.
    virtual QCoro::Task<QueueHttpAnswer<QList<QueueEntryModel>>> reorder(qint64 clinicId, qint64 entryId,
                                                                         qint64 callOrder) = 0;
    // Needs the patient's id as well as the entry's, because the id is what the request body
    // carries.
    virtual QCoro::Task<QueueHttpAnswer<QueueEntryModel>> arrive(qint64 clinicId, qint64 entryId, qint64 patientId) = 0;
    virtual QCoro::Task<QueueHttpAnswer<QueueEntryModel>> assignPatient(qint64 clinicId, qint64 entryId,
                                                                        qint64 patientId) = 0;
    // Any success status will do; the body is not read.
    virtual QCoro::Task<QueueHttpAnswer<void>> remove(qint64 clinicId, qint64 entryId) = 0;
};

// Final, so behaviour is varied by implementing the interface, not by deriving from this class.
class QueueRemoteDataSourceImpl final : public QueueRemoteDataSource {
public:
    // Stores the address of the client, which must therefore outlive this object.
    explicit QueueRemoteDataSourceImpl(HttpClient& http) : http_(&http) {}

    QCoro::Task<QueueHttpAnswer<QueuePageResponse>> fetchPage(qint64 clinicId, int page) override;
    QCoro::Task<QueueHttpAnswer<QueueEntryModel>> fetchSingleEntry(qint64 clinicId, qint64 entryId) override;
    QCoro::Task<QueueHttpAnswer<QueueEntryModel>> call(qint64 clinicId, qint64 entryId) override;
    QCoro::Task<QueueHttpAnswer<QueueEntryModel>> complete(qint64 clinicId, qint64 entryId) override;
    QCoro::Task<QueueHttpAnswer<QueueEntryModel>> pay(qint64 clinicId, qint64 entryId, qint64 amount,
                                                      QString description, PaymentMethod method,
                                                      QString idempotencyKey) override;
    QCoro::Task<QueueHttpAnswer<QueueEntryModel>> refund(qint64 clinicId, qint64 entryId, qint64 amount,
                                                         QString description, PaymentMethod method,
                                                         QString idempotencyKey) override;
    QCoro::Task<QueueHttpAnswer<QList<QueueEntryModel>>> reorder(qint64 clinicId, qint64 entryId,
                                                                 qint64 callOrder) override;
    QCoro::Task<QueueHttpAnswer<QueueEntryModel>> arrive(qint64 clinicId, qint64 entryId, qint64 patientId) override;
    QCoro::Task<QueueHttpAnswer<QueueEntryModel>> assignPatient(qint64 clinicId, qint64 entryId,
                                                                qint64 patientId) override;
    QCoro::Task<QueueHttpAnswer<void>> remove(qint64 clinicId, qint64 entryId) override;

private:
    // `options` carries what else the request needs (a key), method, path and body aside.
    QCoro::Task<HttpResult> send(HttpMethod method, QString path, RequestBody body, RequestOptions options = {});
    // Passes its arguments to send() and parses a successful answer as one entry. The default
    // options suit routes without a key; pay() and refund() supply their own.
    QCoro::Task<QueueHttpAnswer<QueueEntryModel>> sendForEntry(HttpMethod method, QString path, RequestBody body,
                                                               RequestOptions options = {});

    // Not owned. Set from a reference in the constructor, so it is not null.
    HttpClient* http_;
};

} // namespace orv
