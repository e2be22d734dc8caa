/*
 * Wraps prepared SQLite statements, from binding through stepping to reading columns, and keeps
 * them for reuse by SQL text. A Statement either owns its handle and finalizes it, or borrows a
 * cache slot, marks it in use and hands it back on destruction. The flag shared with the slot
 * tells the two cases apart. Result codes that signal failure become SqliteError.
 */
#include "core/db/statement.h"

#include "core/db/sqlite_error.h"

#include <sqlite3.h>

namespace orv::db {

namespace {

// The length is passed along, so the text needs no terminating zero. The tail pointer is null, so
// SQL after the first statement is silently ignored.
sqlite3_stmt* prepared(sqlite3* db, std::string_view sql)
{
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        const auto message = QString::fromUtf8(sqlite3_errmsg(db));
        throw SqliteError(rc & 0xff, sqlite3_extended_errcode(db), message,
                          QString::fromUtf8(sql.data(), qsizetype(sql.size())));
    }
    return stmt;
}

} // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db), stmt_(prepared(db, sql)) {}

Statement::Statement(sqlite3* db, std::string_view sql, StatementCache& cache) : db_(db)
{
    auto found = cache.slots_.find(sql);
    if (found != cache.slots_.end() && found->second.inUse) {
        // The same text is still being stepped further up this job: one of its own.
        stmt_ = prepared(db, sql);
        // inUse_ stays null here, which makes the destructor finalize this extra statement instead
        // of returning it.
        return;
    }
    if (found == cache.slots_.end()) {
        // Only idle entries go, so the map can grow past the limit while all of them are borrowed.
        // With 64 idle entries, a 65th text empties the map and then becomes its sole entry.
        if (qsizetype(cache.slots_.size()) >= StatementCache::kMaxStatements)
            cache.dropIdle();
        // If preparing throws, nothing has been inserted yet, so no slot is left without a
        // statement.
        found = cache.slots_.emplace(std::string(sql), StatementCache::Slot{prepared(db, sql)}).first;
    }
    stmt_ = found->second.stmt;
    // This points into the map's slot, which is why dropIdle must never erase an entry in use.
    inUse_ = &found->second.inUse;
    *inUse_ = true;
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)), inUse_(std::exchange(other.inUse_, nullptr))
{
}

Statement::~Statement()
{
    // A moved-from statement has a null handle and must not touch the slot its successor now
    // holds.
    if (!stmt_)
        return;
    if (!inUse_) {
        sqlite3_finalize(stmt_);
        return;
    }
    // Back to the cache as a fresh one: no read left open, no value left bound.
    sqlite3_reset(stmt_);
    // A reset alone keeps the bound values, so they are cleared separately.
    sqlite3_clear_bindings(stmt_);
    *inUse_ = false;
}

// Message and extended code are read from the connection, so this must run before another SQLite
// call on it replaces them.
void Statement::fail(int code) const
{
    throw SqliteError(code & 0xff, sqlite3_extended_errcode(db_), QString::fromUtf8(sqlite3_errmsg(db_)),
                      QString::fromUtf8(sqlite3_sql(stmt_)));
}

void Statement::bindNull(int index)
{
    if (const int rc = sqlite3_bind_null(stmt_, index); rc != SQLITE_OK)
        fail(rc);
}

void Statement::bind(int index, qint64 value)
{
    if (const int rc = sqlite3_bind_int64(stmt_, index, value); rc != SQLITE_OK)
        fail(rc);
}

void Statement::bind(int index, double value)
{
    if (const int rc = sqlite3_bind_double(stmt_, index, value); rc != SQLITE_OK)
        fail(rc);
}

void Statement::bind(int index, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT has SQLite copy the bytes, since utf8 is gone when this function returns.
    if (const int rc = sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        rc != SQLITE_OK)
        fail(rc);
}

void Statement::bind(int index, const QByteArray& value)
{
    if (const int rc = sqlite3_bind_blob(stmt_, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        rc != SQLITE_OK)
        fail(rc);
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(rc);
}

void Statement::run()
{
    while (step()) {
    }
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

qint64 Statement::int64(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

QString Statement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // The byte count is asked for after the text, so that it measures the UTF-8 form. A NULL
    // column yields an empty string; optText tells the two apart.
    return QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column));
}

// SQLite reads NULL as 0, so the type is checked first to keep a stored 0 distinct from no value.
std::optional<qint64> Statement::optInt64(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return int64(column);
}

std::optional<double> Statement::optReal(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return real(column);
}

std::optional<QString> Statement::optText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

StatementCache::~StatementCache()
{
    for (auto& [text, slot] : slots_)
        sqlite3_finalize(slot.stmt);
}

void StatementCache::dropIdle()
{
    std::erase_if(slots_, [](auto& entry) {
        if (entry.second.inUse)
            return false;
        // A Slot holds a bare pointer, so erasing it without finalizing would leak the statement.
        sqlite3_finalize(entry.second.stmt);
        return true;
    });
}

} // namespace orv::db
