/*
 * Repositories for the queue bloc whose calls turn into text lines plus a suspended coroutine that
 * the test finishes by hand. A call goes through Requests::add, which stores the line and a shared
 * Held slot and returns a task waiting on that slot; answer fills the slot and resumes the task
 * inside the same call, so the bloc's next step has run when answer returns. Live queue states
 * take a separate road, through the stream controller that watchQueue creates. makeScriptedBloc
 * joins the doubles to a QueueV2Bloc through the use cases. Repository methods outside these flows
 * fail at once.
 */
#pragma once
// Use-case doubles of the queue page's holder: every request is recorded and
// waits until the test answers it, so interleavings are explicit.
#include "features/patients/domain/repositories/patient_repository.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/queue/domain/repositories/queue_repository.h"
#include "features/queue/presentation/state/queue_v2_bloc.h"
#include "features/reservations/domain/usecases/reservation_use_cases.h"
#include "features/reservations/domain/repositories/reservation_repository.h"

#include "core/analytics/analytics_service.h"
#include "support/recording_analytics.h"
#include "support/counting_random.h"

#include <QStringList>

#include <coroutine>
#include <memory>
#include <utility>

namespace orv::test {

// Where the queue holders' payment keys come from in tests.
inline CountingRandom& moneyKeyRandom()
{
    // Created on first use and shared by each bloc of the process, so its state carries over from
    // one test to the next. Compare keys with each other, not with fixed values.
    static CountingRandom random;
    return random;
}

// Meeting point of one request and its answer. Either side may come first: an early answer lets
// the awaiter go on without suspending, an early waiter is resumed by complete. There is room for
// one waiter, so a slot is awaited once.
template <typename T>
struct Held {
    // Empty means not answered yet; a failure is an answer too and sits inside the Result.
    std::optional<Result<T>> answer;
    std::coroutine_handle<> waiter;

    void complete(Result<T> r)
    {
        // Stored before the resume, because await_resume reads it as soon as the coroutine
        // continues.
        answer = std::move(r);
        // The handle is taken out before it is resumed, so a second complete on the same slot
        // finds no waiter. It would overwrite the stored answer but not resume a coroutine that
        // has already moved on.
        if (auto h = std::exchange(waiter, {}))
            h.resume();
    }
};

template <typename T>
struct HeldAwaiter {
    // Shared with the list in Requests, so the slot lasts as long as either side needs it.
    std::shared_ptr<Held<T>> held;
    bool await_ready() const noexcept { return held->answer.has_value(); }
    void await_suspend(std::coroutine_handle<> h) { held->waiter = h; }
    // Hands out a copy. The answer is present here, since the coroutine arrives either after
    // await_ready saw one or after complete stored one.
    Result<T> await_resume() const { return *held->answer; }
};

// Takes the slot by value, so the suspended coroutine frame owns its own share.
template <typename T>
QCoro::Task<Result<T>> waitFor(std::shared_ptr<Held<T>> held)
{
    // Named, not a temporary inside co_await (GCC 12).
    HeldAwaiter<T> awaiter{held};
    // A QCoro task starts eagerly, so this line is reached, and the request parked, before the
    // caller gets the task back.
    Result<T> r = co_await awaiter;
    co_return r;
}

// Requests as "name args", each with its answer to give.
template <typename T>
class Requests {
public:
    QCoro::Task<Result<T>> add(QString line)
    {
        // lines_ and held_ grow together, so the position of a line is the index for answer. After
        // "pay 1 25000" and "refund 2 5000", answer(1, ...) ends the refund while the payment goes
        // on waiting.
        auto held = std::make_shared<Held<T>>();
        lines_ << line;
        held_ << held;
        return waitFor(held);
    }
    QStringList lines() const { return lines_; }
    qsizetype size() const { return lines_.size(); }
    void answer(qsizetype i, Result<T> r) { held_.at(i)->complete(std::move(r)); }
    // Last means last made, answered or not. With no request made the index would be -1, outside
    // what at() accepts, so a request has to come first.
    void answerLast(Result<T> r) { answer(size() - 1, std::move(r)); }

private:
    QStringList lines_;
    QList<std::shared_ptr<Held<T>>> held_;
};

// Requests are sorted by result type into entries, voids and lists, and indices count within each.
// A removal therefore does not shift the index of a payment, but the logs do not show the order
// between lists.
class ScriptedQueue final : public QueueRepository {
public:
    Stream<QueueStreamState> watchQueue() override
    {
        ++watches;
        // Replacing the pointer destroys the earlier controller, so push reaches just the stream
        // handed out last.
        controller = std::make_unique<StreamController<QueueStreamState>>();
        return controller->stream();
    }
    void push(QList<QueueEntry> entries, qint64 total = -1,
              QueueConnectionStatus status = QueueConnectionStatus::connected)
    {
        // A negative total means not given and becomes the number of entries: two entries count as
        // 2, while an explicit 0 stays 0. It is worked out before entries is moved from.
        const qint64 t = total < 0 ? entries.size() : total;
        // Without a controller, before the first watch or after disconnect, the push is dropped.
        if (controller)
            controller->add(QueueStreamState{std::move(entries), t, status});
    }
    void pushError(std::exception_ptr error)
    {
        if (controller)
            controller->addError(error);
    }
    QCoro::Task<Result<void>> loadMore(int page) override { return voids.add(QStringLiteral("loadMore %1").arg(page)); }
    void disconnect() override
    {
        ++disconnects;
        // Moved out first, so controller is already null while close() runs. A second disconnect
        // then does nothing but count.
        if (auto c = std::move(controller))
            c->close();
    }
    Stream<int> watchWaitingCount() override { return {}; }
    // The unnamed arguments are not logged, so a line shows the id and amount alone.
    QCoro::Task<Result<QueueEntry>> pay(qint64 id, qint64 amount, QString, PaymentMethod, QString) override
    {
        return entries.add(QStringLiteral("pay %1 %2").arg(id).arg(amount));
    }
    QCoro::Task<Result<QueueEntry>> refund(qint64 id, qint64 amount, QString, PaymentMethod, QString) override
    {
        return entries.add(QStringLiteral("refund %1 %2").arg(id).arg(amount));
    }
    QCoro::Task<Result<QueueEntry>> call(qint64 id) override { return entries.add(QStringLiteral("call %1").arg(id)); }
    QCoro::Task<Result<QueueEntry>> complete(qint64 id) override
    {
        return entries.add(QStringLiteral("complete %1").arg(id));
    }
    QCoro::Task<Result<void>> remove(qint64 id) override { return voids.add(QStringLiteral("remove %1").arg(id)); }
    QCoro::Task<Result<QList<QueueEntry>>> reorder(qint64 id, qint64 order) override
    {
        return lists.add(QStringLiteral("reorder %1 %2").arg(id).arg(order));
    }
    QCoro::Task<Result<QueueEntry>> arrive(qint64 id, qint64 patient) override
    {
        return entries.add(QStringLiteral("arrive %1 %2").arg(id).arg(patient));
    }
    QCoro::Task<Result<QueueEntry>> assignPatient(qint64 id, qint64 patient) override
    {
        return entries.add(QStringLiteral("assign %1 %2").arg(id).arg(patient));
    }

