/*
 * Judges severity by lower-case fragments of the effect type, so "Contraindicated" matches
 * "contra"; an empty type is not severe.
 */
#include "features/medicine/domain/entities/medicine.h"

namespace orv {

bool DrugInteraction::isSevere() const
{
    const QString type = effectType.toLower();
    for (const char* word : {"contra", "major", "severe", "serious"}) {
        if (type.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

} // namespace orv
