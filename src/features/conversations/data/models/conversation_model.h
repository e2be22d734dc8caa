#pragma once
#include "core/json/json_view.h"
#include "core/util/wire_time.h"

#include <QList>
#include <QString>

#include <optional>

namespace orv {

class Clock;

// The service's message and conversation objects with the enumerated fields
// still as wire texts. fromJson throws JsonFormatError on a missing required
// key or a value of the wrong type; a time that is not a readable text is
// absent, and a required one is then the reading time.
struct ConversationMessageModel {
    qint64 id = 0;
    qint64 conversationId = 0;
    QString direction;
    std::optional<QString> body;
    std::optional<QString> channel;
    QString messageType;
    std::optional<QString> templateName;
    QString status;
    std::optional<qint64> sentById;
    WireInstant createdAt{};

    static ConversationMessageModel fromJson(const JsonView& json, const Clock& clock);
};

struct ConversationModel {
    qint64 id = 0;
    QString patientPhone;
    std::optional<qint64> patientId;
    std::optional<QString> patientName;
    std::optional<WireInstant> lastInboundAt;
    QString twoWayChannel;
    QString chatState;
    WireInstant createdAt{};
    std::optional<ConversationMessageModel> lastMessage;

    static ConversationModel fromJson(const JsonView& json, const Clock& clock);
};

// A time key: none unless a non-empty text that reads as ISO 8601.
std::optional<WireInstant> readWireTime(const JsonView& json);

// A page answer: "results" (entries that are not objects skipped but
// counted), "total", "page", "page_size".
template <typename T>
struct PageModel {
    qint64 total = 0;
    qint64 page = 1;
    qint64 pageSize = 0;
    QList<T> results;
};

template <typename T, typename Read>
PageModel<T> readPage(const JsonView& json, Read read)
{
    const JsonView root = json.object();
    const auto entries = root["results"].optArray().value_or(std::vector<JsonView>{});
    PageModel<T> page;
    for (const auto& entry : entries)
        if (entry.raw().is_object())
            page.results.append(read(entry));
    const auto count = qint64(entries.size());
    page.total = root["total"].optInt64().value_or(count);
    page.page = root["page"].optInt64().value_or(1);
    page.pageSize = root["page_size"].optInt64().value_or(count);
    return page;
}

} // namespace orv
