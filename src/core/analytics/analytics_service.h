#pragma once
#include "core/json/json_view.h"

#include <QCoroTask>
#include <QString>

namespace orv {

// Product events. Fire-and-forget: no operation ever fails to its caller,
// and callers need not wait for the task. Properties are a JSON object;
// only allow-listed keys leave the machine.
class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;

    virtual QCoro::Task<> capture(QString event, Json properties = Json::object()) = 0;
    virtual QCoro::Task<> identify(QString distinctId, Json personProperties = Json::object()) = 0;
    virtual QCoro::Task<> group(QString groupType, QString groupKey) = 0;
    virtual QCoro::Task<> reset() = 0;
};

// For builds with analytics switched off.
class NoopAnalyticsService final : public AnalyticsService {
public:
    QCoro::Task<> capture(QString, Json) override { co_return; }
    QCoro::Task<> identify(QString, Json) override { co_return; }
    QCoro::Task<> group(QString, QString) override { co_return; }
    QCoro::Task<> reset() override { co_return; }
};

} // namespace orv
