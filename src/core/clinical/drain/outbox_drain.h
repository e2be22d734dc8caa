#pragma once
#include "clinical_data/outbox/outbox_entry.h"
#include "core/async/observable.h"
#include "core/clinical/sync/clinical_http.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orv {
class CancelToken;
}

namespace orv::clinical {

class OutboxStore;

// Uploads one author's outbox in passes of up to 20 due entries sent at
// once, and files each reply: accepted rows are deleted, refused ones kept
// with the service's reason, the rest retried later with backoff. At most
// one pass runs and at most one waits behind it; a single timer wakes the
// drain when the next entry falls due, or, after a pass the store failed,
// after the backoff of the passes failed in a row.
class OutboxDrain {
public:
    using AcceptedCallback = std::function<void(qint64 clinicId, qint64 patientId, const QString& propertyKey)>;
    using Backoff = std::function<std::chrono::milliseconds(int attempt)>;

    OutboxDrain(ClinicalHttp& http, OutboxStore& store, TimerSource& timers, const Clock& clock,
                Backoff backoff = defaultBackoff);
    ~OutboxDrain();
    OutboxDrain(const OutboxDrain&) = delete;
    OutboxDrain& operator=(const OutboxDrain&) = delete;

    void setOnAccepted(AcceptedCallback callback) { onAccepted_ = std::move(callback); }

    // Drains this author from now on; the same author again does nothing.
    // Uploads still in flight for an earlier author are abandoned, so none
    // of them is sent again under the new session.
    void start(qint64 authorId);
    // Signed out: no author, no timer, uploads in flight abandoned. Their
    // entries stay as they were.
    void stop();
    std::optional<qint64> author() const { return author_; }

    // Asks for a pass; the result is that of the pass that will do the work.
    QFuture<void> drainNow();

    // The sending flag first, then every change.
    Stream<bool> sending() const { return sending_.valueStream(); }
    bool isSending() const { return sending_.value(); }

    // min(5 × 2^min(n, 6), 300) seconds after the n-th failed attempt.
    static std::chrono::milliseconds defaultBackoff(int attempt);
    // The upload body of one entry, keys in wire order.
    static Json uploadBody(const OutboxEntry& entry);
    // The service's reason for refusing an upload: its status, its "code"
    // (a number kept as its text) and its "description", else its "title".
    static OutboxRejection rejectionOf(const ClinicalHttpResponse& reply);

private:
    // A store error met while filing; upload errors never fail a pass.
    struct UploadOutcome {
        std::exception_ptr error;
    };

    void schedule(std::shared_ptr<QPromise<void>> promise);
    QCoro::Task<> runAndSettle(std::shared_ptr<QPromise<void>> promise);
    QCoro::Task<> runPass();
    void retryAfterFailedPass(quint64 generation);
    QCoro::Task<UploadOutcome> upload(OutboxEntry entry, quint64 generation,
                                           std::shared_ptr<CancelToken> cancel);
    QCoro::Task<> defer(const OutboxEntry& entry);
    QCoro::Task<> scheduleNextWake(qint64 author, quint64 generation, bool hadBatch);
    void abandonInFlight();

    ClinicalHttp& http_;
    OutboxStore& store_;
    const Clock& clock_;
    Backoff backoff_;
    AcceptedCallback onAccepted_;
    std::optional<qint64> author_;
    // Rises at every sign-out and author switch; replies of an older
    // generation are not filed, except an acceptance.
    quint64 generation_ = 0;
    std::shared_ptr<CancelToken> cancel_;
    bool running_ = false;
    // Passes failed in a row by a store error; the wait before the next grows with them.
    int failedPasses_ = 0;
    std::optional<QFuture<void>> queued_;
    std::shared_ptr<QPromise<void>> queuedPromise_;
    ScopedTimer wake_;
    Observable<bool> sending_{false};
    QObject turn_; // context of next-turn starts; they die with the drain
    std::shared_ptr<OutboxDrain*> alive_ = std::make_shared<OutboxDrain*>(this);
};

} // namespace orv::clinical
