/*
 * Declares the builders of the request addresses, in two groups. The larger group returns relative
 * paths, which must be joined to the API base address before use. The last group returns complete
 * addresses and takes its hosts from an ApiHosts. Identifiers run from the outermost owner to the
 * innermost, clinic first, then patient, then visit, then the item within the visit. They all
 * share the type qint64, so the compiler accepts two swapped arguments and the path then names
 * another record.
 */
#pragma once
#include <QString>

#include <optional>

namespace orv {

// The hosts of the absolute addresses, each with its scheme
// (e.g. "wss://host", "https://host").
struct ApiHosts {
    // Each member holds the scheme as well as the host, so plain and encrypted connections differ
    // only in these values and the builders need no switch for it.
    QString webSocket;
    QString publicLink;
    QString shortLink;

    // Serves as the default argument of the absolute builders below. A caller that needs other
    // hosts fills an ApiHosts itself and passes it.
    static ApiHosts fromBuildSettings();
};

// Paths of the service's REST interface, relative to the API base address.
// Every identifier and text becomes one percent-encoded path segment and
// every query value is percent-encoded (a space as "+"), so no value can
// change which resource a request reaches. Nothing here reads state.
namespace ApiEndpoints {

// Queue and payments
QString queueList(qint64 clinicId, int page);
QString queueSingleEntry(qint64 clinicId, qint64 entryId);
QString queueCall(qint64 clinicId, qint64 entryId);
QString queueComplete(qint64 clinicId, qint64 entryId);
QString queuePay(qint64 clinicId, qint64 entryId);
QString queueRefund(qint64 clinicId, qint64 entryId);
QString queueReorder(qint64 clinicId);
// The date is plain text, so the type does not enforce a format and the caller must supply the one
// the service expects.
QString paymentSummary(qint64 clinicId, const QString& date);

// Reservations
QString reservationsList(qint64 clinicId, const QString& date, const std::optional<QString>& state = {});
QString reservationsCreate(qint64 clinicId);
QString reservationUpdate(qint64 clinicId, qint64 reservationId);
QString reservationCancel(qint64 clinicId, qint64 reservationId);
QString reservationArrive(qint64 clinicId, qint64 reservationId);
QString reservationPatient(qint64 clinicId, qint64 reservationId);

// Patients
QString patientsList(qint64 clinicId, int page, const std::optional<QString>& orderBy = {},
                     const std::optional<QString>& orderDir = {});
QString patientsSearch(qint64 clinicId, const QString& query);
QString patientsCreate(qint64 clinicId);
QString patientProfile(qint64 clinicId, qint64 patientId);
QString patientBasicInfo(qint64 clinicId, qint64 patientId);
QString patientAttachments(qint64 clinicId, qint64 patientId);
QString patientUploadUrl(qint64 clinicId, qint64 patientId);
// Files of a patient are identified by text, whereas the attachments of a visit or referral below
// have numeric identifiers. The two kinds cannot be exchanged.
QString patientAttachmentByUuid(qint64 clinicId, qint64 patientId, const QString& fileId);
QString patientAttachmentUrl(qint64 clinicId, qint64 patientId, const QString& fileId);
QString patientPrescriptions(qint64 clinicId, qint64 patientId);
QString patientMedicalReports(qint64 clinicId, qint64 patientId);
QString medicalReportsGenerate(qint64 clinicId, qint64 patientId);
// Narrows to one patient and so needs both identifiers; labReferrals below takes the clinic alone.
QString labPatientReferrals(qint64 clinicId, qint64 patientId);

// Visits
QString visitsTable(qint64 clinicId, qint64 patientId);
QString visit(qint64 clinicId, qint64 patientId, qint64 visitId);
QString visitClose(qint64 clinicId, qint64 patientId, qint64 visitId);
QString visitTitle(qint64 clinicId, qint64 patientId, qint64 visitId);
QString visitAttachments(qint64 clinicId, qint64 patientId, qint64 visitId);
// Four identifiers of one type: clinic, patient, visit, attachment. The same order holds for notes
// and prescriptions, with the item last.
QString visitAttachment(qint64 clinicId, qint64 patientId, qint64 visitId, qint64 attachmentId);
QString visitAttachmentUrl(qint64 clinicId, qint64 patientId, qint64 visitId, qint64 attachmentId);
QString visitNotes(qint64 clinicId, qint64 patientId, qint64 visitId);
QString visitNote(qint64 clinicId, qint64 patientId, qint64 visitId, qint64 noteId);
QString visitPrescriptions(qint64 clinicId, qint64 patientId, qint64 visitId);
QString visitPrescription(qint64 clinicId, qint64 patientId, qint64 visitId, qint64 prescriptionId);
QString visitPrescriptionSign(qint64 clinicId, qint64 patientId, qint64 visitId, qint64 prescriptionId);
QString visitPrescriptionRevoke(qint64 clinicId, qint64 patientId, qint64 visitId, qint64 prescriptionId);
QString visitPrescriptionSend(qint64 clinicId, qint64 patientId, qint64 visitId, qint64 prescriptionId);
QString referralLetterDraft(qint64 clinicId, qint64 patientId, qint64 visitId);

// Doctor referrals
QString referrals(qint64 clinicId);
QString referral(qint64 clinicId, qint64 referralId);
QString referralRevoke(qint64 clinicId, qint64 referralId);
QString referralAttachmentUrl(qint64 clinicId, qint64 referralId, qint64 attachmentId);

// Labs and lab referrals
QString labs(qint64 clinicId);
QString labTests(qint64 clinicId, qint64 labId);
// Takes the lab before the test, since the test is attached to that lab.
QString labAttachTest(qint64 clinicId, qint64 labId, qint64 testId);
// Takes no clinic, unlike its neighbours, so its result cannot depend on one through the address.
QString labTestsSearch(const QString& query);
QString labReferrals(qint64 clinicId);
QString labReferral(qint64 clinicId, qint64 labReferralId);
QString labReferralRevoke(qint64 clinicId, qint64 labReferralId);
QString labReferralAttachmentUrl(qint64 clinicId, qint64 labReferralId, qint64 attachmentId);

// Medical reports and templates
QString medicalReport(qint64 clinicId, qint64 reportId);
QString medicalReportSign(qint64 clinicId, qint64 reportId);
QString medicalReportTemplates(qint64 clinicId);
QString medicalReportTemplate(qint64 clinicId, qint64 templateId);
QString medicalReportTemplateFromSample(qint64 clinicId);

// Catalogues, contacts, conversations, notifications
QString chiefComplaints(qint64 clinicId);
QString contactsList(qint64 clinicId);
QString contactDetail(qint64 clinicId, qint64 contactId);
// Page and page size are both int; keep the page first, as in the other paged lists.
QString conversations(qint64 clinicId, int page, int pageSize);
QString conversationMessages(qint64 clinicId, qint64 conversationId, int page);
QString conversationSend(qint64 clinicId, qint64 conversationId);
// The notification's own identifier is enough here; no clinic is part of the call.
QString notificationRead(qint64 notificationId);

// Clinic administration
QString clinicalSettings(qint64 clinicId);
QString clinicalCollectedProperties(qint64 clinicId);
// Keys are free text, so the encoding rule above matters here: a key "a/b" travels as the single
// segment "a%2Fb" and does not add a level to the path.
QString clinicalCollectionRoles(qint64 clinicId, const QString& collectionKey);
QString clinicalStageRoles(qint64 clinicId, const QString& stageKey);
QString clinicRoles(qint64 clinicId);
QString clinicRole(qint64 clinicId, qint64 roleId);
QString clinicMembers(qint64 clinicId);
QString clinicMember(qint64 clinicId, qint64 memberId);
QString clinicMemberRole(qint64 clinicId, qint64 memberId);

// Absolute addresses: public viewers of signed documents and live channels.
QString prescriptionPublicView(const QString& token, const ApiHosts& hosts = ApiHosts::fromBuildSettings());
QString medicalReportPublicView(const QString& token, const ApiHosts& hosts = ApiHosts::fromBuildSettings());
QString referralViewer(const QString& token, const ApiHosts& hosts = ApiHosts::fromBuildSettings());
// Sockets are opened per clinic, so a change of clinic needs a new address and a new connection.
QString queueSocket(qint64 clinicId, const ApiHosts& hosts = ApiHosts::fromBuildSettings());
QString conversationsSocket(qint64 clinicId, const ApiHosts& hosts = ApiHosts::fromBuildSettings());
// The signed-in user's channel: no clinic in it.
QString notificationsSocket(const ApiHosts& hosts = ApiHosts::fromBuildSettings());

} // namespace ApiEndpoints
} // namespace orv
