#pragma once
#include <QString>

#include <optional>

namespace orv {

class PreferenceStore;
class RandomSource;

// The anonymous id of this installation: random, shaped like a UUID,
// kept in the preference store until reset.
class AnalyticsIdentity {
public:
    AnalyticsIdentity(PreferenceStore& store, RandomSource& random);

    QString anonymousId();
    // The next event generates a new id.
    void clear();

    static QString generate(RandomSource& random);

private:
    PreferenceStore* store_;
    RandomSource* random_;
    std::optional<QString> cached_;
};

} // namespace orv
