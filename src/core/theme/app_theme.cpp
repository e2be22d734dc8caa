/*
 * Builds a complete light or dark theme from the design palette and applies it to the running
 * application. A theme is plain data; its QPalette and style sheet are generated from it on
 * request. Applying sets the locale, palette, font, style sheet and direction in turn, while an
 * event filter collects the change events these cause. The collected events are handed out at the
 * end, when the whole theme is in place.
 */
#include "core/theme/app_theme.h"

#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QSet>

#include <utility>
#include <vector>

namespace orv {

namespace {

// The QColor constructor that takes a QRgb ignores alpha, which translucent values such as
// 0x6672C6A2 need.
QColor rgba(QRgb v) { return QColor::fromRgba(v); }

// While Qt re-polishes for a new palette, font, style sheet or locale it walks lists of widgets taken
// beforehand; a view that rebuilds its children on one of these changes would leave freed widgets in
// those lists. So the change events are held back and handed to each widget once, after the walk.
class HeldChangeEvents final : public QObject {
public:
    // A filter on the application object sees the events of the widgets before they do.
    explicit HeldChangeEvents(QApplication* app) : app_(app) { app_->installEventFilter(this); }
    HeldChangeEvents(const HeldChangeEvents&) = delete;
    HeldChangeEvents& operator=(const HeldChangeEvents&) = delete;
    ~HeldChangeEvents() override { app_->removeEventFilter(this); }

    void deliver()
    {
        // The filter must go first, or it would swallow the events sent below.
        app_->removeEventFilter(this);
        // Parents come before their children, so a child a rebuild removed is skipped.
        for (const auto& [widget, type] : std::exchange(held_, {})) {
            // The pointer is null when an earlier receiver's handler has deleted this widget.
            if (!widget)
                continue;
            QEvent e(type);
            QCoreApplication::sendEvent(widget, &e);
        }
    }

protected:
    // Returning true stops an event here, and false lets it through. Only the four change types
    // are held, and only for widgets; the application object and other non-widgets get theirs at
    // once.
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::PaletteChange:
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::LocaleChange:
            break;
        default:
            return false;
        }
        if (!receiver->isWidgetType())
            return false;
        // One entry for each widget and type: a label that gets PaletteChange twice and FontChange
        // once during the walk is later sent two events, in the order they first arrived.
        if (!seen_.contains({receiver, int(e->type())})) {
            seen_.insert({receiver, int(e->type())});
            held_.emplace_back(QPointer<QObject>(receiver), e->type());
        }
        return true;
    }

private:
    QApplication* app_;
    std::vector<std::pair<QPointer<QObject>, QEvent::Type>> held_;
    QSet<std::pair<const QObject*, int>> seen_;
};

QString css(const QColor& c)
{
    // Alpha is written as 0..255, like the other channels: 0x6672C6A2 becomes
    // rgba(114,198,162,102).
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Brightness decides the colours; the locale only affects the font families and, through
// ThemeData::direction, the layout direction.
ThemeData build(bool dark, const QLocale& locale)
{
    const Qv2Palette p(dark);
    ThemeData t;
    // Both lists are positional and follow the fields of ColorScheme, a fill and then the colour
    // drawn on it. A swapped pair would still compile.
    t.scheme = dark ? ColorScheme{true, rgba(brand::primary), Qt::black, rgba(0xFF03DAC6), Qt::black,
                                  rgba(0xFFDC2626), Qt::black, rgba(0xFF191F24), Qt::white,
                                  rgba(0xFF121212), Qt::white}
                    : ColorScheme{false, rgba(brand::primary), Qt::white, rgba(0xFF03DAC6), Qt::black,
                                  rgba(0xFFDC2626), Qt::white, Qt::white, Qt::black, Qt::white, Qt::black};
    t.pageBg = dark ? rgba(0xFF12161A) : rgba(0xFFEEF0EB);
    t.divider = dark ? rgba(0xFF262C33) : rgba(0xFFE7E8E2);
    t.selection = rgba(0x6672C6A2);
    t.appBarBg = rgba(0xFF113C29);
    t.appBarFg = Qt::white;
    t.locale = locale;
    // A default QFont starts from the current application font, so its size and weight carry over
    // and only the families are replaced.
    t.font = AppText::textTheme(locale, QFont());
    t.datePicker = AppTheme::datePickerTheme(dark);
    return t;
}

} // namespace

Qt::LayoutDirection ThemeData::direction() const
{
    // The same test chooses the font family in AppText::textTheme, so direction and family switch
    // together.
    return isArabicLocale(locale) ? Qt::RightToLeft : Qt::LeftToRight;
}

