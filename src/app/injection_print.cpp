// Printing: the remembered paper size, one instance for the Settings switch
// and every print path.
#include "app/injection.h"

#include "core/platform/preference_store.h"
#include "core/print/paper_size.h"
#include "core/print/print_service.h"

namespace orv {

void registerPrintServices(ServiceLocator& s)
{
    s.registerLazySingleton<PaperSizeService>([](ServiceLocator& l) {
        return std::make_shared<PaperSizeService>(*l.get<PreferenceStore>());
    });
    s.registerLazySingleton<PrintService>([](ServiceLocator&) { return std::make_shared<DialogPrintService>(); });
}

} // namespace orv
