#pragma once
#include "features/prescribing/domain/repositories/prescription_repository.h"
#include "features/medicine/domain/repositories/medicine_repository.h"

#include "support/held_calls.h"

#include <QHash>
#include <QStringList>

#include <vector>

namespace orv::test {

// "network_error" reads as a network failure, any other code as the
// service's refusal.
inline Failure failureWithCode(const QString& code)
{
    return code == QLatin1String("network_error") ? Failure::network() : Failure{FailureKind::Validation, code};
}

// A visit's prescriptions with the service's rules in memory: only a draft
// is updated or signed, a revoked one is refused as already revoked. Every
// call is logged ("create", "update #7", "sign #7", "revoke #7", "send #7").
class ScriptedPrescriptions final : public PrescriptionRepository {
public:
    QStringList log;
    // The idempotency key of each create and sign, in call order.
    QStringList keys;
    HeldCalls<> gate;
    // Codes the next calls of an operation fail with, in order.
    QHash<QString, QStringList> failures;
    qint64 nextId = 100;

    void seed(const Prescription& p) { stored_[p.id] = p; }
    Prescription stored(qint64 id) const { return stored_.value(id); }

    QCoro::Task<Result<QList<Prescription>>> fetchForPatient(qint64) override
    {
        co_return QList<Prescription>(stored_.cbegin(), stored_.cend());
    }
    QCoro::Task<Result<Prescription>> create(QList<PrescriptionLineItem> lineItems, qint64, qint64 visitId,
                                             QString key) override
    {
        log << QStringLiteral("create");
        keys << key;
        co_await gate.pass();
        if (auto f = failing(QStringLiteral("create")))
            co_return std::unexpected(*f);
        Prescription p;
        p.id = nextId++;
        p.visitId = visitId;
        p.createdAt = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
        p.lineItems = std::move(lineItems);
        stored_[p.id] = p;
        co_return p;
    }
    QCoro::Task<Result<Prescription>> update(QList<PrescriptionLineItem> lineItems, qint64, qint64 id, qint64) override
    {
        log << QStringLiteral("update #%1").arg(id);
        co_await gate.pass();
        if (auto f = failing(QStringLiteral("update")))
            co_return std::unexpected(*f);
        if (stored_[id].status() != PrescriptionStatus::Draft)
            co_return std::unexpected(failureWithCode(QStringLiteral("PRESCRIPTION_NOT_DRAFT")));
        stored_[id].lineItems = std::move(lineItems);
        Prescription p = stored_[id];
        co_return p;
    }
    QCoro::Task<Result<Prescription>> sign(qint64, qint64 id, qint64, QString key) override
    {
        log << QStringLiteral("sign #%1").arg(id);
        keys << key;
        co_await gate.pass();
        if (auto f = failing(QStringLiteral("sign")))
            co_return std::unexpected(*f);
        Prescription& p = stored_[id];
        if (p.status() != PrescriptionStatus::Draft)
            co_return std::unexpected(failureWithCode(QStringLiteral("PRESCRIPTION_NOT_DRAFT")));
        p.signedAt = p.createdAt.addSecs(60);
        p.token = QStringLiteral("tok-%1").arg(id);
        p.expiresAt = p.createdAt.addDays(30);
        Prescription out = p;
        co_return out;
    }
    QCoro::Task<Result<Prescription>> revoke(qint64, qint64 id, qint64) override
    {
        log << QStringLiteral("revoke #%1").arg(id);
        co_await gate.pass();
        if (auto f = failing(QStringLiteral("revoke")))
            co_return std::unexpected(*f);
        Prescription& p = stored_[id];
        if (p.revokedAt)
            co_return std::unexpected(failureWithCode(QStringLiteral("PRESCRIPTION_ALREADY_REVOKED")));
        p.revokedAt = p.createdAt.addSecs(120);
        Prescription out = p;
        co_return out;
    }
    QCoro::Task<Result<void>> send(qint64, qint64 id, qint64) override
    {
        log << QStringLiteral("send #%1").arg(id);
        co_await gate.pass();
        if (auto f = failing(QStringLiteral("send")))
            co_return std::unexpected(*f);
        co_return Result<void>();
    }

private:
    std::optional<Failure> failing(const QString& op)
    {
        QStringList& codes = failures[op];
        if (codes.isEmpty())
            return std::nullopt;
        return failureWithCode(codes.takeFirst());
    }
    QMap<qint64, Prescription> stored_;
};

// The interaction check: one interaction per pair of the drugs asked for,
// named by their ids; every call's ids are kept.
class ScriptedMedicine final : public MedicineRepository {
public:
    QList<QList<qint64>> checks;
    HeldCalls<> gate;
    // Codes the next checks fail with, in order.
    QStringList failures;

    static DrugInteraction between(qint64 a, qint64 b)
    {
        return DrugInteraction{QString::number(a), QString::number(b), QStringLiteral("Raises levels"),
                               QStringLiteral("Major")};
    }

    QCoro::Task<Result<QList<Medicine>>> searchMedicines(QString) override { co_return QList<Medicine>{}; }
    QCoro::Task<Result<QList<DrugInteraction>>> checkInteractions(QList<qint64> ids) override
    {
        checks << ids;
        co_await gate.pass();
        if (!failures.isEmpty())
            co_return std::unexpected(failureWithCode(failures.takeFirst()));
        QList<DrugInteraction> out;
        for (qsizetype i = 0; i < ids.size(); ++i)
            for (qsizetype j = i + 1; j < ids.size(); ++j)
                out << between(ids[i], ids[j]);
        co_return out;
    }
};

} // namespace orv::test
