/*
 * Picks the one localized sentence a user sees for a failure. The code is looked up in a static
 * table of pointers to AppLocalizations getters; if it is not there, a small switch picks a getter
 * by kind. Either way the outcome is a member pointer, called on the given catalogue only at the
 * very end, so the table holds no text and serves every language. For example, kind Server with
 * code "NOT_FOUND" gives failureNotFound, while kind Network with code "network_error" has no row
 * and gives failureKindNetwork.
 */
#include "core/error/failure_resolver.h"

#include "core/l10n/app_localizations.h"

#include <QHash>

namespace orv {

namespace {

using Message = QString (AppLocalizations::*)() const;

// Every service error code the client knows, matched exactly (case matters).
const QHash<QStringView, Message>& codeMessages()
{
    // Built once, on the first call, which C++ makes thread-safe for a local static. The keys are
    // views of string literals, which live as long as the program; a view of a temporary QString
    // would dangle here. Each row needs a getter with the exact signature of Message. If a code
    // were listed twice, the later row would replace the earlier one. Codes without a row, such as
    // "NO_TOKEN", "WS_FORBIDDEN" or "FORBIDDEN", are answered by kindMessage().
    static const QHash<QStringView, Message> table{
        {u"INVALID_TOKEN", &AppLocalizations::failureInvalidToken},
        {u"USER_INACTIVE", &AppLocalizations::failureUserInactive},
        {u"RATE_LIMITED", &AppLocalizations::failureRateLimited},
        {u"INVALID_OTP", &AppLocalizations::failureInvalidOtp},
        {u"INVALID_REQUEST", &AppLocalizations::failureInvalidRequest},
        {u"CLINIC_ACCESS_DENIED", &AppLocalizations::failureClinicAccessDenied},
        {u"DOCTOR_REQUIRED", &AppLocalizations::failureDoctorRequired},
        {u"PERMISSION_DENIED", &AppLocalizations::failurePermissionDenied},
        {u"PHYSICIAN_REQUIRED", &AppLocalizations::failurePhysicianRequired},
        {u"NOT_FOUND", &AppLocalizations::failureNotFound},
        {u"USER_NOT_FOUND", &AppLocalizations::failureUserNotFound},
        {u"PATIENT_NOT_FOUND", &AppLocalizations::failurePatientNotFound},
        {u"QUEUE_ENTRY_NOT_FOUND", &AppLocalizations::failureQueueEntryNotFound},
        {u"QUEUE_INVALID_TRANSITION", &AppLocalizations::failureQueueInvalidTransition},
        {u"PATIENT_ALREADY_IN_QUEUE", &AppLocalizations::failurePatientAlreadyInQueue},
        {u"VALIDATION_ERROR", &AppLocalizations::failureValidationError},
        {u"NO_CLINIC_SELECTED", &AppLocalizations::failureNoClinicSelected},
        {u"CONTACT_DUPLICATE", &AppLocalizations::failureContactDuplicate},
        {u"CONTACT_AMBIGUOUS", &AppLocalizations::failureContactAmbiguous},
        {u"CONTACT_NOT_FOUND", &AppLocalizations::failureContactNotFound},
        {u"RESERVATION_NOT_FOUND", &AppLocalizations::failureReservationNotFound},
        {u"RESERVATION_ALREADY_CANCELLED", &AppLocalizations::failureReservationAlreadyCancelled},
        {u"RESERVATION_ALREADY_CHECKED_IN", &AppLocalizations::failureReservationAlreadyCheckedIn},
        {u"RESERVATION_INVALID_STATE", &AppLocalizations::failureReservationInvalidState},
        {u"VITAL_DELETE_FORBIDDEN", &AppLocalizations::failureVitalDeleteForbidden},
        {u"VITAL_NOT_FOUND", &AppLocalizations::failureVitalNotFound},
        {u"MEDICAL_REPORT_GENERATION_FAILED", &AppLocalizations::failureMedicalReportGenerationFailed},
        {u"VISIT_NOT_FOUND", &AppLocalizations::failureVisitNotFound},
        {u"NOTE_NOT_FOUND", &AppLocalizations::failureNoteNotFound},
        {u"ATTACHMENT_NOT_FOUND", &AppLocalizations::failureAttachmentNotFound},
        {u"VISIT_HAS_RESOURCES", &AppLocalizations::failureVisitHasResources},
        {u"VISIT_DOCTOR_REQUIRED", &AppLocalizations::failureVisitDoctorRequired},
        {u"NOTE_EDIT_FORBIDDEN", &AppLocalizations::failureNoteEditForbidden},
        {u"REFERRAL_NOT_FOUND", &AppLocalizations::failureReferralNotFound},
        {u"REFERRAL_ACCESS_DENIED", &AppLocalizations::failureReferralAccessDenied},
        {u"REFERRAL_ALREADY_REVOKED", &AppLocalizations::failureReferralAlreadyRevoked},
        {u"REFERRAL_INVALID_OTP", &AppLocalizations::failureReferralInvalidOtp},
        {u"REFERRAL_OTP_EXPIRED", &AppLocalizations::failureReferralOtpExpired},
        {u"REFERRAL_SESSION_INVALID", &AppLocalizations::failureReferralSessionInvalid},
        {u"NOTIFICATION_FAILED", &AppLocalizations::failureNotificationFailed},
        {u"ROOM_NOT_FOUND", &AppLocalizations::failureRoomNotFound},
        {u"APPOINTMENT_NOT_FOUND", &AppLocalizations::failureAppointmentNotFound},
        {u"APPOINTMENT_INVALID_TRANSITION", &AppLocalizations::failureAppointmentInvalidTransition},
        {u"AVAILABILITY_NOT_FOUND", &AppLocalizations::failureAvailabilityNotFound},
        {u"PRESCRIPTION_NOT_FOUND", &AppLocalizations::failurePrescriptionNotFound},
        {u"PRESCRIPTION_ALREADY_SIGNED", &AppLocalizations::failurePrescriptionAlreadySigned},
        {u"PRESCRIPTION_NOT_SIGNED", &AppLocalizations::failurePrescriptionNotSigned},
        {u"PRESCRIPTION_ALREADY_REVOKED", &AppLocalizations::failurePrescriptionAlreadyRevoked},
        {u"PRESCRIPTION_DOCTOR_REQUIRED", &AppLocalizations::failurePrescriptionDoctorRequired},
        {u"PRESCRIPTION_TOKEN_INVALID", &AppLocalizations::failurePrescriptionTokenInvalid},
        {u"PRESCRIPTION_TOKEN_EXPIRED", &AppLocalizations::failurePrescriptionTokenExpired},
        {u"PRESCRIPTION_SEND_RATE_LIMITED", &AppLocalizations::failurePrescriptionSendRateLimited},
        {u"DRUG_NOT_FOUND", &AppLocalizations::failureDrugNotFound},
        {u"PACS_AUTH_INVALID", &AppLocalizations::failurePacsAuthInvalid},
        {u"PACS_BOX_NOT_FOUND", &AppLocalizations::failurePacsBoxNotFound},
        {u"PACS_BOX_NOT_ASSIGNED", &AppLocalizations::failurePacsBoxNotAssigned},
        {u"PACS_BOX_ALREADY_ASSIGNED", &AppLocalizations::failurePacsBoxAlreadyAssigned},
        {u"PACS_STUDY_NOT_FOUND", &AppLocalizations::failurePacsStudyNotFound},
        {u"PACS_INSTANCE_NOT_FOUND", &AppLocalizations::failurePacsInstanceNotFound},
        {u"LAB_NOT_FOUND", &AppLocalizations::failureLabNotFound},
        {u"LAB_TEST_NOT_FOUND", &AppLocalizations::failureLabTestNotFound},
        {u"LAB_REFERRAL_NOT_FOUND", &AppLocalizations::failureLabReferralNotFound},
        {u"LAB_REFERRAL_ALREADY_REVOKED", &AppLocalizations::failureLabReferralAlreadyRevoked},
        {u"LAB_REFERRAL_DOCTOR_REQUIRED", &AppLocalizations::failureLabReferralDoctorRequired},
        {u"LAB_REFERRAL_TOKEN_INVALID", &AppLocalizations::failureLabReferralTokenInvalid},
        {u"LAB_REFERRAL_TOKEN_EXPIRED", &AppLocalizations::failureLabReferralTokenExpired},
        {u"CONVERSATION_NOT_FOUND", &AppLocalizations::failureConversationNotFound},
        {u"MESSAGING_WINDOW_CLOSED", &AppLocalizations::failureMessagingWindowClosed},
        {u"LETTER_GENERATION_FAILED", &AppLocalizations::failureLetterGenerationFailed},
        {u"MEDICAL_REPORT_NOT_FOUND", &AppLocalizations::failureMedicalReportNotFound},
        {u"MEDICAL_REPORT_DOCTOR_REQUIRED", &AppLocalizations::failureMedicalReportDoctorRequired},
        {u"MEDICAL_REPORT_ALREADY_SIGNED", &AppLocalizations::failureMedicalReportAlreadySigned},
        {u"MEDICAL_REPORT_TEMPLATE_NOT_FOUND", &AppLocalizations::failureMedicalReportTemplateNotFound},
        {u"COMPONENT_NOT_FOUND", &AppLocalizations::failureComponentNotFound},
        {u"STAGE_ACCESS_DENIED", &AppLocalizations::failureStageAccessDenied},
        {u"COLLECTION_ACCESS_DENIED", &AppLocalizations::failureCollectionAccessDenied},
        {u"PATIENT_ATTACHMENT_NOT_FOUND", &AppLocalizations::failurePatientAttachmentNotFound},
        {u"REFERRAL_ATTACHMENT_NOT_FOUND", &AppLocalizations::failureReferralAttachmentNotFound},
        {u"MEDICAL_ASSISTANT_REQUIRED", &AppLocalizations::failureMedicalAssistantRequired},
        {u"CLINIC_SETTING_INVALID", &AppLocalizations::failureClinicSettingInvalid},
        {u"CLINIC_SETTING_INERT", &AppLocalizations::failureClinicSettingInert},
        {u"ROLE_IN_USE", &AppLocalizations::failureRoleInUse},
        {u"CLINIC_LAST_MANAGER", &AppLocalizations::failureClinicLastManager},
        {u"ROLE_NOT_FOUND", &AppLocalizations::failureRoleNotFound},
        {u"MEMBER_NOT_FOUND", &AppLocalizations::failureMemberNotFound},
        {u"MEMBER_ALREADY_EXISTS", &AppLocalizations::failureMemberAlreadyExists},
    };
    // The table lives until the program ends and is never changed, so the reference and iterators
    // into it stay valid for the caller.
    return table;
}

// The fallback for a code without a row. It works from the kind alone, so the sentence is broader:
// a 403 whose body names no code arrives as Forbidden with "FORBIDDEN" and ends at
// failureKindForbidden.
Message kindMessage(FailureKind kind)
{
    switch (kind) {
    case FailureKind::Network: return &AppLocalizations::failureKindNetwork;
    case FailureKind::Forbidden: return &AppLocalizations::failureKindForbidden;
    case FailureKind::Unauthorized: return &AppLocalizations::failureKindUnauthorized;
    case FailureKind::InvalidResponse: return &AppLocalizations::failureKindInvalidResponse;
    case FailureKind::Cache: return &AppLocalizations::failureKindCache;
    // These kinds have no sentence of their own and share the general one. They are listed instead
    // of left to a default label, so that a compiler warning about unhandled enumerators points
    // here when a kind is added. A plain 500 comes as Server with "unexpected", finds no row and
    // ends here.
    case FailureKind::Server:
    case FailureKind::Validation:
    case FailureKind::Unexpected:
    case FailureKind::LogoutPartial: break;
    }
    // Also covers a value outside the enumerators, so the caller always gets a pointer it can
    // call; calling through a null member pointer is undefined.
    return &AppLocalizations::failureKindOther;
}

} // namespace

// The kind does not have to fit the code. Unexpected and Cache failures that both carry
// "NO_CLINIC_SELECTED" read the same to the user, because the kind is not looked at once a row
// matches.
QString FailureResolver::toMessage(const Failure& failure, const AppLocalizations& l10n)
{
    const auto& table = codeMessages();
    // The view avoids copying the code and is needed only for this one lookup, during which the
    // failure outlives it. Hash and comparison go by content, so the code need not be the same
    // string object as the key. An empty code matches no row.
    const auto it = table.constFind(QStringView(failure.code));
    // The end iterator must not be dereferenced, hence the comparison before value().
    const Message message = it != table.constEnd() ? it.value() : kindMessage(failure.kind);
    // The parentheses around the member access are required: a call binds tighter than the .*
    // operator.
    return (l10n.*message)();
}

} // namespace orv
