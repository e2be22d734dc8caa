#pragma once
#include "core/async/observable.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace orv {

// Where a family comes from: bundled with the application and registered
// before use, or applied by name from what the system has.
enum class FontSource { google, byName };

struct FontConfig {
    QString latinFamily;
    FontSource latinSource = FontSource::google;
    QString arabicFamily;
    FontSource arabicSource = FontSource::google;

    friend bool operator==(const FontConfig&, const FontConfig&) = default;
};

size_t qHash(const FontConfig& c, size_t seed = 0) noexcept;

class AppFonts {
public:
    static QString primary() { return QStringLiteral("Plus Jakarta Sans"); }
    static constexpr FontSource primarySource = FontSource::google;
    // Glyph fallback for Arabic when the configured family has none.
    static QString arabicFallback() { return QStringLiteral("IBM Plex Sans Arabic"); }

    static FontConfig builtIn();
    // The current configuration of the whole process.
    static Observable<FontConfig>& active();
};

// Carries the active font configuration for a widget subtree: when the
// configuration changes, every widget below is told (QEvent::FontChange) so
// it restyles itself.
class FontScope : public QObject {
    Q_OBJECT
public:
    explicit FontScope(QWidget* root, Observable<FontConfig>& source = AppFonts::active());

    FontConfig config() const { return source_->value(); }

    // The configuration of the nearest scope above widget; without a scope,
    // the current value of AppFonts::active().
    static FontConfig of(const QWidget* widget);

private:
    void propagate();

    QPointer<QWidget> root_;
    Observable<FontConfig>* source_;
};

} // namespace orv
