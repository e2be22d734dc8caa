#pragma once
// The developer gallery: every registered view is rendered in the four looks
// (light and dark, English and Arabic) to PNG files, so a look can be
// reviewed without driving the whole client. Views register themselves from
// their own file under pages/; nothing else needs to change to add one.
#include <QLocale>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace orv {
class AnalyticsService;
}

namespace orv::gallery {

// Product analytics that record nothing, for views whose holders report.
std::shared_ptr<AnalyticsService> silentAnalytics();

struct Look {
    bool dark = false;
    bool arabic = false;
    // The language of the demo data when it is not the interface's: the
    // language sweep builds a view with the data of the language it leaves.
    std::optional<bool> demoArabic;

    QLocale locale() const;
    // "light-en", "dark-ar", ...
    QString name() const;
    bool dataArabic() const { return demoArabic.value_or(arabic); }
    // Demo text in the data's language.
    QString pick(const QString& english, const QString& arabic) const;
};

// Fills `window` (sized, themed and localized for the look, already shown)
// with the view. Dialogs it opens over the window are captured with it.
using Build = std::function<void(QWidget& window, const Look& look)>;

struct Entry {
    QString name;
    QSize size;
    Build build;
};

// Registers an entry at start-up; declare one per view as a namespace-scope
// constant in a file under pages/.
struct Register {
    Register(QString name, QSize size, Build build);
};

const std::vector<Entry>& entries();

// The four looks, in file-name order.
std::vector<Look> looks();

} // namespace orv::gallery
