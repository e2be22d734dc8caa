#pragma once
#include "features/queue/data/datasources/queue_remote_data_source.h"
#include "features/queue/data/datasources/queue_web_socket_data_source.h"
#include "features/queue/domain/repositories/queue_repository.h"

#include "core/live/socket_reconnect_controller.h"
#include "core/time/clock.h"

#include <QSet>

#include <functional>
#include <memory>

namespace orv {

class ClinicPreferencesService;
class LiveChannelAuth;
class ConnectivityMonitor;
class AppLifecycle;

// What the queue asks of the clinical engine when the channel says so.
struct QueueClinicalHooks {
    // Runs the session's activation again, errors swallowed.
    std::function<void()> refreshQuietly;
    std::function<void(qint64 patientId)> onPatientInvalidated;
};

// Where the store's timers, jitter and wake-ups come from.
struct QueueStoreEnvironment {
    TimerSource* timers = nullptr;
    RandomSource* random = nullptr;
    ConnectivityMonitor* connectivity = nullptr;
    AppLifecycle* lifecycle = nullptr;
    // The clinic's channel address.
    std::function<QString(qint64 clinicId)> socketAddress;
    // Whose local date is the queue's day; none takes every entry sent.
    const Clock* clock = nullptr;
};

// The one live copy of the selected clinic's queue of the day: page 1 over
// REST, then the clinic's channel, kept connected by a reconnect supervisor.
class QueueRepositoryImpl final : public QueueRepository {
public:
    QueueRepositoryImpl(std::shared_ptr<QueueRemoteDataSource> remote,
                        std::shared_ptr<ClinicPreferencesService> preferences,
                        std::shared_ptr<QueueWebSocketDataSource> socket, std::shared_ptr<LiveChannelAuth> auth,
                        QueueClinicalHooks clinical,
                        QueueStoreEnvironment environment);
    ~QueueRepositoryImpl() override;

    Stream<QueueStreamState> watchQueue() override;
    QCoro::Task<Result<void>> loadMore(int page) override;
    void disconnect() override;
    Stream<int> watchWaitingCount() override;
    QCoro::Task<Result<QueueEntry>> pay(qint64 entryId, qint64 amount, QString description, PaymentMethod method,
                                        QString idempotencyKey) override;
    QCoro::Task<Result<QueueEntry>> refund(qint64 entryId, qint64 amount, QString description, PaymentMethod method,
                                           QString idempotencyKey) override;
    QCoro::Task<Result<QueueEntry>> call(qint64 entryId) override;
    QCoro::Task<Result<QueueEntry>> complete(qint64 entryId) override;
    QCoro::Task<Result<void>> remove(qint64 entryId) override;
    QCoro::Task<Result<QList<QueueEntry>>> reorder(qint64 entryId, qint64 callOrder) override;
    QCoro::Task<Result<QueueEntry>> arrive(qint64 entryId, qint64 patientId) override;
    QCoro::Task<Result<QueueEntry>> assignPatient(qint64 entryId, qint64 patientId) override;

    const SocketReconnectController& reconnect() const { return *reconnect_; }
    int waitingCount() const;

private:
    using EntryRequest = std::function<QCoro::Task<QueueHttpAnswer<QueueEntryModel>>(qint64 clinicId)>;

    void emitState();
    void addError(const Failure& failure);
    QCoro::Task<> initStream();
    QCoro::Task<> dropConnection();
    void handleEvent(const QueueSocketEvent& event, qint64 clinicId);
    void handleError(std::exception_ptr error);
    QCoro::Task<> reinitialiseAfterAuthExpired();
    // No access token: the session is over, no reconnect.
    // The session's token is gone: the store stops and the session ends.
    void noToken();
    // A token the store could not read: tried again later.
    void unreadableToken(const Failure& failure);
    QCoro::Task<> signOut(QString reason);
    void handleEnd();
    void removeId(qint64 id);
    // Gone by this store's removal or by a frame.
    bool gone(qint64 id) const { return removed_.contains(id) || frameRemoved_.contains(id); }
    void removedByFrame(qint64 id);
    void upsert(const QueueSocketEntry& entry, qint64 clinicId);
    QCoro::Task<> fetchAndAddEntry(qint64 clinicId, qint64 id);
    bool ofAnotherDay(const QString& date) const;
    void readUnreadPayments(qint64 clinicId);
    QCoro::Task<> readPayment(qint64 clinicId, qint64 id);
    // A failed read is tried again after the reconnect's backoff.
    QCoro::Task<> readPaymentLater(qint64 clinicId, qint64 id, std::chrono::milliseconds delay);
    QCoro::Task<Result<QueueEntry>> runAction(const EntryRequest& request);

    std::shared_ptr<QueueRemoteDataSource> remote_;
    std::shared_ptr<ClinicPreferencesService> preferences_;
    std::shared_ptr<QueueWebSocketDataSource> socket_;
    std::shared_ptr<LiveChannelAuth> auth_;
    QueueClinicalHooks clinical_;
    QueueStoreEnvironment env_;

    QList<QueueEntry> entries_;
    qint64 total_ = 0;
    QueueConnectionStatus connection_ = QueueConnectionStatus::reconnecting;
    std::unique_ptr<StreamController<QueueStreamState>> controller_;
    Subscription subscription_;
    int authRetries_ = 0;
    StreamController<int> waiting_;
    std::unique_ptr<SocketReconnectController> reconnect_;
    // Raised by every disconnect() and every connection run: a run whose
    // number moved while it waited drops what it got.
    quint64 connectEpoch_ = 0;
    // Raised by disconnect() only: answers started before it are not merged.
    quint64 disconnectEpoch_ = 0;
    // Ids fetched after a payment frame, and whether a remove came meanwhile.
    QHash<qint64, bool> fetching_;
    // Removed through this store and not yet confirmed by the channel.
    QSet<qint64> removed_;
    // Removed by a frame: a page or an action answer read before that frame
    // does not bring it back; only the channel's later word does.
    QSet<qint64> frameRemoved_;
    // The token the channel was opened with.
    // Ids whose payment is being read after the channel named them.
    QSet<qint64> readingPayment_;
    // The backoff of each id whose payment read failed.
    QHash<qint64, int> paymentBackoff_;
    QSet<qint64> paymentRetryWaiting_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orv
