/*
 * Supplies a random id from memory, then from the preference store, and generates and stores one
 * when both lack it; clear drops both copies.
 */
#include "core/analytics/analytics_identity.h"

#include "core/platform/preference_store.h"
#include "core/time/random_source.h"

namespace orv {

namespace {
const QString kKey = QStringLiteral("analytics_anonymous_id");
}

AnalyticsIdentity::AnalyticsIdentity(PreferenceStore& store, RandomSource& random) : store_(&store), random_(&random) {}

QString AnalyticsIdentity::generate(RandomSource& random)
{
    // Sixteen bytes give 32 hex digits, cut 8-4-4-4-12; no UUID version bits are set.
    const QString hex = QString::fromLatin1(random.bytes(16).toHex());
    return hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) + u'-' + hex.mid(20, 12);
}

QString AnalyticsIdentity::anonymousId()
{
    if (cached_)
        return *cached_;
    QString id = store_->getString(kKey).value_or(QString());
    if (id.isEmpty()) {
        id = generate(*random_);
        // Unstored, the id still serves this run.
        (void)store_->setString(kKey, id);
    }
    cached_ = id;
    return id;
}

void AnalyticsIdentity::clear()
{
    // Both copies must go, or the old id would return.
    cached_.reset();
    (void)store_->remove(kKey);
}

} // namespace orv
