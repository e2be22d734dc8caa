#include "language_sweep.h"

#include "gallery.h"

#include "core/theme/app_theme.h"
#include "core/theme/qv2_palette.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>

#include <cstdio>

namespace orv::gallery {

namespace {

void textsOf(QWidget& root, QStringList& out)
{
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    for (QWidget* w : widgets) {
        if (!w->isVisible() || w->window() != root.window())
            continue;
        const QString kind = QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(": ");
        const auto add = [&](const QString& text) {
            if (!text.trimmed().isEmpty())
                out << kind + text;
        };
        if (auto* label = qobject_cast<QLabel*>(w))
            add(label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            add(button->text());
        else if (auto* line = qobject_cast<QLineEdit*>(w)) {
            add(line->text());
            add(line->placeholderText());
        } else if (auto* text = qobject_cast<QTextEdit*>(w)) {
            add(text->toPlainText());
            add(text->placeholderText());
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            add(plain->toPlainText());
            add(plain->placeholderText());
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            add(combo->currentText());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            add(group->title());
        }
    }
}

// The view built in `from` and switched to the other language.
QStringList switched(const Entry& entry, bool fromArabic)
{
    const Look from{false, fromArabic};
    AppTheme::apply(AppTheme::of(false, from.locale()), qApp);
    QWidget window;
    prepare(window, entry, from);
    entry.build(window, from);
    settle();
    // As the client switches: the window takes the application's language
    // and direction, and the new ones reach every widget without rebuilding it.
    window.unsetLocale();
    window.unsetLayoutDirection();
    const Look to{false, !fromArabic};
    AppTheme::apply(AppTheme::of(false, to.locale()), qApp);
    settle();
    QStringList texts = visibleTexts(window);
    closeDialogsOf(window);
    return texts;
}

// The view built in the other language from the data of `fromArabic`.
QStringList built(const Entry& entry, bool fromArabic)
{
    const Look to{false, !fromArabic, fromArabic};
    AppTheme::apply(AppTheme::of(false, to.locale()), qApp);
    QWidget window;
    prepare(window, entry, to);
    entry.build(window, to);
    settle();
    QStringList texts = visibleTexts(window);
    closeDialogsOf(window);
    return texts;
}

} // namespace

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// A window sized, themed and localized for the look, as the gallery renders it.
void prepare(QWidget& window, const Entry& entry, const Look& look)
{
    window.setObjectName(QStringLiteral("galleryWindow"));
    window.setLocale(look.locale());
    window.setLayoutDirection(look.arabic ? Qt::RightToLeft : Qt::LeftToRight);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qv2Palette(look.dark).mainBg());
    window.setPalette(palette);
    window.resize(entry.size);
    window.show();
}

void closeDialogsOf(QWidget& window)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &window && top->parentWidget() && top->parentWidget()->window() == &window)
            top->hide();
}

QStringList visibleTexts(QWidget& window)
{
    QStringList out;
    textsOf(window, out);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &window && top->isVisible() && top->parentWidget() && top->parentWidget()->window() == &window)
            textsOf(*top, out);
    return out;
}

QStringList textDifferences(const QStringList& switchedTexts, const QStringList& builtTexts)
{
    QMap<QString, int> count;
    for (const QString& t : switchedTexts)
        ++count[t];
    for (const QString& t : builtTexts)
        --count[t];
    QStringList out;
    for (auto it = count.cbegin(); it != count.cend(); ++it) {
        if (it.value() > 0)
            out << QStringLiteral("  left after the switch: ") + it.key();
        else if (it.value() < 0)
            out << QStringLiteral("  missing after the switch: ") + it.key();
    }
    return out;
}

int languageSweep(const QString& filter)
{
    int differing = 0;
    for (const Entry& entry : entries()) {
        if (!filter.isEmpty() && !entry.name.contains(filter))
            continue;
        for (const bool fromArabic : {false, true}) {
            const QStringList diff = textDifferences(switched(entry, fromArabic), built(entry, fromArabic));
            if (diff.isEmpty())
                continue;
            ++differing;
            std::printf("%s, %s:\n%s\n", qPrintable(entry.name), fromArabic ? "Arabic to English" : "English to Arabic",
                        qPrintable(diff.join(u'\n')));
        }
    }
    return differing;
}

} // namespace orv::gallery
