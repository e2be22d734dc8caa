/*
 * Copies the texts and the id unchanged and reduces the source to two values; "Personal" with a
 * capital becomes clinic.
 */
#include "features/contacts/data/mappers/contact_mapper.h"

namespace orv {

Contact ContactModelMapper::toEntity(const ContactModel& model)
{
    return Contact{
        .id = model.id,
        .phone = model.phone,
        .name = model.name,
        .specialty = model.specialty,
        .notes = model.notes,
        .source = model.source == u"personal" ? ContactSource::personal : ContactSource::clinic,
    };
}

} // namespace orv
