#pragma once
#include <QString>

#include <optional>

namespace orv {

// Wire texts are compared exactly, case included; anything else, and an
// absent value, falls back to the last member.
enum class MessageDirection { Inbound, Outbound };
enum class MessageType { Freeform, Template };
// In the order of the delivery ticks.
enum class MessageStatus { Pending, Sent, Delivered, Read, Failed };
enum class ChatState { Freeform, TemplateOnly, OneWay };
enum class TwoWayChannel { ClinicNumber, OrvessaNumber, None };

MessageDirection messageDirectionFromApi(const std::optional<QString>& text);
MessageType messageTypeFromApi(const std::optional<QString>& text);
// Unknown texts, "queued" among them, are pending.
MessageStatus messageStatusFromApi(const std::optional<QString>& text);
ChatState chatStateFromApi(const std::optional<QString>& text);
TwoWayChannel twoWayChannelFromApi(const std::optional<QString>& text);

} // namespace orv
