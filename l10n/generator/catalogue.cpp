/*
 * Reads JSON message files into one Catalogue and adds a line to the caller's errors for each
 * problem found, going on to the next entry or file instead of stopping. readCatalogue() parses
 * each file and passes its entries to a FileReader, which checks key, params, plural, parts and
 * texts in that order, because later steps are checked against the names gathered by earlier ones.
 * An entry with an error is left out, so the catalogue is complete only if no error was added.
 * Accepted messages keep the order of the paths and of the entries within them.
 */
#include "catalogue.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>

namespace l10n {
namespace {

using Json = nlohmann::ordered_json;

// Keys become member functions and parameter names become C++ parameters,
// so neither may be a keyword or clash with the catalogue's own members.
const std::set<std::string>& reservedNames()
{
    static const std::set<std::string> names = {
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
        "case", "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept",
        "const", "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await",
        "co_return", "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast",
        "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto",
        "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
        "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register",
        "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
        "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local",
        "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using",
        "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
        // Members and names the generated code uses itself.
        "of", "localeName", "isSupported", "supportedLocales", "AppLocalizations",
        "AppLocalizationsEn", "AppLocalizationsAr", "QString", "form", "emit", "signals", "slots"};
    return names;
}

// Accepts an ASCII letter followed by letters, digits or underscores, not ending in one: "item_2"
// passes, while "_x", "2nd" and "x_" fail. The casts to unsigned char matter because the character
// functions are undefined for negative values, which bytes of UTF-8 text can have.
bool isIdentifier(const std::string& s)
{
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0]))))
        return false;
    if (s.back() == '_')
        return false; // the generated code names its own locals with a trailing "_"
    return std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

// Checks the entries of one file. It holds a reference to the caller's error list, which must
// outlive it and is shared by the readers of all files.
class FileReader {
public:
    FileReader(std::string file, std::vector<std::string>& errors) : file_(std::move(file)), errors_(errors) {}

    void error(const std::string& where, const std::string& problem)
    {
        errors_.push_back(file_ + ": " + where + ": " + problem);
    }

    std::optional<Message> message(const Json& m, std::size_t index);

private:
    std::optional<Text> parseText(const std::string& where, const std::string& text,
                                  const std::set<std::string>& allowed);
    std::optional<PluralTexts> pluralTexts(const std::string& where, const Json& value,
                                           const std::set<std::string>& allowed);
    std::vector<Param> params(const std::string& where, const Json& m);
    std::optional<std::string> countParam(const std::string& where, const Json& value,
                                          const std::vector<Param>& params);

    std::string file_;
    std::vector<std::string>& errors_;
};

// Splits a text into literal and placeholder pieces: "Hi {name}!" becomes "Hi ", name and "!". An
// empty text gives an empty list, which is not an error. There is no escape for "{", while a "}"
// without an opening brace is kept as literal text.
std::optional<Text> FileReader::parseText(const std::string& where, const std::string& text,
                                          const std::set<std::string>& allowed)
{
    Text out;
    std::string literal;
    bool ok = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{') {
            literal += text[i];
            continue;
        }
        const auto close = text.find('}', i + 1);
        const std::string name = close == std::string::npos ? std::string() : text.substr(i + 1, close - i - 1);
        // Without a closing brace the name is empty and fails here, so close is a real position in
        // the lines below. The scan stops, as it is unclear where the text would resume.
        if (!isIdentifier(name)) {
            error(where, "\"{\" at offset " + std::to_string(i) + " does not start a {name} placeholder");
            ok = false;
            break;
        }
        // The scan goes on after an unknown name, so that one run reports all of them in this
        // text.
        if (!allowed.count(name)) {
            error(where, "placeholder {" + name + "} is not among the params");
            ok = false;
        }
        if (!literal.empty())
            out.push_back({false, std::move(literal)});
        // A moved-from string has an unspecified value, so it is emptied before the next literal
        // is gathered.
        literal.clear();
        out.push_back({true, name});
        // Moves to the closing brace; the loop's own increment then steps past it.
        i = close;
    }
    if (!literal.empty())
        out.push_back({false, std::move(literal)});
    if (!ok)
        return std::nullopt;
    return out;
}

