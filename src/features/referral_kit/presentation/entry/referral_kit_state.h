#pragma once
#include "core/analytics/analytics_properties.h"
#include "core/analytics/analytics_service.h"
#include "core/bloc/action_steps.h"
#include "core/error/idempotency_keys.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace orv {

// A list's load, and the one action that runs at a time with its outcome
// until a view resets it.
enum class ReferralLoadStatus { initial, loading, success, failure };
enum class ReferralActionStatus { idle, inProgress, success, error };

// The action status a view saw last, so it acts once on each new outcome.
class ReferralOutcomeWatch {
public:
    explicit ReferralOutcomeWatch(ReferralActionStatus seen) : seen_(seen) {}
    // Whether `now` differs from the status seen last; remembers it.
    bool changed(ReferralActionStatus now)
    {
        const bool changed = now != seen_;
        seen_ = now;
        return changed;
    }
    // Whether `now` is a new outcome: success or error.
    bool outcome(ReferralActionStatus now)
    {
        return changed(now) && (now == ReferralActionStatus::success || now == ReferralActionStatus::error);
    }
    // Whether this state brings the success of `op` (a composer's send).
    template <typename State, typename Op>
    bool succeeded(const State& s, Op op)
    {
        return changed(s.actionStatus) && s.actionStatus == ReferralActionStatus::success && s.lastOp == op;
    }

private:
    ReferralActionStatus seen_;
};

// The events both referral tabs know.
struct ReferralStarted {
    qint64 patientId = 0;
    std::optional<int> age;
    std::optional<QString> gender;
};
struct ReferralListRefreshed {
    qint64 patientId = 0;
};
struct ReferralRefreshed {
    qint64 referralId = 0;
};
struct ReferralRevokeRequested {
    qint64 referralId = 0;
};
struct ReferralActionStatusReset {};

// Every entry of the fresh record's id takes it in its place; a referral no
// longer listed is not added.
template <typename Referral>
void replaceListed(QList<Referral>& list, const Referral& fresh)
{
    for (Referral& entry : list) {
        if (entry.id == fresh.id)
            entry = fresh;
    }
}

// What a referral send keeps besides its request: the key of each send asked,
// so one asked again after it failed without an answer carries the same key
// and the service does not make it twice, and the analytics event of a
// referral made.
class ReferralSends {
public:
    ReferralSends(std::shared_ptr<AnalyticsService> analytics, QString madeEvent, RandomSource& random)
        : analytics_(std::move(analytics)), madeEvent_(std::move(madeEvent)), keys_(random)
    {
    }

    // `request` is what the send asks for: the same text is the same action.
    QString keyFor(const QString& request) { return keys_.keyFor(request); }
    template <typename Result>
    void settle(const QString& request, const Result& result)
    {
        keys_.settle(request, action::failureOf(result));
    }
    // Not awaited: a failed capture is the analytics service's own business.
    void made(qint64 patientId) const { analytics_->capture(madeEvent_, AnalyticsProperties::patient(patientId)); }

private:
    std::shared_ptr<AnalyticsService> analytics_;
    QString madeEvent_;
    IdempotencyKeys keys_;
};

// The refresh and the cancel of one listed referral, alike for both kinds:
// each is one action at a time (see core/bloc/action_steps.h) on a state that
// keeps `referrals` and the `busyReferralId` its card shows busy. Also the
// link of one of its answer files.
template <typename GetOne, typename RevokeOne, typename FileLink>
class ListedReferralActions {
public:
    ListedReferralActions(std::shared_ptr<GetOne> get, std::shared_ptr<RevokeOne> revoke,
                          std::shared_ptr<FileLink> fileLink)
        : get_(std::move(get)), revoke_(std::move(revoke)), fileLink_(std::move(fileLink))
    {
    }

    // The read of one referral, for queries that leave the state alone.
    const std::shared_ptr<GetOne>& reader() const { return get_; }

    // The download link of an answer file, or none when it cannot be had;
    // the state is not touched.
    QCoro::Task<std::optional<QString>> fileLink(qint64 referralId, qint64 fileId) const
    {
        return linked(fileLink_, referralId, fileId);
    }

    template <typename Emit, typename Op>
    QCoro::Task<> refresh(const Emit& emit, Op op, qint64 referralId) const
    {
        return refreshed(emit, op, referralId, get_);
    }

    // `markRevoked` shows an entry cancelled when the read after the cancel fails.
    template <typename Emit, typename Op, typename MarkRevoked>
    QCoro::Task<> revoke(const Emit& emit, Op op, qint64 referralId, MarkRevoked markRevoked) const
    {
        return revoked(emit, op, referralId, get_, revoke_, std::move(markRevoked));
    }

private:
    static QCoro::Task<std::optional<QString>> linked(std::shared_ptr<FileLink> useCase, qint64 referralId,
                                                      qint64 fileId)
    {
        auto link = co_await useCase->call(fileId, referralId);
        if (!link)
            co_return std::nullopt;
        co_return *link;
    }

    // Free of the holder: the frame keeps its own use cases.
    template <typename Emit, typename Op>
    static QCoro::Task<> refreshed(Emit emit, Op op, qint64 id, std::shared_ptr<GetOne> get)
    {
        if (!action::begin(emit, op, [id](auto& s) { s.busyReferralId = id; }))
            co_return;
        auto fresh = co_await get->call(id);
        if (emit.isDone())
            co_return;
        action::finish(emit, op, action::failureOf(fresh), [&fresh](auto& s) {
            if (fresh)
                replaceListed(s.referrals, *fresh);
            s.busyReferralId.reset();
        });
    }

    template <typename Emit, typename Op, typename MarkRevoked>
    static QCoro::Task<> revoked(Emit emit, Op op, qint64 id, std::shared_ptr<GetOne> get,
                                 std::shared_ptr<RevokeOne> revoke, MarkRevoked markRevoked)
    {
        if (!action::begin(emit, op, [id](auto& s) { s.busyReferralId = id; }))
            co_return;
        auto done = co_await revoke->call(id);
        if (emit.isDone())
            co_return;
        if (!done) {
            action::finish(emit, op, done.error(), [](auto& s) { s.busyReferralId.reset(); });
            co_return;
        }
        auto fresh = co_await get->call(id);
        if (emit.isDone())
            co_return;
        // The service has cancelled it: a failed read afterwards does not make
        // the cancel a failure; the entry is shown cancelled until a refresh.
        action::finish(emit, op, std::nullopt, [&](auto& s) {
            if (fresh) {
                replaceListed(s.referrals, *fresh);
            } else {
                for (auto& entry : s.referrals) {
                    if (entry.id == id)
                        markRevoked(entry);
                }
            }
            s.busyReferralId.reset();
        });
    }

    std::shared_ptr<GetOne> get_;
    std::shared_ptr<RevokeOne> revoke_;
    std::shared_ptr<FileLink> fileLink_;
};

} // namespace orv
