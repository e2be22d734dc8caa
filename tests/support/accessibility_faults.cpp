/*
 * Walks the widgets under a root, keeps those that are shown, enabled and operable, and asks Qt's
 * accessibility for the role and name of each. The result is text for a test or tool to print; an
 * empty list means no fault was found.
 */
#include "support/accessibility_faults.h"

#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QWidget>

namespace orv::test {

namespace {

bool takesClick(const QWidget& w)
{
    if (qobject_cast<const QAbstractButton*>(&w))
        return true;
    if (const auto* kit = qobject_cast<const Qv2Hover*>(&w))
        return kit->hasTap();
    // cursor() falls back to the parent's when a widget has none of its own, so without the
    // attribute test a label inside a clickable card would count as clickable too.
    return w.testAttribute(Qt::WA_SetCursor) && w.cursor().shape() == Qt::PointingHandCursor;
}

bool operable(const QWidget& w) { return (w.focusPolicy() & Qt::TabFocus) || takesClick(w); }

QString describe(const QWidget& w)
{
    QString d = QString::fromLatin1(w.metaObject()->className());
    if (!w.objectName().isEmpty())
        d += QStringLiteral(" \"") + w.objectName() + u'"';
    for (const QWidget* p = w.parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty()) {
            d += QStringLiteral(" in \"") + p->objectName() + u'"';
            break;
        }
    return d;
}

} // namespace

QStringList accessibilityFaults(const QWidget& root)
{
    QStringList faults;
    QList<QWidget*> all = root.findChildren<QWidget*>();
    // findChildren leaves out the root itself.
    all.prepend(const_cast<QWidget*>(&root));
    for (QWidget* w : all) {
        if (!w->isVisible() || !w->isEnabled() || !operable(*w))
            continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        if (!iface) {
            faults << describe(*w) + QStringLiteral(": no accessibility");
            continue;
        }
        // Role and name are checked separately, so a control lacking both gives two lines.
        const QAccessible::Role role = iface->role();
        if (role == QAccessible::Client || role == QAccessible::Whitespace || role == QAccessible::NoRole)
            faults << describe(*w) + QStringLiteral(": no role");
        if (iface->text(QAccessible::Name).trimmed().isEmpty())
            faults << describe(*w) + QStringLiteral(": no name");
    }
    return faults;
}

} // namespace orv::test
