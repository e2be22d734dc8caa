#pragma once
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace orv::db {

class StatementCache;

// One prepared statement. Values are always bound by position (1-based, in
// the order of the "?" placeholders), never spliced into the SQL text.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    // Borrows the cache's statement for this text when it has one free, else
    // prepares one it keeps; given back reset, with no values bound.
    Statement(sqlite3* db, std::string_view sql, StatementCache& cache);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    void bindNull(int index);
    void bind(int index, std::nullopt_t) { bindNull(index); }
    void bind(int index, bool value) { bind(index, qint64(value ? 1 : 0)); }
    void bind(int index, int value) { bind(index, qint64(value)); }
    void bind(int index, qint64 value);
    void bind(int index, double value);
    void bind(int index, const QString& value);
    void bind(int index, const QByteArray& value);
    template <typename T>
    void bind(int index, const std::optional<T>& value)
    {
        if (value)
            bind(index, *value);
        else
            bindNull(index);
    }

    // Binds every argument in order, starting at the first placeholder.
    template <typename... Args>
    Statement& bindAll(const Args&... args)
    {
        int index = 1;
        (bind(index++, args), ...);
        return *this;
    }

    // Advances to the next row; false when the statement is done.
    bool step();
    // Runs the statement to its end, ignoring any rows.
    void run();
    // Makes the statement ready to run again with new bindings.
    void reset();

    int columnCount() const;
    bool isNull(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    bool boolean(int column) const { return int64(column) != 0; }
    QString text(int column) const;
    std::optional<qint64> optInt64(int column) const;
    std::optional<double> optReal(int column) const;
    std::optional<QString> optText(int column) const;

private:
    [[noreturn]] void fail(int code) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    // Set while the statement is borrowed from a cache.
    bool* inUse_ = nullptr;
};

// The prepared statements of one connection, by SQL text, so a job that
// runs often is parsed once rather than on every run.
class StatementCache {
public:
    static constexpr qsizetype kMaxStatements = 64;

    StatementCache() = default;
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;
    // Finalizes every statement; the connection must still be open.
    ~StatementCache();

private:
    friend class Statement;
    void dropIdle();
    struct Slot {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    // A node map: a borrowed statement's slot stays where it is while others are added.
    std::unordered_map<std::string, Slot, TextHash, std::equal_to<>> slots_;
};

} // namespace orv::db
