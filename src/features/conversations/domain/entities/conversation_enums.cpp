/*
 * Turns the API's optional strings into the domain enums. Each function tests the texts it knows
 * in turn through one shared exact match, and whatever is left, including an absent value, takes a
 * fixed fallback: Outbound, Freeform, Pending, OneWay or None. No input is reported as an error.
 */
#include "features/conversations/domain/entities/conversation_enums.h"

namespace orv {

namespace {
// The presence test runs first, so an empty optional is never dereferenced and simply matches no
// text.
bool is(const std::optional<QString>& text, QLatin1String wire) { return text && *text == wire; }
} // namespace

MessageDirection messageDirectionFromApi(const std::optional<QString>& text)
{
    return is(text, QLatin1String("inbound")) ? MessageDirection::Inbound : MessageDirection::Outbound;
}

MessageType messageTypeFromApi(const std::optional<QString>& text)
{
    return is(text, QLatin1String("template")) ? MessageType::Template : MessageType::Freeform;
}

MessageStatus messageStatusFromApi(const std::optional<QString>& text)
{
    if (is(text, QLatin1String("sent")))
        return MessageStatus::Sent;
    if (is(text, QLatin1String("delivered")))
        return MessageStatus::Delivered;
    if (is(text, QLatin1String("read")))
        return MessageStatus::Read;
    if (is(text, QLatin1String("failed")))
        return MessageStatus::Failed;
    return MessageStatus::Pending;
}

ChatState chatStateFromApi(const std::optional<QString>& text)
{
    if (is(text, QLatin1String("freeform")))
        return ChatState::Freeform;
    if (is(text, QLatin1String("template_only")))
        return ChatState::TemplateOnly;
    // The fallback is the state that is neither Freeform nor TemplateOnly, so an unknown text
    // never claims that replying is possible.
    return ChatState::OneWay;
}

TwoWayChannel twoWayChannelFromApi(const std::optional<QString>& text)
{
    if (is(text, QLatin1String("clinic_number")))
        return TwoWayChannel::ClinicNumber;
    if (is(text, QLatin1String("orvessa_number")))
        return TwoWayChannel::OrvessaNumber;
    return TwoWayChannel::None;
}

} // namespace orv
