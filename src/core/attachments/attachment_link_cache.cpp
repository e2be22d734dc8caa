/*
 * Keeps fetched attachment links by id and reuses each until its lifetime has passed.
 */
#include "core/attachments/attachment_link_cache.h"

#include "core/time/clock.h"

namespace orv {

std::optional<QString> AttachmentLinkCache::cached(qint64 attachmentId) const
{
    const auto it = entries_.constFind(attachmentId);
    if (it == entries_.constEnd())
        return std::nullopt;
    const qint64 ageUs = it->fetchedAt.msecsTo(clock_->now()) * 1000;
    // An entry exactly as old as the lifetime already counts as expired.
    if (ageUs >= kLifetimeUs)
        return std::nullopt;
    return it->url;
}

// Static with a shared pointer, so the cache stays alive across the await.
QCoro::Task<std::optional<QString>> AttachmentLinkCache::resolve(std::shared_ptr<AttachmentLinkCache> links,
                                                                 qint64 attachmentId, bool force)
{
    if (!force) {
        if (std::optional<QString> fresh = links->cached(attachmentId))
            co_return fresh;
    }
    auto fetching = links->fetch_(attachmentId);
    const std::optional<QString> link = co_await std::move(fetching);
    // A failed fetch is not stored and leaves an earlier entry in place.
    if (link)
        links->entries_.insert(attachmentId, Entry{*link, links->clock_->now()});
    co_return link;
}

} // namespace orv
