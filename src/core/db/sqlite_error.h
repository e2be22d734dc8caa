#pragma once
#include <QString>

#include <stdexcept>

namespace orv::db {

// An error reported by SQLite, carried back to whoever awaited the job.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, int extendedCode, const QString& message, const QString& sql = {});

    int code() const { return code_; }
    int extendedCode() const { return extendedCode_; }
    const QString& message() const { return message_; }
    const QString& sql() const { return sql_; }
    bool isConstraint() const;

private:
    int code_;
    int extendedCode_;
    QString message_;
    QString sql_;
};

} // namespace orv::db
