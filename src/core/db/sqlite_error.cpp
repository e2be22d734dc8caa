/*
 * Builds the exception that carries an SQLite failure, joining code, message and SQL into the text
 * for what().
 */
#include "core/db/sqlite_error.h"

#include <sqlite3.h>

namespace orv::db {

namespace {
std::string describe(int code, const QString& message, const QString& sql)
{
    QString text = QStringLiteral("SqliteError(%1): %2").arg(code).arg(message);
    if (!sql.isEmpty())
        text += QStringLiteral(", while executing: ") + sql;
    return text.toStdString();
}
} // namespace

// The text shows the extended code, while code_ holds the primary one: a unique violation reads
// 2067 but has code 19, which isConstraint matches.
SqliteError::SqliteError(int code, int extendedCode, const QString& message, const QString& sql)
    : std::runtime_error(describe(extendedCode, message, sql)),
      code_(code),
      extendedCode_(extendedCode),
      message_(message),
      sql_(sql)
{
}

bool SqliteError::isConstraint() const { return code_ == SQLITE_CONSTRAINT; }

} // namespace orv::db
