#pragma once
#include <memory>

namespace orv {

class ClinicPreferencesService;
class PaperSizeService;
class PrintService;

// What a print action takes from outside, handed down from the page factory:
// the remembered paper, the print dialog and the clinic's stored names.
struct SheetPrinting {
    std::shared_ptr<PaperSizeService> paperSizes;
    std::shared_ptr<PrintService> printer;
    std::shared_ptr<const ClinicPreferencesService> preferences;

    bool complete() const { return paperSizes && printer && preferences; }
};

} // namespace orv
