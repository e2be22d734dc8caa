#pragma once
#include "core/db/statement.h"

#include <string_view>

struct sqlite3;

namespace orv::db {

// The open SQLite connection as a job sees it. It exists only on its
// database's worker thread; jobs must not keep it beyond their run.
class Connection {
public:
    explicit Connection(sqlite3* db) : db_(db) {}
    // Statements prepared through this connection are kept in `cache`.
    Connection(sqlite3* db, StatementCache& cache) : db_(db), cache_(&cache) {}

    sqlite3* handle() const { return db_; }

    Statement prepare(std::string_view sql) const;

    // Prepares, binds and runs one statement; returns the rows it changed.
    template <typename... Args>
    int execute(std::string_view sql, const Args&... args) const
    {
        auto statement = prepare(sql);
        statement.bindAll(args...);
        statement.run();
        return changes();
    }

    // Prepares and binds a query; the caller steps through its rows.
    template <typename... Args>
    Statement query(std::string_view sql, const Args&... args) const
    {
        auto statement = prepare(sql);
        statement.bindAll(args...);
        return statement;
    }

    // Runs fixed SQL text (schema scripts) that takes no values.
    void executeScript(const char* sql) const;

    int changes() const;
    int userVersion() const;
    void setUserVersion(int version) const;
    bool tableExists(const QString& name) const;

private:
    sqlite3* db_;
    StatementCache* cache_ = nullptr;
};

} // namespace orv::db
