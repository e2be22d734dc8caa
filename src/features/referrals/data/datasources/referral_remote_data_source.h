#pragma once
#include "features/patients/domain/wire/referral_models.h"

#include "core/network/http_types.h"

#include <QCoroTask>

#include <chrono>
#include <expected>

namespace orv {

class HttpClient;

// What a revoke answers; its body is never read.
struct ReferralRevoked {};

// Every operation takes the clinic. A transport error comes back as the
// error; a malformed answer throws JsonFormatError.
class ReferralRemoteDataSource {
public:
    template <typename T>
    using Answer = QCoro::Task<std::expected<T, HttpError>>;

    virtual ~ReferralRemoteDataSource() = default;
    // Sent with the user action's key: a retry is answered with the first result.
    virtual Answer<ReferralModel> create(qint64 clinicId, Json body, QString idempotencyKey) = 0;
    virtual Answer<ReferralModel> get(qint64 clinicId, qint64 referralId) = 0;
    virtual Answer<ReferralRevoked> revoke(qint64 clinicId, qint64 referralId) = 0;
    // The drafted letter: "letter" of the answer.
    virtual Answer<QString> generateLetterDraft(qint64 clinicId, qint64 patientId, QString reason,
                                                qint64 visitId) = 0;
    // The signed download address: "url" of the answer.
    virtual Answer<QString> getAttachmentDownloadUrl(qint64 fileId, qint64 clinicId, qint64 referralId) = 0;
};

class ReferralRemoteDataSourceImpl final : public ReferralRemoteDataSource {
public:
    // The service writes the letter with its text generator, which takes
    // longer than the client's default receive time-out.
    static constexpr std::chrono::milliseconds kLetterDraftReceiveTimeout{120000};

    explicit ReferralRemoteDataSourceImpl(HttpClient& http) : http_(&http) {}

    Answer<ReferralModel> create(qint64 clinicId, Json body, QString idempotencyKey) override;
    Answer<ReferralModel> get(qint64 clinicId, qint64 referralId) override;
    Answer<ReferralRevoked> revoke(qint64 clinicId, qint64 referralId) override;
    Answer<QString> generateLetterDraft(qint64 clinicId, qint64 patientId, QString reason, qint64 visitId) override;
    Answer<QString> getAttachmentDownloadUrl(qint64 fileId, qint64 clinicId, qint64 referralId) override;

private:
    HttpClient* http_;
};

} // namespace orv