// Checks all forms before giving up, then returns nothing if one of them failed, so a caller never
// gets a partly filled set. The "other" form is required; the remaining forms may be left out.
std::optional<PluralTexts> FileReader::pluralTexts(const std::string& where, const Json& value,
                                                   const std::set<std::string>& allowed)
{
    if (!value.is_object()) {
        error(where, "a plural text must be an object of forms (zero, one, two, few, many, other)");
        return std::nullopt;
    }
    PluralTexts out;
    bool ok = true;
    for (const auto& [form, text] : value.items()) {
        const auto known = std::find_if(kPluralForms.begin(), kPluralForms.end(),
                                        [&](const char* f) { return form == f; });
        if (known == kPluralForms.end()) {
            error(where, "unknown plural form \"" + form + "\"");
            ok = false;
            continue;
        }
        if (!text.is_string()) {
            error(where + "." + form, "must be a string");
            ok = false;
            continue;
        }
        auto parsed = parseText(where + "." + form, text.get<std::string>(), allowed);
        if (!parsed)
            ok = false;
        else
            out[form] = std::move(*parsed);
    }
    if (!value.contains("other")) {
        error(where, "plural without \"other\" form");
        ok = false;
    }
    if (!ok)
        return std::nullopt;
    return out;
}

// Faulty params are reported and skipped while the rest are still returned. Texts that use a
// skipped name then add a placeholder error of their own.
std::vector<Param> FileReader::params(const std::string& where, const Json& m)
{
    std::vector<Param> out;
    if (!m.contains("params"))
        return out;
    if (!m["params"].is_array()) {
        error(where, "\"params\" must be an array");
        return out;
    }
    for (const auto& p : m["params"]) {
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) {
            error(where, "every param needs a \"name\"");
            continue;
        }
        const auto name = p["name"].get<std::string>();
        if (!isIdentifier(name) || reservedNames().count(name)) {
            error(where, "param name \"" + name + "\" is not usable as a C++ name");
            continue;
        }
        // A missing type, or one that is not a string, becomes an empty string, which no branch
        // below accepts, so the type has to be written out.
        const auto type = p.contains("type") && p["type"].is_string() ? p["type"].get<std::string>() : std::string();
        Param param{name, ParamType::String};
        if (type == "int")
            param.type = ParamType::Int;
        else if (type == "num")
            param.type = ParamType::Num;
        else if (type != "String") {
            error(where, "param \"" + name + "\" has type \"" + type + "\"; expected String, int or num");
            continue;
        }
        // Names become C++ parameters of one function, where two of the same name would not
        // compile.
        if (std::any_of(out.begin(), out.end(), [&](const Param& q) { return q.name == name; })) {
            error(where, "param \"" + name + "\" is listed twice");
            continue;
        }
        out.push_back(param);
    }
    return out;
}

// Returns the name of the param that supplies the count. It has to be declared as int; a num or
// String param is refused.
std::optional<std::string> FileReader::countParam(const std::string& where, const Json& value,
                                                  const std::vector<Param>& params)
{
    if (!value.is_string()) {
        error(where, "\"plural\" must name a param");
        return std::nullopt;
    }
    const auto name = value.get<std::string>();
    const auto it = std::find_if(params.begin(), params.end(), [&](const Param& p) { return p.name == name; });
    if (it == params.end() || it->type != ParamType::Int) {
        error(where, "\"plural\" names \"" + name + "\", which is not an int param");
        return std::nullopt;
    }
    return name;
}

