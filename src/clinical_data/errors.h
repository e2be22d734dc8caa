#pragma once
#include <QString>

#include <stdexcept>

namespace orv::clinical {

// The engine is used in a way its state does not allow (no author, a
// database file of an unknown schema).
class ClinicalStateError : public std::logic_error {
public:
    explicit ClinicalStateError(const QString& message) : std::logic_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// Stored or received data of the wrong shape.
class ClinicalFormatError : public std::runtime_error {
public:
    explicit ClinicalFormatError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace orv::clinical
