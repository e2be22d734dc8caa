/*
 * Turns a short text spec into a style for one widget, and a style into a QFont. The scope lookup
 * gives the font configuration, the widget's locale picks its Latin or Arabic family, and colour
 * roles are resolved in the widget's theme. Bundled font files are registered on the first call
 * that needs them, which preload can trigger early.
 */
#include "core/theme/app_text.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QResource>
#include <QWidget>

namespace orv {

// Unset fields leave the base font as it is, and an empty family list keeps its family. A size of
// 13.5 px becomes 10.125 pt. Colour and line height have no place in a QFont, so the caller has to
// apply them.
QFont TextStyle::font(const QFont& base) const
{
    QFont f = base;
    if (!families.isEmpty())
        f.setFamilies(families);
    // Sizes are logical px at 96 dpi; points keep the fractions (13.5 px).
    if (size)
        f.setPointSizeF(*size * 0.75);
    if (weight)
        f.setWeight(QFont::Weight(*weight));
    if (letterSpacing)
        f.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    if (italic)
        f.setItalic(true);
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    if (tabular)
        f.setFeature(QFont::Tag("tnum"), 1);
#endif
    return f;
}

bool isArabicLocale(const QLocale& locale) { return locale.language() == QLocale::Arabic; }

bool isArabicContext(const QWidget* widget) { return widget && isArabicLocale(widget->locale()); }

QString localizedText(const QWidget* widget, const QString& en, const QString& ar)
{
    if (isArabicContext(widget) && !ar.trimmed().isEmpty())
        return ar;
    return en;
}

namespace {

QStringList familiesFor(const FontConfig& config, bool arabic)
{
    // The configured family goes first and so is tried first; the fallback is not listed twice
    // when it is already the configured one.
    QStringList out{arabic ? config.arabicFamily : config.latinFamily};
    if (!out.contains(AppFonts::arabicFallback()))
        out << AppFonts::arabicFallback();
    return out;
}

bool registerBundledFonts()
{
    // The static initialiser runs the scan on the first call only, so every entry point can ask
    // for it cheaply.
    static const bool done = [] {
        // The suffixes are compared here: name filters would be matched as
        // regular expressions, whose first use on a thread waits for the
        // keychain thread to finish loading its libraries.
        QDirIterator it(QStringLiteral(":/fonts"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive)
                && !path.endsWith(QLatin1String(".otf"), Qt::CaseInsensitive))
                continue;
            // Straight from the resource: by file name Qt reads a bundled
            // font onto the heap first (the emoji font alone is 10 MB).
            const QResource font(path);
            // fromRawData makes no copy: the array refers to the resource's own bytes, which
            // outlive the local QResource. A compressed entry has to be unpacked first.
            if (font.compressionAlgorithm() == QResource::NoCompression)
                QFontDatabase::addApplicationFontFromData(
                    QByteArray::fromRawData(reinterpret_cast<const char*>(font.data()), qsizetype(font.size())));
            else
                QFontDatabase::addApplicationFontFromData(font.uncompressedData());
        }
        return true;
    }();
    return done;
}

} // namespace

namespace {

TextStyle styleOf(const QWidget* widget, const TextSpec& spec)
{
    // Filled by position, so the list must follow the field order of TextStyle.
    TextStyle style{{}, spec.size, spec.weight, std::nullopt, spec.height, spec.letterSpacing, false, {}};
    if (spec.color) {
        style.color = spec.color->of(widget);
        // The role is kept beside the resolved colour so that colorFor can look it up again after
        // a theme switch.
        if (spec.color->followsTheme())
            style.themeColor = *spec.color;
    }
    return style;
}

} // namespace

TextStyle AppText::base(const TextSpec& spec) { return styleOf(nullptr, spec); }

TextStyle AppText::font(const QWidget* widget, const TextSpec& spec)
{
    const FontConfig config = FontScope::of(widget);
    TextStyle style = styleOf(widget, spec);
    style.families = familiesFor(config, isArabicContext(widget));
    return style;
}

QFont AppText::textTheme(const QLocale& locale, const QFont& base)
{
    registerBundledFonts();
    QFont f = base;
    f.setFamilies(familiesFor(AppFonts::active().value(), isArabicLocale(locale)));
    return f;
}

QCoro::Task<> AppText::preload()
{
    registerBundledFonts();
    co_return;
}

bool AppText::primaryAvailable()
{
    registerBundledFonts();
    // Asked after registration, because the database does not list a bundled family before that.
    return QFontDatabase::families().contains(AppFonts::primary());
}

TextStyle qv2Text(const QWidget* widget, const TextSpec& spec)
{
    TextSpec s = spec;
    if (isArabicContext(widget))
        s.letterSpacing.reset();
    return AppText::font(widget, s);
}

TextStyle qv2Tabular(TextStyle style)
{
    style.tabular = true;
    return style;
}

TextStyle qv2Italic(TextStyle style)
{
    style.italic = true;
    return style;
}

} // namespace orv
