#pragma once
#include "core/error/failure.h"

#include <QString>

namespace orv {

class AppLocalizations;

// The one-line message screens show for a failure, in the catalogue's
// language. A known service code decides before the kind.
class FailureResolver {
public:
    static QString toMessage(const Failure& failure, const AppLocalizations& l10n);
};

} // namespace orv
