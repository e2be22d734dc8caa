#pragma once
#include "fake_service.h"

#include <QHash>

namespace orv::fake {

class FakeSession;

// Each clinic's clinical data settings over one in-memory document that can
// only narrow the service's defaults: the collected properties, the roles
// that may record each stage and view each collection. Only a physician may
// read or change it ("DOCTOR_REQUIRED"); adding beyond the defaults or
// changing a fixed cell is "CLINIC_SETTING_INVALID", a change with no
// effect "CLINIC_SETTING_INERT". Every answer is the whole document.
class FakeClinicalSettings {
public:
    FakeClinicalSettings(FakeService& service, const FakeSession& session);

    // The document's defaults as the service would answer them: every
    // property's "collected" and every cell's "granted" start at their
    // defaults ("default_on", "default"); extra cell keys pass through.
    void setDocument(qint64 clinicId, Json document);
    Json document(qint64 clinicId) const;

private:
    std::optional<FakeAnswer> refuse(const FakeRequest& request) const;
    FakeAnswer get(const FakeRequest& request) const;
    FakeAnswer setProperties(const FakeRequest& request);
    FakeAnswer resetProperties(const FakeRequest& request);
    FakeAnswer setRoles(const FakeRequest& request, const char* rows, const char* keyName, const char* param,
                        const char* bodyKey);

    const FakeSession* session_;
    QHash<qint64, Json> documents_;
};

// A document per demo clinic: several stages with the past medical history,
// optional properties not collected, fixed and unavailable cells and one
// cell of a role the client does not know.
void addDemoClinicalSettings(FakeClinicalSettings& settings);

} // namespace orv::fake
