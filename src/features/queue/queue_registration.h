#pragma once

namespace orv {

class ServiceLocator;

// The live queue store, once per process, its REST and channel sources, a
// use case per lookup and the Queue page's state holder.
void registerQueueServices(ServiceLocator& locator);

} // namespace orv
