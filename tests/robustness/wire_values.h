#pragma once
// What a wire reader makes of an answer, not only that it survives one: a
// valid body gives the expected entity, an optional key dropped or null
// changes that field only, to its default, and a required key missing or of
// another type (and an optional one of another type, where the reader says
// so) ends in the reader's own failure. A reader's cases are data:
// its fixture, a function writing the entity it reads as JSON, the golden
// entity and its optional and required keys.
#include "robustness/wire_fixtures.h"

#include "clinical_data/errors.h"
#include "core/booking/queue_entry_model.h"
#include "core/json/json_view.h"
#include "core/json/service_time.h"
#include "features/conversations/data/models/conversation_socket_event.h"
#include "features/notifications/data/models/notification_model.h"
#include "features/queue/data/models/queue_socket_event.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orv::test::wire {

// A reader that answers with a failure value rather than an exception.
struct RefusedByValue : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline Json wireText(const QString& text) { return toStd(text); }
inline Json wireTime(const QDateTime& time)
{
    return time.isValid() ? wireText(time.toUTC().toString(Qt::ISODateWithMs)) : Json(nullptr);
}
inline Json wireTime(WireInstant instant)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch());
    return wireTime(QDateTime::fromMSecsSinceEpoch(ms.count(), Qt::UTC));
}
template <typename T>
Json wireOpt(const std::optional<T>& value)
{
    if (!value)
        return nullptr;
    if constexpr (std::is_same_v<T, QString>)
        return wireText(*value);
    else if constexpr (std::is_same_v<T, QDateTime> || std::is_same_v<T, WireInstant>)
        return wireTime(*value);
    else
        return *value;
}
inline Json wireOptTime(const std::optional<QDateTime>& time) { return time ? wireTime(*time) : Json(nullptr); }
template <typename List, typename Write>
Json wireList(const List& list, Write write)
{
    Json out = Json::array();
    for (const auto& item : list)
        out.push_back(write(item));
    return out;
}
inline Json wireTexts(const QStringList& texts)
{
    return wireList(texts, [](const QString& t) { return wireText(t); });
}

// An optional key of the body and the field of the entity that carries it.
struct OptionalKey {
    const char* key;
    const char* field;
    Json fallback;
};

struct ValueCase {
    const char* name;
    const char* fixture;
    std::function<Json(const Json&)> read;
    Json golden;
    std::vector<OptionalKey> optional;
    std::vector<const char*> required;
    // Optional keys whose value of another type is still refused.
    std::vector<const char*> typed;
};

// `base` with some of its keys changed.
inline Json goldenWith(std::initializer_list<std::pair<const char*, Json>> changes, Json base)
{
    for (const auto& [key, value] : changes)
        base[Json::json_pointer(key)] = value;
    return base;
}

// A value of another JSON type than `original`.
inline Json otherType(const Json& original) { return original.is_string() ? Json(7) : Json("text"); }

inline std::string attempt(const ValueCase& c, const Json& body, Json* out)
{
    try {
        *out = c.read(body);
        return {};
    } catch (const JsonFormatError&) {
        return "JsonFormatError"; // a DateTimeFormatError too
    } catch (const QueueEventFormatError&) {
        return "QueueEventFormatError";
    } catch (const ConversationEventFormatError&) {
        return "ConversationEventFormatError";
    } catch (const NotificationEventFormatError&) {
        return "NotificationEventFormatError";
    } catch (const clinical::ClinicalFormatError&) {
        return "ClinicalFormatError";
    } catch (const RefusedByValue&) {
        return "refused";
    } catch (const std::exception& e) {
        return std::string("escaped: ") + e.what();
    }
}

inline void expectGoldenEntities(const std::vector<ValueCase>& cases)
{
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        Json got;
        const std::string failure = attempt(c, Json::parse(c.fixture), &got);
        ASSERT_EQ(failure, "");
        EXPECT_EQ(got, c.golden) << got.dump(1);
    }
}

inline void expectOptionalDefaults(const std::vector<ValueCase>& cases)
{
    for (const ValueCase& c : cases) {
        for (const OptionalKey& o : c.optional) {
            SCOPED_TRACE(std::string(c.name) + " " + o.key);
            const Json::json_pointer key(o.key);
            Json expected = c.golden;
            expected[Json::json_pointer(o.field)] = o.fallback;
            Json dropped = Json::parse(c.fixture);
            dropped[key.parent_pointer()].erase(key.back());
            Json nulled = Json::parse(c.fixture);
            nulled[key] = nullptr;
            for (const auto& [how, body] : {std::pair{"dropped", dropped}, std::pair{"null", nulled}}) {
                Json got;
                const std::string failure = attempt(c, body, &got);
                EXPECT_EQ(failure, "") << how;
                EXPECT_EQ(got, expected) << how << ": " << got.dump(1);
            }
        }
    }
}

inline void expectRequiredFailures(const std::vector<ValueCase>& cases)
{
    for (const ValueCase& c : cases) {
        const auto failing = [&](const char* pointer, bool alsoMissing) {
            SCOPED_TRACE(std::string(c.name) + " " + pointer);
            const Json::json_pointer key(pointer);
            std::vector<std::pair<const char*, Json>> bodies;
            if (alsoMissing) {
                Json dropped = Json::parse(c.fixture);
                if (dropped[key.parent_pointer()].is_array())
                    dropped[key.parent_pointer()][std::stoul(key.back())] = 7;
                else
                    dropped[key.parent_pointer()].erase(key.back());
                bodies.emplace_back("missing", std::move(dropped));
            }
            Json mistyped = Json::parse(c.fixture);
            // A null says nothing of the type the reader expects.
            EXPECT_FALSE(mistyped[key].is_null()) << "the fixture's key is null";
            mistyped[key] = otherType(mistyped[key]);
            bodies.emplace_back("of another type", std::move(mistyped));
            for (const auto& [how, body] : bodies) {
                Json got;
                const std::string failure = attempt(c, body, &got);
                EXPECT_TRUE(failure != "" && !failure.starts_with("escaped"))
                    << how << ": " << (failure.empty() ? "read as " + got.dump() : failure);
            }
        };
        for (const char* pointer : c.required)
            failing(pointer, true);
        for (const char* pointer : c.typed)
            failing(pointer, false);
    }
}

} // namespace orv::test::wire

// The three checks over one area's readers.
#define ORV_WIRE_VALUE_TESTS(Suite, cases)                                                                             \
    TEST(Suite, AValidBodyGivesItsEntity) { ::orv::test::wire::expectGoldenEntities(cases()); }                     \
    TEST(Suite, AnOptionalKeyDroppedOrNullChangesOnlyItsFieldToItsDefault)                                           \
    {                                                                                                                  \
        ::orv::test::wire::expectOptionalDefaults(cases());                                                           \
    }                                                                                                                  \
    TEST(Suite, ARequiredKeyMissingOrOfAnotherTypeIsTheReadersOwnFailure)                                            \
    {                                                                                                                  \
        ::orv::test::wire::expectRequiredFailures(cases());                                                           \
    }