// Window and WindowText carry more than looks: Qv2Palette::of compares their lightness to tell
// dark from light. In the dark theme that is about 22 against 235. Whatever the colours, the
// window must stay darker than its text in a dark theme and lighter in a light one, in all three
// groups.
QPalette ThemeData::palette() const
{
    const Qv2Palette p(isDark());
    QPalette pal;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // The disabled group differs only in its text roles, which take the weaker mutedLight.
        const bool off = group == QPalette::Disabled;
        pal.setColor(group, QPalette::Window, pageBg);
        pal.setColor(group, QPalette::WindowText, off ? p.mutedLight() : p.text());
        pal.setColor(group, QPalette::Base, p.card());
        pal.setColor(group, QPalette::AlternateBase, p.mainBg());
        pal.setColor(group, QPalette::Text, off ? p.mutedLight() : p.text());
        pal.setColor(group, QPalette::PlaceholderText, p.mutedLight());
        pal.setColor(group, QPalette::Button, p.btnGhostBg());
        pal.setColor(group, QPalette::ButtonText, off ? p.mutedLight() : p.btnText());
        pal.setColor(group, QPalette::BrightText, scheme.onPrimary);
        pal.setColor(group, QPalette::Highlight, selection);
        // The selection fill is translucent, so selected text keeps the normal text colour.
        pal.setColor(group, QPalette::HighlightedText, p.text());
        pal.setColor(group, QPalette::ToolTipBase, p.card());
        pal.setColor(group, QPalette::ToolTipText, p.text());
        pal.setColor(group, QPalette::Link, scheme.primary);
        pal.setColor(group, QPalette::LinkVisited, rgba(brand::primaryDark));
        pal.setColor(group, QPalette::Light, p.card());
        pal.setColor(group, QPalette::Midlight, p.border());
        pal.setColor(group, QPalette::Mid, divider);
        pal.setColor(group, QPalette::Dark, p.btnGhostBorder());
        pal.setColor(group, QPalette::Shadow, p.pickerShadow());
    }
    return pal;
}

// The text depends only on the theme's values, so an equal theme gives an equal string; apply
// relies on this to skip a needless re-polish. Numbered markers let one colour appear several
// times in a rule.
QString ThemeData::styleSheet() const
{
    const Qv2Palette p(isDark());
    const DatePickerTheme& d = datePicker;
    QString s;
    s += QStringLiteral("QToolTip{background:%1;color:%2;border:1px solid %3;border-radius:6px;padding:4px 8px;}")
             .arg(css(p.card()), css(p.text()), css(p.cardBorder()));
    s += QStringLiteral("QLineEdit,QPlainTextEdit,QTextEdit,QSpinBox,QDoubleSpinBox,QComboBox{background:%1;"
                        "color:%2;border:1px solid %3;border-radius:10px;padding:6px 10px;"
                        "selection-background-color:%4;selection-color:%2;}")
             .arg(css(p.card()), css(p.text()), css(p.searchBorder()), css(selection));
    s += QStringLiteral("QLineEdit:focus,QPlainTextEdit:focus,QTextEdit:focus,QSpinBox:focus,"
                        "QDoubleSpinBox:focus,QComboBox:focus{border:2px solid %1;}")
             .arg(css(scheme.primary));
    // The field looks of field_look.h.
    s += QStringLiteral("QLineEdit[orvField=\"bare\"],QLineEdit[orvField=\"bare\"]:focus,"
                        "QPlainTextEdit[orvField=\"bare\"],QPlainTextEdit[orvField=\"bare\"]:focus"
                        "{background:transparent;border:none;padding:0;margin:0;}");
    // The compact focus rule names the property as well, which makes it more specific than the
    // general focus rule above: a compact field gets a 1.4px border, not 2px. Property selectors
    // are matched when a widget is polished, so changing orvField later needs a new polish to
    // show.
    s += QStringLiteral("QLineEdit[orvField=\"compact\"],QComboBox[orvField=\"compact\"]{background:%1;color:%2;"
                        "border:1px solid %3;border-radius:8px;padding:6px 8px;}"
                        "QLineEdit[orvField=\"compact\"]:focus,QComboBox[orvField=\"compact\"]:focus"
                        "{border:1.4px solid %4;}"
                        "QComboBox[orvField=\"compact\"]::drop-down{border:none;width:0px;}"
                        "QComboBox[orvField=\"compact\"] QAbstractItemView{background:%5;color:%2;"
                        "border:1px solid %6;padding:4px;outline:0;}"
                        "QComboBox[orvField=\"compact\"] QAbstractItemView::item{min-height:30px;"
                        "padding:2px 10px;border-radius:6px;}"
                        "QComboBox[orvField=\"compact\"] QAbstractItemView::item:hover,"
                        "QComboBox[orvField=\"compact\"] QAbstractItemView::item:selected{background:%7;color:%2;}")
             .arg(css(p.card()), css(p.text()), css(p.searchBorder()), css(scheme.primary), css(p.pickerBg()),
                  css(p.border()), css(p.pickerRowSelBg()));
    // Though this comes later, the compact popup rules above still win, because their property
    // selector is more specific.
    s += QStringLiteral("QMenu,QComboBox QAbstractItemView{background:%1;color:%2;border:1px solid %3;}"
                        "QMenu::item:selected,QComboBox QAbstractItemView::item:selected{background:%4;}")
             .arg(css(p.pickerBg()), css(p.text()), css(p.border()), css(p.pickerRowSelBg()));
    // The zero-sized add-line and sub-line remove the arrow buttons, and the minimum handle size
    // keeps the handle easy to grab in long content.
    s += QStringLiteral("QScrollBar:vertical{background:transparent;width:10px;margin:0;}"
                        "QScrollBar:horizontal{background:transparent;height:10px;margin:0;}"
                        "QScrollBar::handle{background:%1;border-radius:4px;min-height:24px;min-width:24px;}"
                        "QScrollBar::handle:hover{background:%2;}"
                        "QScrollBar::add-line,QScrollBar::sub-line{width:0;height:0;}"
                        "QScrollBar::add-page,QScrollBar::sub-page{background:none;}")
             .arg(css(p.btnGhostBorder()), css(p.muted()));
    // The name qt_calendar_navigationbar is given by Qt to the bar inside QCalendarWidget, so this
    // rule depends on it.
    s += QStringLiteral("QCalendarWidget QWidget{alternate-background-color:%1;}"
                        "QCalendarWidget QAbstractItemView{background:%1;color:%2;"
                        "selection-background-color:%3;selection-color:%4;outline:0;}"
                        "QCalendarWidget QAbstractItemView:disabled{color:%5;}"
                        "QCalendarWidget QWidget#qt_calendar_navigationbar{background:%6;}"
                        "QCalendarWidget QToolButton{color:%7;background:transparent;}")
             .arg(css(d.surface), css(d.dayText), css(d.daySelectedFill), css(d.daySelectedText),
                  css(d.dayDisabledText), css(d.headerBg), css(d.headerText));
    return s;
}

