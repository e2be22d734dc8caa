#pragma once
class QWidget;

namespace orv {

class ServiceLocator;

// Provides the Queue tab ("QueueWindowsPageV2") to the page registry.
void provideQueuePages(ServiceLocator& s);
// A theme change for the Queue tab: restyled in place, its holder stays.
void setQueuePageDark(QWidget* page, bool dark);

} // namespace orv