    std::unique_ptr<StreamController<QueueStreamState>> controller;
    int watches = 0;
    int disconnects = 0;
    // Inside push the parameter of the same name hides this log.
    Requests<QueueEntry> entries;
    Requests<void> voids;
    Requests<QList<QueueEntry>> lists;
};

// Search and create wait for the test. The other overrides answer with the unexpected failure at
// once, so a flow that strays into them fails and does not hang.
class ScriptedPatients final : public PatientRepository {
public:
    QCoro::Task<Result<QList<Patient>>> search(QString query) override
    {
        return searches.add(QStringLiteral("search ") + query);
    }
    QCoro::Task<Result<Patient>> create(QString fullName, QString gender, QString phone, std::optional<int> age) override
    {
        // The four values go into a single arg call, which fills the markers in one pass, so a
        // "%1" inside a name is left alone. A missing age is written as "-", which keeps it apart
        // from 0.
        return creates.add(QStringLiteral("create %1|%2|%3|%4")
                               .arg(fullName, gender, phone, age ? QString::number(*age) : QStringLiteral("-")));
    }

    Requests<QList<Patient>> searches;
    Requests<Patient> creates;

    QCoro::Task<Result<PatientsPage>> getPatients(int, std::optional<QString>, std::optional<QString>) override
    {
        co_return fail(Failure::unexpected());
    }
    QCoro::Task<Result<QList<PatientProfile>>> searchProfiles(QString) override { co_return fail(Failure::unexpected()); }
    QCoro::Task<Result<PatientProfile>> updateBasicInfo(qint64, std::optional<QString>, std::optional<QString>,
                                                        std::optional<QString>) override
    {
        co_return fail(Failure::unexpected());
    }
    QCoro::Task<Result<PatientFullProfile>> getPatientProfile(qint64) override { co_return fail(Failure::unexpected()); }
    QCoro::Task<Result<Visit>> closeVisit(qint64, qint64, QDateTime) override { co_return fail(Failure::unexpected()); }
    QCoro::Task<Result<Visit>> updateVisitTitle(qint64, qint64, std::optional<QString>) override
    {
        co_return fail(Failure::unexpected());
    }
    QCoro::Task<Result<void>> deleteVisit(qint64, qint64) override { co_return fail(Failure::unexpected()); }
    QCoro::Task<Result<VisitAttachment>> uploadVisitAttachment(qint64, qint64, QString, QString, qint64) override
    {
        co_return fail(Failure::unexpected());
    }
    QCoro::Task<Result<void>> deleteVisitAttachment(qint64, qint64, qint64) override
    {
        co_return fail(Failure::unexpected());
    }
    QCoro::Task<Result<QString>> getVisitAttachmentUrl(qint64, qint64, qint64) override
    {
        co_return fail(Failure::unexpected());
    }
    QCoro::Task<Result<QList<PatientAttachment>>> getPatientAttachments(qint64) override
    {
        co_return fail(Failure::unexpected());
    }
    QCoro::Task<Result<void>> uploadPatientAttachment(qint64, QString, QString, qint64) override
    {
        co_return fail(Failure::unexpected());
    }
    QCoro::Task<Result<void>> deletePatientAttachment(qint64, QString) override { co_return fail(Failure::unexpected()); }
    QCoro::Task<Result<QString>> getPatientAttachmentUrl(qint64, QString) override
    {
        co_return fail(Failure::unexpected());
    }
};

class ScriptedBookings final : public ReservationRepository {
public:
    QCoro::Task<Result<QueueEntry>> createReservation(BookingSource source, QString date, qint64 doctorId,
                                                      QString fullName, std::optional<QString> gender,
                                                      std::optional<QString>, QString phone) override
    {
        // Each arg call fills the lowest markers still open: source and date, then the doctor,
        // then name, gender and phone. A walk-in without a gender reads "book walk_in 2026-03-02
        // 501 Omar Faisal|-|+9647801112233".
        return creates.add(QStringLiteral("book %1 %2 %3 %4|%5|%6")
                               .arg(source == BookingSource::walkIn ? QStringLiteral("walk_in") : QStringLiteral("reservation"),
                                    date)
                               .arg(doctorId)
                               .arg(fullName, gender.value_or(QStringLiteral("-")), phone));
    }
    Requests<QueueEntry> creates;

