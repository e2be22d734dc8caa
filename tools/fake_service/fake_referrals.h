#pragma once
#include "fake_service.h"

#include "core/time/clock.h"

#include <QString>

#include <chrono>
#include <expected>

namespace orv::fake {

class FakeContacts;
class FakePatients;
class FakeSession;

// Doctor referrals kept in the patient file of FakePatients, so a created
// one shows in the file's "referrals" (newest first): create (with a share
// token valid for `linkLifetime`), read, revoke, a reply file's download
// link and the letter draft of a visit. Ids of another clinic or patient
// answer 404 with the service's code. Tests move a referral on with the
// methods below; a running service with POST "/__fake/referral-state"
// {"referral_id", "state"}.
class FakeReferrals {
public:
    FakeReferrals(FakeService& service, FakePatients& patients, const FakeContacts& contacts,
                  const FakeSession* session = nullptr, const Clock& clock = SystemClock::instance());

    std::chrono::seconds linkLifetime = std::chrono::hours(24 * 30);
    // How long a reply file's download link works; after it the bytes
    // answer 403 "Request has expired".
    std::chrono::seconds replyLinkLifetime = std::chrono::minutes(15);
    // How long a letter draft takes, and whether it fails with
    // "LETTER_GENERATION_FAILED"; a running service sets them with POST
    // "/__fake/referral-letters" {"delay_ms", "fail"}.
    std::chrono::milliseconds letterDelay{0};
    bool failLetters = false;

    // "opened", "active", "declined" or "expired"; "in_progress" also adds a
    // reply note and two reply files, a picture and a PDF, whose bytes are
    // served behind signed links at "/__fake/referral-files". False for an unknown referral or state.
    bool moveTo(qint64 referralId, const QString& state);
    // The referral as the routes answer it; null when unknown.
    Json referral(qint64 referralId) const;

private:
    struct Found {
        qint64 clinicId = 0;
        Json* referral = nullptr;
    };
    std::optional<FakeAnswer> refuse(const FakeRequest& request) const;
    Json* find(qint64 referralId, std::optional<qint64> clinicId = std::nullopt) const;
    // The referral of the path's clinic, or the 404.
    std::expected<Json*, FakeAnswer> addressed(const FakeRequest& request) const;

    FakeAnswer create(const FakeRequest& request);
    FakeAnswer read(const FakeRequest& request) const;
    FakeAnswer revoke(const FakeRequest& request);
    FakeAnswer attachmentUrl(const FakeRequest& request) const;
    FakeAnswer letterDraft(const FakeRequest& request) const;
    FakeAnswer stateControl(const FakeRequest& request);
    FakeAnswer letterControl(const FakeRequest& request);
    FakeAnswer fileBytes(const FakeRequest& request) const;
    QString linkSignature(qint64 fileId, qint64 expires) const;

    FakeService* service_;
    FakePatients* patients_;
    const FakeContacts* contacts_;
    const FakeSession* session_;
    const Clock* clock_;
    qint64 nextId_ = 600001;
    qint64 nextReplyId_ = 1;
    // Signs reply links; new for every service.
    QByteArray linkSecret_;
};

} // namespace orv::fake
