#pragma once
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orv {

class Clock;

// Signed download links of one record's files, each kept for twelve minutes
// from its arrival on the clock; a failed fetch keeps the older link.
class AttachmentLinkCache {
public:
    static constexpr qint64 kLifetimeUs = 720'000'000;
    using Fetch = std::function<QCoro::Task<std::optional<QString>>(qint64 attachmentId)>;

    AttachmentLinkCache(const Clock& clock, Fetch fetch) : clock_(&clock), fetch_(std::move(fetch)) {}

    // A fresh link, without asking.
    std::optional<QString> cached(qint64 attachmentId) const;
    // A fresh cached link unless forced, else a new one (which is kept).
    static QCoro::Task<std::optional<QString>> resolve(std::shared_ptr<AttachmentLinkCache> links, qint64 attachmentId,
                                                       bool force);

private:
    struct Entry {
        QString url;
        QDateTime fetchedAt;
    };
    const Clock* clock_;
    Fetch fetch_;
    QHash<qint64, Entry> entries_;
};

} // namespace orv
