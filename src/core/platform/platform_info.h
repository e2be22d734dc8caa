#pragma once
#include <QString>

namespace orv {

// Facts about the machine and where the application keeps its files.
class PlatformInfo {
public:
    virtual ~PlatformInfo() = default;
    // Empty when the platform does not tell.
    virtual QString computerName() const = 0;
    virtual QString osVersion() const = 0;
    // The system locale as a language tag, e.g. "en-US".
    virtual QString localeTag() const = 0;
    virtual QString appSupportDir() const = 0;
    virtual QString cacheDir() const = 0;
};

class SystemPlatformInfo final : public PlatformInfo {
public:
    QString computerName() const override;
    QString osVersion() const override;
    QString localeTag() const override;
    QString appSupportDir() const override;
    QString cacheDir() const override;
};

// Test double with fixed answers.
class FixedPlatformInfo final : public PlatformInfo {
public:
    QString computer = QStringLiteral("TEST-PC");
    QString os = QStringLiteral("10.0 (Build 19045)");
    QString locale = QStringLiteral("en-US");
    QString support;
    QString cache;

    QString computerName() const override { return computer; }
    QString osVersion() const override { return os; }
    QString localeTag() const override { return locale; }
    QString appSupportDir() const override { return support; }
    QString cacheDir() const override { return cache; }
};

} // namespace orv
