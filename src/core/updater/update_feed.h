#pragma once
#include "core/json/json_view.h"
#include "core/updater/update_backend.h"

#include <QByteArray>
#include <QUrl>
#include <QVersionNumber>

namespace orv {

// The one release the feed "/win/update" offers:
// {"version": "1.4.0", "url": "https://…", "size": 123, "sha256": "<64 hex digits>"}.
struct UpdateFeedEntry {
    QVersionNumber version;
    QUrl url;
    qint64 size = 0;
    QByteArray sha256; // raw 32 bytes
};

// The feed's address under the release host.
QUrl updateFeedUrl(const QString& releaseHost);

// A strict reader: a malformed feed is an error, never a guess.
UpdateResult<UpdateFeedEntry> parseUpdateFeed(const QByteArray& body);

// The package as downloaded must be exactly the one the feed describes.
UpdateResult<void> verifyPackage(const UpdateFeedEntry& entry, const QByteArray& package);

} // namespace orv
