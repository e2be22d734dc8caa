#pragma once
#include "core/theme/app_fonts.h"
#include "core/theme/qv2_palette.h"

#include <QColor>
#include <QFont>
#include <QLocale>

#include <QCoroTask>

#include <optional>

class QWidget;

namespace orv {

// A text style: the five properties a control sets, over whatever the
// surroundings give (family comes from the font configuration).
struct TextStyle {
    QStringList families;
    std::optional<double> size;          // logical px
    std::optional<int> weight;           // 100..900
    std::optional<QColor> color;         // in the theme the style was made under
    std::optional<double> height;        // line height as a multiple of the size
    std::optional<double> letterSpacing; // logical px
    bool tabular = false;                // digits of equal width
    // The colour's role, when it has one: a label or painted text in this
    // style takes it again from the theme it is shown under.
    Qv2Color themeColor;
    bool italic = false;

    // The style over a base font.
    QFont font(const QFont& base = QFont()) const;
    QColor colorOr(const QColor& fallback) const { return color.value_or(fallback); }

    TextStyle withColor(QColor c) const
    {
        auto s = *this;
        s.color = c;
        s.themeColor = {};
        return s;
    }
    // The colour in the theme a widget is shown under.
    std::optional<QColor> colorFor(const QWidget* widget) const
    {
        return themeColor.followsTheme() ? std::optional<QColor>(themeColor.of(widget)) : color;
    }
};

// The optional properties of a style, for designated initializers:
// qv2Text(w, {.size = 13.5, .weight = 700, .color = &Qv2Palette::text}); a
// colour of the palette is given by its role, so the text follows a switch.
struct TextSpec {
    std::optional<double> size;
    std::optional<int> weight;
    std::optional<Qv2Color> color;
    std::optional<double> height;
    std::optional<double> letterSpacing;
};

namespace weight {
inline constexpr int medium = 500;
inline constexpr int semibold = 600;
inline constexpr int bold = 700;
inline constexpr int extraBold = 800;
} // namespace weight

bool isArabicLocale(const QLocale& locale);
// Arabic context: the widget's locale has the language "ar". No widget: no locale.
bool isArabicContext(const QWidget* widget);
// A server-given pair of texts: the Arabic one in an Arabic context unless it
// is blank, else the English one.
QString localizedText(const QWidget* widget, const QString& en, const QString& ar);

class AppText {
public:
    // The family of the configuration for the script of the widget's language.
    static TextStyle font(const QWidget* widget, const TextSpec& spec);
    static TextStyle base(const TextSpec& spec);
    // The application font of a theme: the primary family over the base font.
    static QFont textTheme(const QLocale& locale, const QFont& base);
    // Registers the bundled families; completes when all are registered.
    static QCoro::Task<> preload();
    // Whether the primary family is available (bundled or installed).
    static bool primaryAvailable();
};

// The style of every control of the current design. Letter spacing is
// dropped in Arabic, where it breaks the joined letters.
TextStyle qv2Text(const QWidget* widget, const TextSpec& spec = {});
// Digits that line up (times, amounts).
TextStyle qv2Tabular(TextStyle style);
// A slanted note (a dosing note, an empty list's line).
TextStyle qv2Italic(TextStyle style);

} // namespace orv
