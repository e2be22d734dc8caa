#pragma once
// Writes AppLocalizations and its English and Arabic implementations.
#include "catalogue.h"

#include <string>

namespace l10n {

// Writes the five files into outDir, each only when its content changed, so
// an edit of a text does not rebuild every user of the abstract header.
// Returns false (with a line in error) when a file cannot be written.
bool writeSources(const Catalogue& catalogue, const std::string& outDir, std::string& error);

} // namespace l10n