std::optional<Message> FileReader::message(const Json& m, std::size_t index)
{
    // The zero-based index identifies the entry until its key is known.
    const std::string at = "messages[" + std::to_string(index) + "]";
    if (!m.is_object() || !m.contains("key") || !m["key"].is_string()) {
        error(at, "missing \"key\"");
        return std::nullopt;
    }
    Message msg;
    msg.key = m["key"].get<std::string>();
    // Only the file name is kept here, while error lines show the path as it was given.
    msg.file = std::filesystem::path(file_).filename().string();
    const std::string where = "message \"" + msg.key + "\"";
    // The list may already hold errors from other entries or files, so success is judged by
    // whether it grows, not by whether it is empty. From here on, problems are recorded without
    // returning, to report as many as possible in one run.
    const auto errorsBefore = errors_.size();
    if (!isIdentifier(msg.key) || reservedNames().count(msg.key))
        error(where, "the key is not usable as a C++ name");

    msg.params = params(where, m);
    std::set<std::string> paramNames;
    for (const auto& p : msg.params)
        paramNames.insert(p.name);

    if (m.contains("plural"))
        msg.plural = countParam(where, m["plural"], msg.params);

    // Message texts may use params and parts. The texts of a part are checked against paramNames
    // alone, so a part cannot contain another part.
    std::set<std::string> placeholders = paramNames;
    if (m.contains("parts")) {
        if (!m["parts"].is_object())
            error(where, "\"parts\" must be an object");
        else
            for (const auto& [name, def] : m["parts"].items()) {
                const std::string partWhere = where + " part \"" + name + "\"";
                // Parts and params share the same {name} syntax in texts, so a name used for both
                // would be ambiguous.
                if (!isIdentifier(name) || reservedNames().count(name) || paramNames.count(name)) {
                    error(partWhere, "the name is not usable or clashes with a param");
                    continue;
                }
                Part part{name, {}, {}};
                if (!def.is_object() || !def.contains("plural")) {
                    error(partWhere, "a part needs a \"plural\" param");
                    continue;
                }
                // The empty fallback never reaches the catalogue: countParam() has recorded an
                // error by then, and the message is dropped at the end. The part's texts are still
                // checked.
                part.plural = countParam(partWhere, def["plural"], msg.params).value_or(std::string());
                for (const char* lang : kLanguages) {
                    if (!def.contains(lang)) {
                        error(partWhere, std::string("missing \"") + lang + "\"");
                        continue;
                    }
                    if (auto texts = pluralTexts(partWhere + " \"" + lang + "\"", def[lang], paramNames))
                        part.texts[lang] = std::move(*texts);
                }
                // Registered even if its texts had errors, so that a message text using the part
                // is not also reported for an unknown placeholder.
                placeholders.insert(name);
                msg.parts.push_back(std::move(part));
            }
    }

    for (const char* lang : kLanguages) {
        const std::string textWhere = where + " \"" + lang + "\"";
        // A null text counts as missing, just like an absent one.
        if (!m.contains(lang) || m[lang].is_null()) {
            error(where, std::string("missing \"") + lang + "\" text");
            continue;
        }
        const Json& value = m[lang];
        // Tests for the "plural" entry itself, not msg.plural, which is empty if the entry named a
        // bad param. The forms are then still checked as forms, without a second, misleading
        // error.
        if (m.contains("plural")) {
            if (auto texts = pluralTexts(textWhere, value, placeholders))
                msg.plurals[lang] = std::move(*texts);
        } else if (value.is_string()) {
            if (auto text = parseText(textWhere, value.get<std::string>(), placeholders))
                msg.plain[lang] = std::move(*text);
        } else {
            error(textWhere, value.is_object() ? "has plural forms but the message names no \"plural\" param"
                                               : "must be a string");
        }
    }
    if (errors_.size() != errorsBefore)
        return std::nullopt;
    return msg;
}

} // namespace

// The pointer refers to an element of params and becomes invalid when that vector is changed; an
// unknown name gives nullptr.
const Param* Message::param(const std::string& name) const
{
    const auto it = std::find_if(params.begin(), params.end(), [&](const Param& p) { return p.name == name; });
    return it == params.end() ? nullptr : &*it;
}

Catalogue readCatalogue(const std::vector<std::string>& paths, std::vector<std::string>& errors)
{
    Catalogue catalogue;
    // Maps each accepted key to the path that first defined it, across all files, because all
    // messages end up in the same catalogue.
    std::map<std::string, std::string> fileOfKey;
    for (const auto& path : paths) {
        FileReader reader(path, errors);
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            reader.error("file", "cannot be read");
            continue;
        }
        Json root;
        try {
            root = Json::parse(in);
        } catch (const nlohmann::json::exception& e) {
            reader.error("file", std::string("is not valid JSON: ") + e.what());
            continue;
        }
        if (!root.is_object() || !root.contains("messages") || !root["messages"].is_array()) {
            reader.error("file", "expected an object with a \"messages\" array");
            continue;
        }
        const auto& messages = root["messages"];
        for (std::size_t i = 0; i < messages.size(); ++i) {
            auto msg = reader.message(messages[i], i);
            if (!msg)
                continue;
            // emplace() leaves an existing entry alone, so the first definition stays and
            // it->second names its file; later ones are reported and dropped. A definition
            // rejected above never gets here, so it does not make a later valid one a duplicate.
            const auto [it, inserted] = fileOfKey.emplace(msg->key, path);
            if (!inserted) {
                reader.error("message \"" + msg->key + "\"", "duplicate key, already defined in " + it->second);
                continue;
            }
            catalogue.messages.push_back(std::move(*msg));
        }
    }
    return catalogue;
}

} // namespace l10n
