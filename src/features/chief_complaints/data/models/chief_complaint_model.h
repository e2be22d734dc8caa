#pragma once
#include "core/json/json_view.h"
#include "features/chief_complaints/domain/entities/chief_complaint.h"

#include <QList>

namespace orv {

// One element of the complaints answer; missing or null names read as "".
// fromJson throws JsonFormatError for an element of the wrong shape.
struct ChiefComplaintModel {
    QString nameEn;
    QString nameAr;

    static ChiefComplaintModel fromJson(const JsonView& json);
    static QList<ChiefComplaintModel> listFromJson(const JsonView& json);
    ChiefComplaint toEntity() const { return {nameEn, nameAr}; }
};

} // namespace orv
