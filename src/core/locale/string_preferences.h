#pragma once
#include <QCoroTask>
#include <QString>

#include <optional>

namespace orv {

// The text entries of the preference store this area needs.
class StringPreferences {
public:
    virtual ~StringPreferences() = default;
    virtual std::optional<QString> getString(const QString& key) const = 0;
    virtual QCoro::Task<> setString(const QString& key, const QString& value) = 0;
};

} // namespace orv
