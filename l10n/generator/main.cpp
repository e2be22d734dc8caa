// orv_l10n_gen --out <dir> <catalogue.json>...
// Reads every catalogue, checks it and writes AppLocalizations with its
// English and Arabic implementations. Any problem fails the build.
#include "catalogue.h"
#include "emit.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::string outDir;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc)
            outDir = argv[++i];
        else
            files.push_back(arg);
    }
    if (outDir.empty() || files.empty()) {
        std::cerr << "usage: orv_l10n_gen --out <dir> <catalogue.json>...\n";
        return 2;
    }

    std::vector<std::string> errors;
    const auto catalogue = l10n::readCatalogue(files, errors);
    if (!errors.empty()) {
        for (const auto& e : errors)
            std::cerr << "l10n: " << e << "\n";
        std::cerr << "l10n: " << errors.size() << " problem(s) in the message catalogues\n";
        return 1;
    }
    std::string error;
    if (!l10n::writeSources(catalogue, outDir, error)) {
        std::cerr << "l10n: " << error << "\n";
        return 1;
    }
    return 0;
}
