#pragma once

namespace orv {

class AuthStatusNotifier;
class CachedImageLoader;

// Whenever the session ends (a sign-out, or a refused token refresh), the
// pictures of attachments and of outside doctors' replies fetched in it go
// from memory and disk.
void forgetCachedImagesAtSignOut(AuthStatusNotifier& status, CachedImageLoader& images);

} // namespace orv
