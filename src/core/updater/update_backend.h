#pragma once
#include <QCoroTask>
#include <QString>

#include <expected>

namespace orv {

// Why a check or an install did not work. `type` names the kind of error
// for analytics; `message` is what the log shows.
struct UpdateError {
    QString type;
    QString message;
};

template <typename T>
using UpdateResult = std::expected<T, UpdateError>;

// The two operations of the self-updater, both against the release feed.
class UpdateBackend {
public:
    virtual ~UpdateBackend() = default;
    // Whether the feed offers a version newer than this one.
    virtual QCoro::Task<UpdateResult<bool>> hasUpdate() = 0;
    // Downloads and applies the newer version, then restarts the application.
    virtual QCoro::Task<UpdateResult<void>> applyAndRestart() = 0;
};

// The texts by which a backend says that this copy was not installed
// through the updater and so cannot update itself.
namespace update_errors {
inline QString notInstalledText() { return QStringLiteral("This copy is not properly installed for self-update"); }
inline QString noManifestText() { return QStringLiteral("Could not auto-locate app manifest"); }
bool meansUnsupported(const QString& message);
} // namespace update_errors

} // namespace orv
