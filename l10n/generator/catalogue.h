#pragma once
// The message catalogue as read from l10n/*.json: every message with its
// parameters and its English and Arabic texts, checked before any code is
// written from it.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace l10n {

inline constexpr std::array<const char*, 2> kLanguages = {"en", "ar"};
// Plural forms in the order the generated code tests them.
inline constexpr std::array<const char*, 6> kPluralForms = {"zero", "one", "two", "few", "many", "other"};

enum class ParamType { String, Int, Num };

struct Param {
    std::string name;
    ParamType type = ParamType::String;
};

// A text split into literal pieces and placeholders, in order.
struct Segment {
    bool placeholder = false;
    std::string value; // literal text, or the placeholder's name
};
using Text = std::vector<Segment>;

// Plural texts by form name; "other" is always present.
using PluralTexts = std::map<std::string, Text>;

// A sub-text of a message chosen by its own count, used as a placeholder in
// the message's texts (e.g. the minutes inside an hours-and-minutes text).
struct Part {
    std::string name;
    std::string plural;                                // the int parameter that selects its form
    std::map<std::string, PluralTexts> texts;          // by language
};

struct Message {
    std::string key;
    std::string file; // file name the message was read from
    std::vector<Param> params;
    std::optional<std::string> plural; // the int parameter that selects the form
    std::vector<Part> parts;
    std::map<std::string, Text> plain;         // by language, for plain messages
    std::map<std::string, PluralTexts> plurals; // by language, for plural messages

    const Param* param(const std::string& name) const;
};

struct Catalogue {
    std::vector<Message> messages;
};

// Reads and checks every file, in the order given. Problems are appended to
// errors as "<file>: <what>" lines naming the message's key; the catalogue is
// only meaningful when errors stays empty.
Catalogue readCatalogue(const std::vector<std::string>& paths, std::vector<std::string>& errors);

} // namespace l10n
