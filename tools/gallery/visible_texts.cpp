/*
 * Gathers the texts a window shows and compares two such lists. visibleTexts() walks the window
 * and then the visible dialogs parented in it, with textsOf() adding to one shared list.
 * textDifferences() ignores order and compares only how often each line occurs.
 */
#include "visible_texts.h"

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

namespace orv {

namespace {

void textsOf(QWidget& root, bool onScreenOnly, QStringList& out)
{
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    for (QWidget* w : widgets) {
        // Child dialogs are also found by findChildren; the window test leaves them to their own
        // call, so their texts are not listed twice. A widget scrolled out of view is still
        // visible to Qt, but its visible region is empty.
        if (!w->isVisible() || w->window() != root.window() || (onScreenOnly && w->visibleRegion().isEmpty()))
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
            // Placeholders are added even when the field has text, so one left in the old language
            // is found behind a filled field too.
            add(text->toPlainText());
            add(text->placeholderText());
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            add(plain->toPlainText());
            add(plain->placeholderText());
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // Only the chosen entry counts; the other entries of the list are not read.
            add(combo->currentText());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            add(group->title());
        }
    }
}

} // namespace

QStringList visibleTexts(QWidget& window, bool onScreenOnly)
{
    QStringList out;
    textsOf(window, onScreenOnly, out);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &window && top->isVisible() && top->parentWidget() && top->parentWidget()->window() == &window)
            textsOf(*top, onScreenOnly, out);
    return out;
}

QStringList textDifferences(const QStringList& switchedTexts, const QStringList& builtTexts)
{
    // Switched texts count up and built ones down. "QLabel: Save" shown twice after the switch and
    // once when built ends at 1 and is reported once as left; equal counts end at 0 and say
    // nothing. The map keeps the lines sorted by text.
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

} // namespace orv