    QCoro::Task<Result<QList<Reservation>>> getReservations(QString, std::optional<QString>) override
    {
        co_return fail(Failure::unexpected());
    }
    QCoro::Task<Result<Reservation>> updateReservation(qint64, Json) override { co_return fail(Failure::unexpected()); }
    QCoro::Task<Result<Reservation>> cancelReservation(qint64) override { co_return fail(Failure::unexpected()); }
    QCoro::Task<Result<Reservation>> arriveReservation(qint64, qint64) override { co_return fail(Failure::unexpected()); }
};

// Keeps each captured event with its properties, for checks of single keys.
class CapturingAnalytics final : public AnalyticsService {
public:
    QCoro::Task<> capture(QString event, Json properties) override
    {
        expectAllowListed(event, properties);
        captured << std::make_pair(event, properties);
        co_return;
    }
    QCoro::Task<> identify(QString, Json) override { co_return; }
    QCoro::Task<> group(QString, QString) override { co_return; }
    QCoro::Task<> reset() override { co_return; }
    QList<std::pair<QString, Json>> captured;
};

// The page's holder over these doubles, its timers and clock on time.
template <typename Time>
std::unique_ptr<QueueV2Bloc> makeScriptedBloc(const std::shared_ptr<ScriptedQueue>& queue,
                                              const std::shared_ptr<ScriptedPatients>& patients,
                                              const std::shared_ptr<ScriptedBookings>& bookings,
                                              std::shared_ptr<AnalyticsService> analytics, Time& time)
{
    // The same time object serves as timer source and as clock. Tests advance it after this
    // returns, so it has to outlive the bloc.
    return std::make_unique<QueueV2Bloc>(
        std::make_shared<WatchQueueUseCase>(queue), std::make_shared<LoadMoreQueueUseCase>(queue),
        std::make_shared<DisconnectQueueUseCase>(queue), std::make_shared<PayQueueEntryUseCase>(queue),
        std::make_shared<RefundQueueEntryUseCase>(queue), std::make_shared<CallQueueEntryUseCase>(queue),
        std::make_shared<CompleteQueueEntryUseCase>(queue), std::make_shared<RemoveQueueEntryUseCase>(queue),
        std::make_shared<ReorderQueueEntryUseCase>(queue), std::make_shared<SearchPatientsUseCase>(patients),
        std::make_shared<ArriveQueueEntryUseCase>(queue), std::make_shared<AssignReservationPatientUseCase>(queue),
        std::make_shared<CreateReservationUseCase>(bookings), std::make_shared<CreatePatientUseCase>(patients),
        std::move(analytics), time, time, moneyKeyRandom());
}

} // namespace orv::test
