#pragma once
#include "fake_service.h"

#include "core/time/clock.h"

#include <QHash>
#include <QList>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>

namespace orv::fake {

class FakeSession;

// The prescription routes of a visit over an in-memory store per clinic,
// patient and visit, with the service's rules: only a draft is updated or
// signed, signing issues a share token valid for `linkLifetime`, a revoked
// or unsigned prescription is not sent, sends are limited to one per
// `sendInterval`, and writing, signing and revoking need a physician.
class FakePrescriptions {
public:
    // With a session, every route needs a valid access token and writes
    // need a physician; without one, every caller is a physician.
    explicit FakePrescriptions(FakeService& service, const FakeSession* session = nullptr,
                               const Clock& clock = SystemClock::instance());

    std::chrono::seconds linkLifetime = std::chrono::hours(24 * 30);
    std::chrono::seconds sendInterval{300};

    // Applied to every prescription object a route answers with, after the
    // service has acted: tests drop or rewrite keys of the answer.
    std::function<void(Json&)> reshape;

    // Names catalogue drugs of lines sent with a "drug_id".
    void setDrugNames(std::function<std::optional<QString>(qint64)> lookup) { drugNames_ = std::move(lookup); }

    // Seeds a prescription; `lines` as a request sends them. Returns its id.
    qint64 add(qint64 clinicId, qint64 patientId, qint64 visitId, const Json& lines, const QDateTime& createdAt,
               std::optional<QDateTime> signedAt = std::nullopt);
    // The prescription as the routes answer it; null when unknown.
    Json prescription(qint64 id) const;
    int sendsOf(qint64 id) const;

private:
    struct Stored {
        qint64 clinicId = 0;
        qint64 patientId = 0;
        qint64 visitId = 0;
        qint64 createdBy = 0;
        Json json;
        QList<qint64> sentAtMs;
    };
    struct Caller {
        qint64 userId = 0;
        bool physician = true;
    };

    std::expected<Caller, FakeAnswer> caller(const FakeRequest& request) const;
    // The stored prescription the path names, or the 404.
    std::expected<Stored*, FakeAnswer> addressed(const FakeRequest& request);
    std::optional<Json> lineItems(const Json& requested, qint64& nextLineId) const;
    // The request's "line_items" with fresh line ids; none when absent or malformed.
    std::optional<Json> requestedLines(const FakeRequest& request);
    // The addressed prescription when a physician is signed in.
    std::expected<Stored*, FakeAnswer> physicianEdit(const FakeRequest& request);
    // As physicianEdit, and the prescription is still a draft.
    std::expected<Stored*, FakeAnswer> editableDraft(const FakeRequest& request);
    void sign(Stored& stored, const QDateTime& at);

    FakeAnswer answer(int status, const Json& prescription) const;
    FakeAnswer list(const FakeRequest& request) const;
    FakeAnswer create(const FakeRequest& request);
    FakeAnswer update(const FakeRequest& request);
    FakeAnswer signRoute(const FakeRequest& request);
    FakeAnswer revoke(const FakeRequest& request);
    FakeAnswer send(const FakeRequest& request);

    const FakeSession* session_;
    const Clock* clock_;
    std::function<std::optional<QString>(qint64)> drugNames_;
    QList<Stored> stored_;
    qint64 nextId_ = 1;
    qint64 nextLineId_ = 1;
};

} // namespace orv::fake
