#pragma once
#include <QString>

#include <optional>

namespace orv {

enum class ReportStatus { unsigned_, signed_ };
enum class ReportLanguage { en, ar };
// Which visit notes the generator may use; sent by position.
enum class VisitNotesBreadth { none, recent1, recent3, all };

// Exactly "signed" is signed; anything else, "unsigned" included, is not.
ReportStatus reportStatusFromApi(const QString& text);
// Exactly "ar" is Arabic; anything else English.
ReportLanguage reportLanguageFromApi(const QString& text);
QString reportLanguageName(ReportLanguage language);

// One stored report. The times are kept as the service sent them.
struct MedicalReport {
    qint64 id = 0;
    qint64 visitId = 0;
    qint64 patientId = 0;
    QString title;
    ReportLanguage language = ReportLanguage::en;
    QString body;
    ReportStatus status = ReportStatus::unsigned_;
    QString createdAt;
    std::optional<QString> signedAt;
    // The public-view token of a signed report.
    std::optional<QString> token;
};

// A template; without a clinic it is a global one the service offers to all.
struct MedicalReportTemplate {
    std::optional<qint64> id;
    std::optional<qint64> clinicId;
    QString title;
    QString body;

    bool isEditable() const { return id && clinicId; }
    bool isGlobal() const { return !clinicId; }
};

// A report the generator wrote, not stored yet.
struct ReportDraft {
    QString title;
    QString body;
};

struct ReportGenerationOptions {
    // As the user typed it.
    QString prompt;
    ReportLanguage language = ReportLanguage::en;
    bool patientBackground = false;
    VisitNotesBreadth notesBreadth = VisitNotesBreadth::none;
    bool vitalsHistory = false;
    bool activePrescriptions = false;
    bool labResults = false;
};

} // namespace orv
