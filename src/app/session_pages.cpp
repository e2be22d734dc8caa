/*
 * Passes the locator to the auth and account features, which provide the session's pages; only
 * auth takes the locale, which may be null.
 */
#include "app/session_pages.h"

#include "features/account/account_registration.h"
#include "features/auth/auth_registration.h"

namespace orv {

void provideSessionPages(ServiceLocator& s, LocaleCubit* locale)
{
    provideAuthPages(s, locale);
    provideAccountPages(s);
}

} // namespace orv
