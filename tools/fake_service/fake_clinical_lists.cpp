/*
 * Serves the pick lists and each clinic's complaints as the setters last stored them. The handlers
 * read the members on each request, so a list set after construction shows in the next answer.
 * Each handler asks refuse() first, which lets everyone through when there is no session.
 */
#include "fake_clinical_lists.h"

#include "fake_session.h"

namespace orv::fake {

FakeClinicalLists::FakeClinicalLists(FakeService& service, const FakeSession* session) : session_(session)
{
    const QString get = QStringLiteral("GET");
    service.route(get, QStringLiteral("/catalogue/allergens/"), [this](const FakeRequest& r) {
        return refuse(r).value_or(FakeAnswer::json(200, allergens_));
    });
    service.route(get, QStringLiteral("/catalogue/chronic-diseases/"), [this](const FakeRequest& r) {
        return refuse(r).value_or(FakeAnswer::json(200, chronicDiseases_));
    });
    service.route(get, QStringLiteral("/{clinicId}/chief-complaints/"), [this](const FakeRequest& r) {
        if (auto refused = refuse(r))
            return *refused;
        bool ok = false;
        const qint64 clinic = r.params.value(QStringLiteral("clinicId")).toLongLong(&ok);
        if (!ok)
            return FakeAnswer::error(404, "NOT_FOUND");
        // A clinic with no complaints set gets an empty list, not a 404; only an id that is not a
        // number does.
        return FakeAnswer::json(200, complaints_.value(clinic, Json::array()));
    });
}

std::optional<FakeAnswer> FakeClinicalLists::refuse(const FakeRequest& request) const
{
    if (session_) {
        if (auto user = session_->authenticate(request); !user)
            return user.error();
    }
    return std::nullopt;
}

} // namespace orv::fake
