/*
 * Holds the navigation paths as shared string constants and turns a numeric id into a concrete
 * path for the two that carry one. A path with a colon segment is a pattern, and its builder
 * writes the same literal prefix again, so a changed prefix has to be changed in both places.
 */
#pragma once
#include <QString>

namespace orv {

// Paths of the route table, and builders of the two parameterized ones.
struct AppRoutes {
    static inline const QString auth = QStringLiteral("/auth");
    static inline const QString account = QStringLiteral("/account");
    static inline const QString clinicPicker = QStringLiteral("/clinic-picker");
    static inline const QString activeVisit = QStringLiteral("/active-visit/:queueEntryId");
    static inline const QString patientVisits = QStringLiteral("/patient-visits/:patientId");
    static inline const QString reportTemplates = QStringLiteral("/report-templates");
    static inline const QString contacts = QStringLiteral("/contacts");
    static inline const QString diagnostics = QStringLiteral("/diagnostics");
    static inline const QString clinicalSettings = QStringLiteral("/clinical-settings");
    static inline const QString clinicRoles = QStringLiteral("/clinic-roles");
    static inline const QString clinicMembers = QStringLiteral("/clinic-members");
    // One conversation as a page; the conversation is the passed object.
    static inline const QString conversationThread = QStringLiteral("/conversation-thread");
    static inline const QString home = QStringLiteral("/");

    // The id is written in plain decimal, so 42 gives "/active-visit/42". Nothing checks its
    // range: zero or a negative id is formatted like the rest.
    static QString activeVisitPath(qint64 queueEntryId)
    {
        return QStringLiteral("/active-visit/") + QString::number(queueEntryId);
    }
    static QString patientVisitsPath(qint64 patientId)
    {
        return QStringLiteral("/patient-visits/") + QString::number(patientId);
    }
};

} // namespace orv
