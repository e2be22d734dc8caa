#pragma once
#include "fake_service.h"

#include "core/time/clock.h"

#include <QHash>
#include <QList>

#include <chrono>
#include <optional>

namespace orv::fake {

class FakeSession;

// Medical reports per patient and report templates per clinic (global ones
// for every clinic). Generation answers a draft derived from its body after
// `generationDelay`, or fails with `generationFailure` (a code such as
// "REPORT_GENERATION_FAILED"); from-sample likewise with `sampleDelay` and
// `sampleFailure`. Signing sets "signed", a token and "signed_at".
// `wrapLists` answers lists as {"count", "results"}. POST
// "/__fake/medical-reports" sets the same from {"generation_delay_ms",
// "generation_failure", "sample_delay_ms", "sample_failure", "wrap_lists"}.
class FakeMedicalReports {
public:
    explicit FakeMedicalReports(FakeService& service, const FakeSession* session = nullptr,
                                const Clock& clock = SystemClock::instance());

    std::chrono::milliseconds generationDelay{0};
    std::optional<QString> generationFailure;
    std::chrono::milliseconds sampleDelay{0};
    std::optional<QString> sampleFailure;
    bool wrapLists = false;

    // A clinic's template, or a global one without a clinic; returns its id.
    qint64 addTemplate(std::optional<qint64> clinicId, const QString& title, const QString& body);
    qint64 addReport(qint64 clinicId, qint64 patientId, qint64 visitId, const QString& title, const QString& body,
                     const QString& language = QStringLiteral("en"));
    QList<Json> templatesOf(qint64 clinicId) const;
    // Signs it as the sign route does: a token and "signed_at".
    void markSigned(qint64 reportId);
    // The WhatsApp messages the sign route has sent the patient for a report:
    // one each time it signs.
    int messagesSent(qint64 reportId) const { return int(messages_.count(reportId)); }

private:
    FakeAnswer listReports(const FakeRequest& r) const;
    FakeAnswer saveReport(const FakeRequest& r);
    FakeAnswer generate(const FakeRequest& r) const;
    FakeAnswer updateReport(const FakeRequest& r);
    FakeAnswer signReport(const FakeRequest& r);
    FakeAnswer listTemplates(const FakeRequest& r) const;
    FakeAnswer createTemplate(const FakeRequest& r);
    FakeAnswer updateTemplate(const FakeRequest& r);
    FakeAnswer deleteTemplate(const FakeRequest& r);
    FakeAnswer fromSample(const FakeRequest& r);
    FakeAnswer settings(const FakeRequest& r);

    std::optional<FakeAnswer> refuse(const FakeRequest& r) const;
    FakeAnswer list(Json items) const;
    Json* report(const FakeRequest& r);
    Json* clinicTemplate(const FakeRequest& r);
    QString now() const;
    void sign(Json& report) const;

    const FakeSession* session_;
    const Clock* clock_;
    QList<Json> reports_;
    QList<qint64> messages_;
    QList<Json> templates_;
    qint64 nextReportId_ = 401;
    qint64 nextTemplateId_ = 61;
};

// Two global templates, two of demo clinic 11's own, and a draft and a signed
// report on the open visit of patient 1101.
void addDemoMedicalReports(FakeMedicalReports& reports);

} // namespace orv::fake
