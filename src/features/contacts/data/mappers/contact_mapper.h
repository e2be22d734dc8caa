#pragma once
#include "features/contacts/data/models/contact_model.h"
#include "features/contacts/domain/entities/contact.h"

namespace orv::ContactModelMapper {

// "personal" exactly is a personal contact; any other source is the clinic's.
Contact toEntity(const ContactModel& model);

} // namespace orv::ContactModelMapper
