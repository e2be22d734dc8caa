#pragma once
#include <QColor>
#include <QFont>
#include <QLocale>
#include <QPalette>
#include <QString>

class QApplication;

namespace orv {

// Colours of the date picker of one brightness.
struct DatePickerTheme {
    QColor surface, shadow, headerBg, headerText;
    QColor dayText, dayDisabledText, daySelectedText, daySelectedFill;
    QColor dayOverlay, daySelectedOverlay;
    QColor todayText, todayBorder;
    QColor divider, cancelText, confirmText;
    int radius = 20;
    int elevation = 8;
    double todayBorderWidth = 1.5;
};

struct ColorScheme {
    bool dark = false;
    QColor primary, onPrimary, secondary, onSecondary, error, onError;
    QColor surface, onSurface, background, onBackground;
};

// One complete theme: what the application is styled with.
struct ThemeData {
    ColorScheme scheme;
    QColor pageBg, divider, selection;
    QColor appBarBg, appBarFg;
    QLocale locale;
    QFont font;
    DatePickerTheme datePicker;

    bool isDark() const { return scheme.dark; }
    Qt::LayoutDirection direction() const;
    // Qt palette and the one style sheet generated from the design palette.
    QPalette palette() const;
    QString styleSheet() const;
};

class AppTheme {
public:
    static ThemeData lightTheme(const QLocale& locale);
    static ThemeData darkTheme(const QLocale& locale);
    static ThemeData of(bool dark, const QLocale& locale) { return dark ? darkTheme(locale) : lightTheme(locale); }
    static DatePickerTheme datePickerTheme(bool dark);

    // Styles the whole application: palette, style sheet, font, locale and
    // layout direction. Every widget is told (palette, font, locale and
    // direction change events) so open views restyle in place.
    static void apply(const ThemeData& theme, QApplication* app);
};

} // namespace orv