ThemeData AppTheme::lightTheme(const QLocale& locale) { return build(false, locale); }

ThemeData AppTheme::darkTheme(const QLocale& locale) { return build(true, locale); }

DatePickerTheme AppTheme::datePickerTheme(bool dark)
{
    const Qv2Palette p(dark);
    DatePickerTheme d;
    d.surface = p.card();
    d.shadow = p.pickerShadow();
    d.headerBg = dark ? rgba(0xFF191F24) : QColor(Qt::white);
    d.headerText = p.heading();
    d.dayText = p.text();
    d.dayDisabledText = p.mutedLight();
    d.daySelectedText = Qt::white;
    d.daySelectedFill = rgba(brand::primary);
    // The fill is opaque, so the overlay ends at a quarter alpha and the plain day overlay below
    // at a tenth.
    d.daySelectedOverlay = withOpacity(rgba(brand::primaryDark), 0.25);
    d.dayOverlay = withOpacity(rgba(brand::primary), 0.10);
    d.todayText = rgba(brand::primary);
    d.todayBorder = rgba(brand::primary);
    d.divider = p.divider();
    d.cancelText = p.muted();
    d.confirmText = rgba(brand::primary);
    return d;
}

void AppTheme::apply(const ThemeData& theme, QApplication* app)
{
    if (!app)
        return;
    // A default-constructed QLocale is the current default, so this must be read before setDefault
    // replaces it.
    const bool localeChanged = QLocale() != theme.locale;
    if (localeChanged)
        QLocale::setDefault(theme.locale);
    // Must exist before the first setter below, since each one can send change events while it
    // walks the widgets.
    HeldChangeEvents held(app);
    // Each of these reaches every widget even when nothing changed (the style
    // sheet re-polishes them all), and a language switch keeps the palette
    // and the style sheet.
    const QPalette palette = theme.palette();
    if (QApplication::palette() != palette)
        QApplication::setPalette(palette);
    if (QApplication::font() != theme.font)
        QApplication::setFont(theme.font);
    const QString sheet = theme.styleSheet();
    if (app->styleSheet() != sheet)
        app->setStyleSheet(sheet);
    // Direction changes are not among the held types, so they reach widgets during this call.
    QApplication::setLayoutDirection(theme.direction());
    if (localeChanged) {
        // Widgets without a locale of their own take the new default.
        QEvent e(QEvent::LocaleChange);
        // The application is not a widget, so the filter lets this event through. QApplication
        // then passes the new default locale to its windows, and the LocaleChange events of the
        // widgets are held like the rest.
        QApplication::sendEvent(app, &e);
    }
    // Comes last, so a view that rebuilds itself in its handler already finds the new palette,
    // font, style sheet, direction and locale.
    held.deliver();
}

} // namespace orv
