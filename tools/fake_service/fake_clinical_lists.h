#pragma once
#include "fake_service.h"

#include <QMap>

namespace orv::fake {

class FakeSession;

// The shared pick lists (allergens, chronic diseases) and each clinic's
// common complaints. With a session, every route needs a valid access token.
class FakeClinicalLists {
public:
    explicit FakeClinicalLists(FakeService& service, const FakeSession* session = nullptr);

    void setAllergens(Json items) { allergens_ = std::move(items); }
    void setChronicDiseases(Json items) { chronicDiseases_ = std::move(items); }
    void setComplaints(qint64 clinicId, Json complaints) { complaints_[clinicId] = std::move(complaints); }

private:
    std::optional<FakeAnswer> refuse(const FakeRequest& request) const;

    const FakeSession* session_;
    Json allergens_ = Json::array();
    Json chronicDiseases_ = Json::array();
    QMap<qint64, Json> complaints_;
};

} // namespace orv::fake
