#pragma once
#include "support/accessibility_faults.h"

#include <gtest/gtest.h>

namespace orv::test {

// The check for a test: fails with every fault found, naming `where`.
inline void expectEveryControlFound(const QWidget& root, const QString& where)
{
    const QStringList faults = accessibilityFaults(root);
    EXPECT_TRUE(faults.isEmpty()) << where.toStdString() << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
}

} // namespace orv::test
