#pragma once
#include "features/patients/domain/wire/patient_models.h"
#include "features/patients/domain/wire/referral_models.h"
#include "features/patients/domain/entities/patient.h"
#include "features/patients/domain/entities/referral.h"

namespace orv {

// Models to entities; a required time that is not one throws
// JsonFormatError, as a malformed answer does.
namespace PatientModelMapper {
Patient toEntity(const PatientModel& model);
PatientProfile toProfileEntity(const PatientModel& model);
} // namespace PatientModelMapper
namespace PatientFullProfileModelMapper {
PatientFullProfile toEntity(const PatientFullProfileModel& model);
}
namespace VisitModelMapper {
Visit toEntity(const VisitModel& model);
}
namespace VisitNoteModelMapper {
VisitNote toEntity(const VisitNoteModel& model);
}
namespace VisitAttachmentModelMapper {
VisitAttachment toEntity(const VisitAttachmentModel& model);
}
namespace PatientAttachmentModelMapper {
PatientAttachment toEntity(const PatientAttachmentModel& model);
}
namespace ReferralModelMapper {
Referral toEntity(const ReferralModel& model);
}
namespace ReferralNoteModelMapper {
ReferralNote toEntity(const ReferralNoteModel& model);
}
namespace ReferralAttachmentModelMapper {
ReferralAttachment toEntity(const ReferralAttachmentModel& model);
}

} // namespace orv
