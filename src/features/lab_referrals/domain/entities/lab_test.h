#pragma once
#include <QString>

#include <optional>

namespace orv {

// A test of a lab's menu or of the shared catalogue; compared by id.
struct LabTest {
    qint64 id = 0;
    QString name;
    std::optional<QString> code;
};

} // namespace orv
