#pragma once
#include "features/lab_referrals/data/models/lab_referral_model.h"
#include "features/lab_referrals/domain/entities/lab_referral.h"

#include "core/json/json_view.h"

namespace orv {

struct LabReferralLineItemModelMapper {
    static LabReferralLineItem toEntity(const LabReferralLineItemModel& model);
};

struct LabNoteModelMapper {
    static LabNote toEntity(const LabNoteModel& model);
};

struct LabAttachmentModelMapper {
    static LabAttachment toEntity(const LabAttachmentModel& model);
};

struct LabReferralModelMapper {
    static LabReferral toEntity(const LabReferralModel& model);
};

struct LabReferralLineItemRequest {
    // A catalogue line goes by its test id alone; a line by name goes by its
    // override, else its name. Notes only when something is left after trimming.
    static Json toRequestJson(const LabReferralLineItem& line);
};

} // namespace orv
