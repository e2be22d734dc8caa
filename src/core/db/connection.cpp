/*
 * Runs SQL for a job on an open handle that it never closes. Single statements go through prepare,
 * which borrows from the statement cache if the connection was given one, while scripts go
 * straight to sqlite3_exec. Failures from SQLite leave as SqliteError.
 */
#include "core/db/connection.h"

#include "core/db/sqlite_error.h"

#include <QCoreApplication>
#include <QThread>

#include <sqlite3.h>

#include <stdexcept>

namespace orv::db {

Statement Connection::prepare(std::string_view sql) const
{
    // Statements belong on the database worker; one on the UI thread is a bug.
    if (auto* app = QCoreApplication::instance(); app && QThread::currentThread() == app->thread())
        throw std::logic_error("SQLite statement issued on the UI thread");
    return cache_ ? Statement(db_, sql, *cache_) : Statement(db_, sql);
}

void Connection::executeScript(const char* sql) const
{
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // The message must be copied before sqlite3_free releases it; with no text allocated, the
        // handle's own message stands in.
        const auto message = QString::fromUtf8(error ? error : sqlite3_errmsg(db_));
        sqlite3_free(error);
        throw SqliteError(rc & 0xff, sqlite3_extended_errcode(db_), message, QString::fromUtf8(sql));
    }
}

// SQLite keeps the count of the last INSERT, UPDATE or DELETE, so other statements leave an older
// number here.
int Connection::changes() const { return sqlite3_changes(db_); }

int Connection::userVersion() const
{
    auto statement = prepare("PRAGMA user_version");
    return statement.step() ? int(statement.int64(0)) : 0;
}

// The version is part of the transaction, so a rollback in Worker::open undoes it together with
// the migration.
void Connection::setUserVersion(int version) const
{
    // PRAGMA takes no bound parameters; the value is an integer we format.
    const auto sql = QStringLiteral("PRAGMA user_version = %1").arg(version).toUtf8();
    prepare(std::string_view(sql.constData(), std::size_t(sql.size()))).run();
}

bool Connection::tableExists(const QString& name) const
{
    auto statement = query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", name);
    return statement.step();
}

} // namespace orv::db
