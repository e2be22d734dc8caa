#pragma once
#include "features/patients/domain/entities/referral.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace orv {

// A patient as creation and search return it.
struct Patient {
    qint64 id = 0;
    QString fullName;
    QString phone;  // as the service returns it
    QString gender; // wire value; empty when the service sent none (unknown)
};

// A row of the patient list and the answer of a basic-info update.
struct PatientProfile {
    qint64 id = 0;
    QString fullName;
    QString phone;
    QString gender;
    std::optional<qint64> age;
    std::optional<QDateTime> dateOfBirth;
    std::optional<QDateTime> lastVisitAt;

    friend bool operator==(const PatientProfile&, const PatientProfile&) = default;
};

struct VisitNote {
    qint64 id = 0;
    qint64 author = 0;
    QString body;
    QDateTime lastUpdated;
};

struct VisitAttachment {
    qint64 id = 0;
    qint64 visitId = 0;
    QString fileName;
    QString mimeType;
    QDateTime createdAt;
};

struct Visit {
    qint64 id = 0;
    qint64 patientId = 0;
    qint64 clinicId = 0;
    qint64 createdBy = 0;
    std::optional<QString> title;
    // Absent while the service chooses the title.
    std::optional<QDateTime> titleOverriddenAt;
    QDateTime createdAt;
    std::optional<QDateTime> closedAt; // absent while the visit is open
    QList<VisitNote> notes;
    QList<VisitAttachment> attachments;

    // The title fields are given as functions so a caller can set them to
    // absent; the others keep their value when not given, so a closing time
    // can be set but never cleared.
    struct Changes {
        std::function<std::optional<QString>()> title;
        std::function<std::optional<QDateTime>()> titleOverriddenAt;
        std::optional<QDateTime> closedAt;
        std::optional<QList<VisitNote>> notes;
        std::optional<QList<VisitAttachment>> attachments;
    };
    Visit copyWith(const Changes& changes) const
    {
        Visit out = *this;
        if (changes.title)
            out.title = changes.title();
        if (changes.titleOverriddenAt)
            out.titleOverriddenAt = changes.titleOverriddenAt();
        if (changes.closedAt)
            out.closedAt = changes.closedAt;
        if (changes.notes)
            out.notes = *changes.notes;
        if (changes.attachments)
            out.attachments = *changes.attachments;
        return out;
    }
};

// The patient file.
struct PatientFullProfile {
    qint64 id = 0;
    QString fullName;
    QString phone; // empty when the service sent none
    QString gender;
    std::optional<qint64> age;
    std::optional<QDateTime> dateOfBirth;
    qint64 clinicId = 0;
    QList<Visit> visits;
    QList<Referral> referrals;

    PatientFullProfile copyWith(QList<Visit> newVisits) const
    {
        PatientFullProfile out = *this;
        out.visits = std::move(newVisits);
        return out;
    }
};

// A document of the patient, not tied to a visit.
struct PatientAttachment {
    qint64 id = 0;
    QString uuid; // used in its paths
    QString fileName;
    QDateTime createdAt;
    std::optional<QString> mimeType;
};

// One page of the clinic's patient list; pages count from 1 and page and
// page size are as the service echoed them.
struct PatientsPage {
    qint64 total = 0;
    qint64 page = 0;
    qint64 pageSize = 0;
    QList<PatientProfile> results;

    bool isLastPage() const { return page * pageSize >= total; }
};

} // namespace orv
