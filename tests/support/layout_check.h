#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

class QWidget;

namespace orv::test {

// What is wrong with the laid-out screen under root, one line per fault
// naming the widget: a shown label or button whose text does not fit its
// contents (word wrap counted), a shown child outside its parent (or content
// wider than a scroll area that cannot scroll sideways), a row or grid whose
// first item is not at the interface's start side (the left inside a control
// kept left to right by keepLeftToRight), and a label whose text
// stands away from the side its alignment asks for in the interface's
// direction (a Latin name on an Arabic page starts at the right), an elided
// label cut while the rows around it leave room for its whole text, a kit
// control that paints an interface label cut (or data cut beside room, as
// it reports through elidePainted), and a bar
// laid over content by hand that covers a field no scrolling brings out from
// under it. The interface's direction is root's. Root must be shown and
// settled.
QStringList layoutFaults(const QWidget& root);

// Lets posted layout requests run: each level of layouts asks the one above
// it in a later turn of the event loop.
inline void settleLayouts()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

// The check for a test: fails with every fault found, naming `where`.
inline void expectSoundLayout(const QWidget& root, const QString& where)
{
    const QStringList faults = layoutFaults(root);
    EXPECT_TRUE(faults.isEmpty()) << where.toStdString() << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
}

} // namespace orv::test
