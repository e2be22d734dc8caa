#pragma once
#include <QString>

namespace orv {

// The application's version text: the version, then "+" and the build
// number when there is one. Read once per process.
class AppVersion {
public:
    static QString load();
    static QString format(const QString& version, const QString& buildNumber);
};

} // namespace orv
