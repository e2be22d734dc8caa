/*
 * Looks up reply headers and composes the text of the exception for a disallowed status.
 */
#include "core/clinical/sync/clinical_http.h"

namespace orv::clinical {

std::optional<QString> ClinicalHttpResponse::header(QStringView name) const
{
    for (const auto& [key, value] : headers) {
        if (QStringView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

// The base class is initialised first, so message is still whole when what() is composed from it
// and is moved into message_ only afterwards.
ClinicalSyncException::ClinicalSyncException(QString message, int status)
    : std::runtime_error(
          QString(QStringLiteral("ClinicalSyncException(") + QString::number(status) + QStringLiteral("): ") + message)
              .toStdString()),
      message_(std::move(message)), status_(status)
{
}

} // namespace orv::clinical
