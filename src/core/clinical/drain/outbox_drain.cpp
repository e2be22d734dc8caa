/*
 * Sends stored readings to the service in passes and files the replies in the store. drainNow asks
 * for a pass, which starts on a later event-loop turn; runPass fetches the due entries, uploads
 * them side by side, waits for all of them and sets the timer that leads to the next pass. A
 * generation number and a cancel token, both renewed at sign-out or author switch, separate one
 * session's uploads from the next. Coroutines that use members after a co_await first copy alive_,
 * which the destructor sets to null, and check it on resuming.
 */
#include "core/clinical/drain/outbox_drain.h"

#include "clinical_data/components/component_registry.h"
#include "clinical_data/outbox/outbox_store.h"
#include "core/clinical/sync/clinical_endpoints.h"
#include "core/network/http_types.h"

#include <QTimer>

namespace orv::clinical {

using namespace std::chrono_literals;

namespace {

constexpr int kBatchSize = 20;

enum class Filing { accept, reject, defer };

Filing filingFor(int status)
{
    if (status >= 200 && status <= 299)
        return Filing::accept;
    // 401, 408 and 429 concern the session, the timing or the load rather than the reading, so
    // they are retried; the other 4xx codes count as a final refusal. 3xx and 5xx fall through to
    // a retry as well.
    if (status >= 400 && status <= 499 && status != 401 && status != 408 && status != 429)
        return Filing::reject;
    return Filing::defer;
}

std::optional<QString> textMember(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return toQString(it->get_ref<const std::string&>());
}

// Visit-scoped components carry the visit; so do unknown ones, whose rule
// this build cannot tell.
bool belongsToAnEncounter(const OutboxEntry& entry)
{
    const auto* definition = componentFor(entry.componentId, entry.componentVersion);
    return definition ? definition->visitScoped() : true;
}

QString utcStamp(const QDateTime& time)
{
    // 10:15 at two hours ahead of UTC becomes 08:15:00.000 with a Z; the format itself writes no
    // zone, so the conversion must come first.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

} // namespace

OutboxDrain::OutboxDrain(ClinicalHttp& http, OutboxStore& store, TimerSource& timers, const Clock& clock,
                         Backoff backoff)
    : http_(http), store_(store), clock_(clock), backoff_(std::move(backoff)),
      cancel_(std::make_shared<CancelToken>()), wake_(timers)
{
}

OutboxDrain::~OutboxDrain()
{
    *alive_ = nullptr;
    cancel_->cancel();
}

std::chrono::milliseconds OutboxDrain::defaultBackoff(int attempt)
{
    // Attempt 1 gives 5 * 2 = 10 seconds, attempt 5 gives 160, and attempt 6 gives 320, cut to
    // 300. The clamp also keeps the shift in range for large counts.
    const int exponent = std::clamp(attempt, 0, 6);
    return std::chrono::seconds(std::min(5 * (1 << exponent), 300));
}

OutboxRejection OutboxDrain::rejectionOf(const ClinicalHttpResponse& reply)
{
    OutboxRejection r;
    r.httpStatus = reply.status;
    if (!reply.body || !reply.body->is_object())
        return r;
    const Json& body = *reply.body;
    if (const auto it = body.find("code"); it != body.end()) {
        // A code the service sent as a number is kept as its text.
        if (it->is_string())
            r.code = toQString(it->get_ref<const std::string&>());
        else if (it->is_number())
            r.code = toQString(it->dump());
    }
    r.detail = textMember(body, "description");
    if (!r.detail)
        r.detail = textMember(body, "title");
    return r;
}

Json OutboxDrain::uploadBody(const OutboxEntry& entry)
{
    Json body = Json::object();
    body["idempotency_key"] = toStd(entry.idempotencyKey);
    body["component_id"] = toStd(entry.componentId);
    body["component_version"] = entry.componentVersion;
    body["value"] = entry.value;
    body["recorded_at"] = toStd(utcStamp(entry.recordedAt));
    if (belongsToAnEncounter(entry))
        body["client_visit_id"] = toStd(entry.clientVisitId);
    return body;
}

void OutboxDrain::abandonInFlight()
{
    // The generation rises before the cancel, so an upload that resumes from within it already
    // counts as stale and leaves its entry alone. The next session needs its own token, since the
    // old one stays cancelled.
    ++generation_;
    cancel_->cancel();
    cancel_ = std::make_shared<CancelToken>();
    wake_.stop();
    failedPasses_ = 0;
}

void OutboxDrain::start(qint64 authorId)
{
    if (author_ == authorId)
        return;
    if (author_)
        abandonInFlight();
    author_ = authorId;
    drainNow();
}

void OutboxDrain::stop()
{
    author_.reset();
    abandonInFlight();
}

QFuture<void> OutboxDrain::drainNow()
{
    if (queued_)
        return *queued_;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    if (running_) {
        queued_ = future;
        queuedPromise_ = std::move(promise);
    } else {
        schedule(std::move(promise));
    }
    return future;
}

void OutboxDrain::schedule(std::shared_ptr<QPromise<void>> promise)
{
    // Set now rather than when the pass begins, so a request made before that turn does not start
    // a second pass beside this one.
    running_ = true;
    QTimer::singleShot(0, &turn_, [this, promise = std::move(promise)]() mutable {
        queued_.reset();
        runAndSettle(std::move(promise));
    });
}

// Settles the promise before it touches a member, and checks alive after that, because the drain
// may be destroyed during the pass or by whatever reacts to the promise. The generation is read
// before the pass, so a failure from a session that has since ended sets no retry timer.
QCoro::Task<> OutboxDrain::runAndSettle(std::shared_ptr<QPromise<void>> promise)
{
    const auto alive = alive_;
    const quint64 generation = generation_;
    bool failed = false;
    try {
        co_await runPass();
    } catch (...) {
        promise->setException(std::current_exception());
        failed = true;
    }
    promise->finish();
    if (!*alive)
        co_return;
    running_ = false;
    if (failed)
        retryAfterFailedPass(generation);
    else
        failedPasses_ = 0;
    // A failed pass does not hold back the one queued behind it.
    if (queuedPromise_)
        schedule(std::exchange(queuedPromise_, {}));
}

void OutboxDrain::retryAfterFailedPass(quint64 generation)
{
    // The store refused a filing or a query (a full disk): the pass is tried
    // again later, neither at once (the same entries would fail again) nor
    // only when something else wakes the drain.
    if (!author_ || generation != generation_)
        return;
    // With the default backoff, the first, second and third failure in a row wait 10, 20 and 40
    // seconds.
    ++failedPasses_;
    wake_.start(backoff_(failedPasses_), [this] { drainNow(); });
}

QCoro::Task<> OutboxDrain::runPass()
{
    const auto alive = alive_;
    if (!author_)
        co_return;
    const qint64 author = *author_;
    const quint64 generation = generation_;
    const auto due = co_await store_.dueEntries(kBatchSize, clock_.now(), author);
    if (!*alive)
        co_return;
    if (!due.isEmpty()) {
        sending_.set(true);
        std::vector<QCoro::Task<UploadOutcome>> uploads;
        uploads.reserve(due.size());
        // A QCoro task starts running when it is created, so the posts of the batch overlap; the
        // loop below only collects their outcomes. It awaits every task even after an error, so
        // that no upload of this pass is still running when the pass ends.
        for (const auto& entry : due)
            uploads.push_back(upload(entry, generation, cancel_));
        std::exception_ptr firstError;
        for (auto& task : uploads) {
            auto error = (co_await std::move(task)).error;
            if (error && !firstError)
                firstError = error;
        }
        if (!*alive)
            co_return;
        // Cleared before the rethrow, or the flag would stay on after a failed pass.
        sending_.set(false);
        if (firstError)
            std::rethrow_exception(firstError);
    }
    co_await scheduleNextWake(author, generation, !due.isEmpty());
}

QCoro::Task<OutboxDrain::UploadOutcome> OutboxDrain::upload(OutboxEntry entry, quint64 generation,
                                                    std::shared_ptr<CancelToken> cancel)
{
    const auto alive = alive_;
    std::optional<ClinicalHttpResponse> reply;
    try {
        reply = co_await http_.post(ClinicalEndpoints::dataEntryEvents(entry.clinicId, entry.patientId),
                                    uploadBody(entry), std::move(cancel));
    } catch (...) {
        reply.reset();
    }
    if (!*alive)
        co_return UploadOutcome{};
    // Compared only now, since the author may have signed out or changed while the post was under
    // way.
    const bool current = generation == generation_;
    try {
        const Filing filing = reply ? filingFor(reply->status) : Filing::defer;
        if (filing == Filing::accept) {
            // The service holds the reading whoever is signed in now.
            co_await store_.accept(entry.idempotencyKey);
            if (*alive && onAccepted_)
                onAccepted_(entry.clinicId, entry.patientId, entry.propertyKey);
        } else if (!current) {
            // Signed out or switched meanwhile: the entry stays untouched.
        } else if (filing == Filing::reject) {
            co_await store_.reject(entry.idempotencyKey, rejectionOf(*reply));
        } else {
            co_await defer(entry);
        }
    } catch (...) {
        // A store error is returned rather than thrown, which lets runPass wait for the other
        // uploads before it reports the first error.
        co_return UploadOutcome{std::current_exception()};
    }
    co_return UploadOutcome{};
}

QCoro::Task<> OutboxDrain::defer(const OutboxEntry& entry)
{
    // The stored count excludes the failure just met: an entry with 0 attempts is filed with 1
    // and, by the default backoff, falls due in 10 seconds.
    const int attempts = entry.attempts + 1;
    co_await store_.deferRetry(attempts, entry.idempotencyKey, clock_.now().addMSecs(backoff_(attempts).count()));
}

QCoro::Task<> OutboxDrain::scheduleNextWake(qint64 author, quint64 generation, bool hadBatch)
{
    const auto alive = alive_;
    wake_.stop();
    // Checked again after each store query, because a sign-out or switch during the wait has
    // stopped the timer and a stale pass must not start it again.
    const auto stillOurs = [&] { return *alive && generation == generation_ && author_ == author; };
    if (!stillOurs())
        co_return;
    // The batch may have left entries behind: of 25 due, one pass takes 20 and a timer of 0 ms
    // brings on the next. After an empty pass the query is skipped, as nothing was due a moment
    // ago.
    if (hadBatch) {
        const auto more = co_await store_.dueEntries(1, clock_.now(), author);
        if (!stillOurs())
            co_return;
        if (!more.isEmpty()) {
            wake_.start(0ms, [this] { drainNow(); });
            co_return;
        }
    }
    const auto next = co_await store_.nextRetryAt(author);
    if (!stillOurs() || !next)
        co_return;
    // A retry time already past gives a negative distance, which is raised to a wait of 0.
    const qint64 left = std::max<qint64>(0, clock_.now().msecsTo(*next));
    wake_.start(std::chrono::milliseconds(left), [this] { drainNow(); });
}

} // namespace orv::clinical
