# Settings of the build. None has a built-in value: a build that leaves one
# empty gets an empty string, and the code that needs it reports that clearly.
set(ORV_API_BASE_URL "" CACHE STRING "Service REST base address (path ends in /api)")
set(ORV_WS_HOST "" CACHE STRING "WebSocket host of the service, e.g. wss://host")
set(ORV_PUBLIC_LINK_HOST "" CACHE STRING "Host of public document links (/rx/, /mr/)")
set(ORV_SHORT_LINK_HOST "" CACHE STRING "Host of referral short links (/r/)")
set(ORV_UPDATE_FEED_URL "" CACHE STRING "Release host of the update feed")
set(ORV_ANALYTICS_HOST "" CACHE STRING "Product analytics host")
set(ORV_ANALYTICS_KEY "" CACHE STRING "Product analytics project key")
set(ORV_ANALYTICS_ENABLED "ON" CACHE STRING "Product analytics switch (ON/OFF)")
set(ORV_CLICK_TO_CHAT_URL "" CACHE STRING "Messaging service click-to-chat address")
set(ORV_SUPPORT_PHONE "" CACHE STRING "Support telephone number")
set(ORV_PRODUCT_WEB_ADDRESS "" CACHE STRING "Product web address printed in the credit line of sheets")
set(ORV_BUILD_NUMBER "" CACHE STRING "Build number appended to the version")
# Not a setting of the shipped build: lets scripts/e2e open a route by name.
option(ORV_LOCAL_ROUTE_SWITCH "Open the route named in ORVESSA_OPEN_ROUTE once the shell shows (local builds)" OFF)
