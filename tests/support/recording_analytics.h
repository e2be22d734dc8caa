#pragma once
#include "core/analytics/analytics_properties.h"
#include "core/analytics/analytics_service.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace orv::test {

// Every capture site a test drives is checked here: a property the
// allow-list would drop is a property the site should not send.
inline void expectAllowListed(const QString& call, const Json& properties)
{
    if (properties.is_null() || properties == Json::object())
        return;
    EXPECT_EQ(AnalyticsProperties::sanitize(properties), properties)
        << call.toStdString() << " sends a property outside the allow-list";
}

// Keeps every call as one line: "capture clinic_selected {...}".
class RecordingAnalytics final : public AnalyticsService {
public:
    QStringList calls;

    QCoro::Task<> capture(QString event, Json properties) override
    {
        record(QStringLiteral("capture ") + event, properties);
        co_return;
    }
    QCoro::Task<> identify(QString distinctId, Json personProperties) override
    {
        record(QStringLiteral("identify ") + distinctId, personProperties);
        co_return;
    }
    QCoro::Task<> group(QString groupType, QString groupKey) override
    {
        calls << QStringLiteral("group %1 %2").arg(groupType, groupKey);
        co_return;
    }
    QCoro::Task<> reset() override
    {
        calls << QStringLiteral("reset");
        co_return;
    }

private:
    void record(const QString& head, const Json& properties)
    {
        expectAllowListed(head, properties);
        calls << head + QLatin1Char(' ') + QString::fromStdString(properties.dump());
    }
};

} // namespace orv::test
