#pragma once
#include "core/json/json_view.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace orv {
class CancelToken;
}

namespace orv::clinical {

// A reply of the service, whatever its status. A header that came several
// times holds its values joined with ",".
struct ClinicalHttpResponse {
    int status = 0;
    std::optional<Json> body;
    QList<std::pair<QString, QString>> headers;

    // The first header of that name, compared ignoring case.
    std::optional<QString> header(QStringView name) const;
};

// A sync reply with a status the protocol does not allow.
class ClinicalSyncException : public std::runtime_error {
public:
    ClinicalSyncException(QString message, int status);
    const QString& message() const { return message_; }
    int status() const { return status_; }
    QString toString() const { return QString::fromUtf8(what()); }

private:
    QString message_;
    int status_;
};

// The engine's HTTP port: replies with error statuses are returned, not
// thrown; only a failure without a reply (no connection, time-out) throws.
// A cancelled upload throws as well and is never sent again under another
// session.
class ClinicalHttp {
public:
    virtual ~ClinicalHttp() = default;
    virtual QCoro::Task<ClinicalHttpResponse> get(QString path, QList<std::pair<QString, QString>> headers = {}) = 0;
    virtual QCoro::Task<ClinicalHttpResponse> post(QString path, Json body,
                                                   std::shared_ptr<CancelToken> cancel = {}) = 0;
};

} // namespace orv::clinical
