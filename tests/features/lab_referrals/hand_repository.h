#pragma once
#include "features/lab_referrals/domain/repositories/lab_referral_repository.h"

#include <QStringList>

#include <any>
#include <coroutine>
#include <deque>
#include <memory>

namespace orv::test {

// A repository whose every call waits until the test answers it by name
// ("getLabTests 3", "attachTest 3 501"); calls are logged in arrival order.
class HandRepository final : public LabReferralRepository {
public:
    QStringList log;

    bool isOpen(const QString& name) const
    {
        for (const auto& c : open_)
            if (c->name == name)
                return true;
        return false;
    }
    std::size_t openCount() const { return open_.size(); }

    // Answers the oldest open call of that name; false when there is none.
    template <typename T>
    bool answer(const QString& name, Result<T> result)
    {
        for (auto it = open_.begin(); it != open_.end(); ++it) {
            if ((*it)->name != name)
                continue;
            auto call = *it;
            open_.erase(it);
            call->result = std::move(result);
            if (call->waiter)
                call->waiter.resume();
            return true;
        }
        return false;
    }

    QCoro::Task<Result<QList<LabReferral>>> getReferralsForPatient(qint64 patientId) override
    {
        return wait<QList<LabReferral>>(QStringLiteral("getReferrals %1").arg(patientId));
    }
    QCoro::Task<Result<QList<Lab>>> getLabs() override { return wait<QList<Lab>>(QStringLiteral("getLabs")); }
    QCoro::Task<Result<QList<LabTest>>> getLabTests(qint64 labId) override
    {
        return wait<QList<LabTest>>(QStringLiteral("getLabTests %1").arg(labId));
    }
    QCoro::Task<Result<LabReferral>> createReferral(qint64 labId, QList<LabReferralLineItem> lineItems, QString notes,
                                                    qint64 patientId, LabReferralUrgency urgency,
                                                    std::optional<qint64> visitId) override
    {
        QStringList tests;
        for (const auto& line : lineItems)
            tests << line.testName;
        log << QStringLiteral("  lab %1 patient %2 visit %3 urgency %4 notes '%5' tests %6")
                   .arg(labId)
                   .arg(patientId)
                   .arg(visitId ? QString::number(*visitId) : QStringLiteral("-"))
                   .arg(int(urgency))
                   .arg(notes, tests.join(u','));
        return wait<LabReferral>(QStringLiteral("createReferral"));
    }
    QCoro::Task<Result<LabReferral>> getReferral(qint64 referralId) override
    {
        return wait<LabReferral>(QStringLiteral("getReferral %1").arg(referralId));
    }
    QCoro::Task<Result<void>> revokeReferral(qint64 referralId) override
    {
        return wait<void>(QStringLiteral("revoke %1").arg(referralId));
    }
    QCoro::Task<Result<Lab>> createLab(QString name, QString phone) override
    {
        return wait<Lab>(QStringLiteral("createLab %1 %2").arg(name, phone));
    }
    QCoro::Task<Result<LabTest>> createTest(QString code, QString name) override
    {
        return wait<LabTest>(QStringLiteral("createTest %1 %2").arg(code, name));
    }
    QCoro::Task<Result<void>> attachTest(qint64 labId, qint64 testId) override
    {
        return wait<void>(QStringLiteral("attachTest %1 %2").arg(labId).arg(testId));
    }
    QCoro::Task<Result<void>> detachTest(qint64 labId, qint64 testId) override
    {
        return wait<void>(QStringLiteral("detachTest %1 %2").arg(labId).arg(testId));
    }
    QCoro::Task<Result<QString>> getAttachmentDownloadUrl(qint64 attachmentId, qint64 referralId) override
    {
        return wait<QString>(QStringLiteral("link %1 %2").arg(referralId).arg(attachmentId));
    }
    QCoro::Task<Result<QList<LabTest>>> searchTests(QString query) override
    {
        return wait<QList<LabTest>>(QStringLiteral("search ") + query);
    }

private:
    struct Call {
        QString name;
        std::any result;
        std::coroutine_handle<> waiter;
    };
    struct Waiter {
        Call* call;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { call->waiter = h; }
        void await_resume() const noexcept {}
    };

    template <typename T>
    QCoro::Task<Result<T>> wait(QString name)
    {
        auto call = std::make_shared<Call>();
        call->name = name;
        log << name;
        open_.push_back(call);
        co_await Waiter{call.get()};
        co_return std::any_cast<Result<T>>(call->result);
    }

    std::deque<std::shared_ptr<Call>> open_;
};

} // namespace orv::test
