#include "gallery.h"

#include "core/analytics/analytics_service.h"

namespace orv::gallery {

namespace {

class SilentAnalytics final : public AnalyticsService {
public:
    QCoro::Task<> capture(QString, Json) override { co_return; }
    QCoro::Task<> identify(QString, Json) override { co_return; }
    QCoro::Task<> group(QString, QString) override { co_return; }
    QCoro::Task<> reset() override { co_return; }
};

std::vector<Entry>& registry()
{
    static std::vector<Entry> all;
    return all;
}

} // namespace

QLocale Look::locale() const { return arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English); }

QString Look::name() const
{
    return QString::fromLatin1(dark ? "dark" : "light") + u'-' + QString::fromLatin1(arabic ? "ar" : "en");
}

QString Look::pick(const QString& english, const QString& arabicText) const { return arabic ? arabicText : english; }

Register::Register(QString name, QSize size, Build build)
{
    registry().push_back(Entry{std::move(name), size, std::move(build)});
}

std::shared_ptr<AnalyticsService> silentAnalytics() { return std::make_shared<SilentAnalytics>(); }

const std::vector<Entry>& entries() { return registry(); }

std::vector<Look> looks() { return {{false, false}, {false, true}, {true, false}, {true, true}}; }

} // namespace orv::gallery
