#pragma once
#include "fake_service.h"

#include <QHash>
#include <QList>

#include <expected>

namespace orv::fake {

class FakeSession;

// The clinic's directory of professional contacts: the list (clinic and
// personal contacts), create, update and delete of clinic contacts. A second
// contact with the same phone, once normalised, is refused with
// "CONTACT_DUPLICATE"; an id the clinic does not hold (or a personal contact)
// answers "CONTACT_NOT_FOUND".
class FakeContacts {
public:
    // With a session, every route needs a valid access token.
    explicit FakeContacts(FakeService& service, const FakeSession* session = nullptr);

    // `contact` holds "name", "phone" and may hold "specialty", "notes" and
    // "source" ("clinic" when absent). Returns its id.
    qint64 add(qint64 clinicId, Json contact);
    // The contact as the routes answer it; null when unknown.
    Json contact(qint64 clinicId, qint64 contactId) const;
    int count(qint64 clinicId) const { return int(clinics_.value(clinicId).size()); }

    // "+964…" for a national Iraqi number; spaces dropped, digits made ASCII.
    static QString normalisedPhone(const QString& phone);

private:
    std::optional<FakeAnswer> refuse(const FakeRequest& request) const;
    // The clinic contact the path names, or the 404.
    std::expected<Json*, FakeAnswer> addressed(const FakeRequest& request);
    // The four texts of a create or update body, or the refusal.
    std::expected<Json, FakeAnswer> fields(const FakeRequest& request, qint64 clinicId,
                                           std::optional<qint64> self) const;

    FakeAnswer list(const FakeRequest& request) const;
    FakeAnswer create(const FakeRequest& request);
    FakeAnswer update(const FakeRequest& request);
    FakeAnswer remove(const FakeRequest& request);

    const FakeSession* session_;
    QHash<qint64, QList<Json>> clinics_;
    qint64 nextId_ = 7001;
};

} // namespace orv::fake
