#pragma once

#include <QString>

#include <ostream>

// Readable strings in assertion messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
