/*
 * Parses the complaints array into models in the same order; one element of the wrong shape fails
 * the whole list.
 */
#include "features/chief_complaints/data/models/chief_complaint_model.h"

namespace orv {

ChiefComplaintModel ChiefComplaintModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    // An element without either name is kept, as two empty strings.
    return {o["name_en"].optString().value_or(QString()), o["name_ar"].optString().value_or(QString())};
}

QList<ChiefComplaintModel> ChiefComplaintModel::listFromJson(const JsonView& json)
{
    QList<ChiefComplaintModel> out;
    for (const JsonView& element : json.array())
        out.append(fromJson(element));
    return out;
}

} // namespace orv
