/*
 * Names personal as "personal" and any other value "clinic", the same fallback the mapper uses in
 * reverse.
 */
#include "features/contacts/domain/entities/contact.h"

namespace orv {

QString contactSourceName(ContactSource source)
{
    return source == ContactSource::personal ? QStringLiteral("personal") : QStringLiteral("clinic");
}

} // namespace orv
