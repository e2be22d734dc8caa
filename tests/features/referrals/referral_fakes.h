/*
 * Fake repositories that write each held call out as one line of text, the method's word followed
 * by its arguments, and pass it to a HeldCalls member typed for that method's result. The task
 * that member gives back goes straight to the caller, so a test can match the line and decide the
 * outcome. Updating and deleting a contact are not held and fail at once. Idempotency keys are
 * gathered apart from the lines.
 */
#pragma once
// Repositories whose answers a test hands in one by one, under the referral
// tab's state holder.
#include "features/contacts/domain/repositories/contact_repository.h"
#include "features/patients/patient_fakes.h"
#include "features/referrals/domain/repositories/referral_repository.h"
#include "support/held_calls.h"

#include <QStringList>

namespace orv::test {

// Keeps the order given, so {12, 10} becomes "12,10" and a reordered list shows up as a different
// line. An empty list gives an empty string.
inline QString ids(const QList<qint64>& list)
{
    QStringList out;
    for (const qint64 id : list)
        out << QString::number(id);
    return out.join(u',');
}

class HeldPatients final : public FakePatientRepository {
public:
    HeldCalls<PatientFullProfile> profile;
    HeldCalls<QString> fileUrl;

    QCoro::Task<Result<PatientFullProfile>> getPatientProfile(qint64 patientId) override
    {
        return profile.call(QStringLiteral("profile %1").arg(patientId));
    }
    QCoro::Task<Result<QString>> getVisitAttachmentUrl(qint64 patientId, qint64 visitId, qint64 fileId) override
    {
        return fileUrl.call(QStringLiteral("file %1 %2 %3").arg(patientId).arg(visitId).arg(fileId));
    }
};

class HeldContacts final : public ContactRepository {
public:
    HeldCalls<QList<Contact>> list;
    HeldCalls<Contact> created;

    QCoro::Task<Result<QList<Contact>>> getContacts() override { return list.call(QStringLiteral("contacts")); }
    QCoro::Task<Result<Contact>> createContact(QString name, QString phone, QString specialty, QString notes) override
    {
        // An empty field still keeps its place between the bars: name A, phone 1 and nothing else
        // gives "add|A|1||".
        return created.call(QStringList{QStringLiteral("add"), name, phone, specialty, notes}.join(u'|'));
    }
    QCoro::Task<Result<Contact>> updateContact(qint64, QString, QString, QString, QString) override
    {
        // The co_return makes this a coroutine, so the failure arrives through the task like a
        // held answer would.
        co_return fail(Failure::unexpected());
    }
    QCoro::Task<Result<void>> deleteContact(qint64) override { co_return fail(Failure::unexpected()); }
};

class HeldReferrals final : public ReferralRepository {
public:
    HeldCalls<Referral> created;
    HeldCalls<Referral> read;
    HeldCalls<void> revoked;
    HeldCalls<QString> letter;
    HeldCalls<QString> replyUrl;
    // The key of every send, in order.
    QStringList sendKeys;

    QCoro::Task<Result<Referral>> createReferral(qint64 contactId, ContactSource source, QString text,
                                                 qint64 patientId, QList<qint64> files, QList<qint64> visits,
                                                 ReferralUrgency urgency, QString idempotencyKey) override
    {
        // Noted before the call is held, so a test can read the key while the send is still
        // unanswered. The line below leaves it out, which makes two sends of the same content read
        // alike whatever their keys.
        sendKeys << idempotencyKey;
        return created.call(QStringList{QStringLiteral("send"), QString::number(contactId), contactSourceName(source),
                                        text, QString::number(patientId), ids(files), ids(visits),
                                        QString::number(int(urgency))}
                                .join(u'|'));
    }
    QCoro::Task<Result<Referral>> getReferral(qint64 id) override { return read.call(QStringLiteral("get %1").arg(id)); }
    QCoro::Task<Result<void>> revokeReferral(qint64 id) override
    {
        return revoked.call(QStringLiteral("revoke %1").arg(id));
    }
    QCoro::Task<Result<QString>> generateLetterDraft(qint64 patientId, QString reason, qint64 visitId) override
    {
        return letter.call(QStringLiteral("draft %1 %2 %3").arg(patientId).arg(reason).arg(visitId));
    }
    QCoro::Task<Result<QString>> getAttachmentDownloadUrl(qint64 fileId, qint64 referralId) override
    {
        // File first, then referral, matching the parameters: file 7 of referral 3 is "reply 7 3".
        return replyUrl.call(QStringLiteral("reply %1 %2").arg(fileId).arg(referralId));
    }
};

} // namespace orv::test
