#pragma once
#include "features/patients/data/models/referral_models.h"

#include "core/network/http_types.h"

#include <QCoroTask>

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
    virtual Answer<ReferralModel> create(qint64 clinicId, Json body) = 0;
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
    explicit ReferralRemoteDataSourceImpl(HttpClient& http) : http_(&http) {}

    Answer<ReferralModel> create(qint64 clinicId, Json body) override;
    Answer<ReferralModel> get(qint64 clinicId, qint64 referralId) override;
    Answer<ReferralRevoked> revoke(qint64 clinicId, qint64 referralId) override;
    Answer<QString> generateLetterDraft(qint64 clinicId, qint64 patientId, QString reason, qint64 visitId) override;
    Answer<QString> getAttachmentDownloadUrl(qint64 fileId, qint64 clinicId, qint64 referralId) override;

private:
    HttpClient* http_;
};

} // namespace orv
