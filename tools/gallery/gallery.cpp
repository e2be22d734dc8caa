/*
 * Keeps the list of views that Register objects fill and entries() exposes, and derives a look's
 * locale, name and demo text.
 */
#include "gallery.h"

#include "core/analytics/analytics_service.h"

namespace orv::gallery {

namespace {

std::vector<Entry>& registry()
{
    // Created on first use, because Register constants in other files may run before this file's
    // own globals are initialized.
    static std::vector<Entry> all;
    return all;
}

} // namespace

QLocale Look::locale() const { return arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English); }

QString Look::name() const
{
    return QString::fromLatin1(dark ? "dark" : "light") + u'-' + QString::fromLatin1(arabic ? "ar" : "en");
}

// Follows the data's language: {false, false, true} gives Arabic text in an English interface.
QString Look::pick(const QString& english, const QString& arabicText) const { return dataArabic() ? arabicText : english; }

Register::Register(QString name, QSize size, Build build)
{
    registry().push_back(Entry{std::move(name), size, std::move(build)});
}

std::shared_ptr<AnalyticsService> silentAnalytics() { return std::make_shared<NoopAnalyticsService>(); }

const std::vector<Entry>& entries() { return registry(); }

std::vector<Look> looks() { return {{false, false}, {false, true}, {true, false}, {true, true}}; }

} // namespace orv::gallery
