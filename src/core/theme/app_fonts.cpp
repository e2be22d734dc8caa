/*
 * Holds the process-wide font configuration and finds the one that applies to a widget. A lookup
 * climbs the parent chain to the first widget that has a scope as a direct child, and falls back
 * to the process-wide value. When a scope's source changes, the scope sends FontChange to its root
 * and then to the widgets below it.
 */
#include "core/theme/app_fonts.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace orv {

size_t qHash(const FontConfig& c, size_t seed) noexcept
{
    return qHashMulti(seed, c.latinFamily, int(c.latinSource), c.arabicFamily, int(c.arabicSource));
}

FontConfig AppFonts::builtIn()
{
    return FontConfig{primary(), primarySource, primary(), primarySource};
}

Observable<FontConfig>& AppFonts::active()
{
    static Observable<FontConfig> value(builtIn());
    return value;
}

FontScope::FontScope(QWidget* root, Observable<FontConfig>& source)
    : QObject(root), root_(root), source_(&source)
{
    setObjectName(QStringLiteral("FontScope"));
    connect(source_, &ObservableBase::changed, this, &FontScope::propagate);
}

void FontScope::propagate()
{
    if (!root_)
        return;
    QEvent e(QEvent::FontChange);
    QApplication::sendEvent(root_, &e);
    for (QWidget* w : root_->findChildren<QWidget*>()) {
        QEvent child(QEvent::FontChange);
        QApplication::sendEvent(w, &child);
    }
}

FontConfig FontScope::of(const QWidget* widget)
{
    // The climb starts at the widget itself, so the root of a scope uses that scope too.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* scope = w->findChild<FontScope*>(QString(), Qt::FindDirectChildrenOnly))
            return scope->config();
    }
    return AppFonts::active().value();
}

} // namespace orv
