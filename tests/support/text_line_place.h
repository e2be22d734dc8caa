#pragma once

#include <QApplication>
#include <QRectF>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTest>
#include <QTextLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace orv::test {

// Where the first line of a text field stands in its viewport, "left",
// "right" or "middle", and at which end its first character is.
struct LinePlace {
    QString edge;
    QString firstCharacter;
};

inline LinePlace firstLinePlace(QTextDocument& document, const QWidget& viewport)
{
    QApplication::processEvents();
    const QTextLine line = document.firstBlock().layout()->lineAt(0);
    const QRectF text = line.naturalTextRect();
    const qreal width = viewport.width();
    const QString edge = text.left() < 12 ? QStringLiteral("left")
                       : text.right() > width - 12 ? QStringLiteral("right")
                                                    : QStringLiteral("middle");
    const qreal first = line.cursorToX(0);
    return {edge, qAbs(first - text.left()) < qAbs(first - text.right()) ? QStringLiteral("left")
                                                                         : QStringLiteral("right")};
}

// Empties a text field and types the text into it key by key, each key
// carrying its character (QTest has no keys for Arabic letters); then where
// its first line stands.
template <typename Edit>
LinePlace typedFirstLine(Edit* edit, const QString& text)
{
    edit->clear();
    edit->setFocus();
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    return firstLinePlace(*edit->document(), *edit->viewport());
}

// On an Arabic page a typed line starts at the right edge, an Arabic line read
// from the right and an English one still from the left.
template <typename Edit>
void expectTypedLinesStartAtTheRight(Edit* edit)
{
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->layoutDirection(), Qt::RightToLeft);
    const struct {
        QString text;
        QString firstCharacter;
    } lines[] = {{QStringLiteral("المريض يراجع بعد أسبوع"), QStringLiteral("right")},
                 {QStringLiteral("Call first"), QStringLiteral("left")}};
    for (const auto& line : lines) {
        const LinePlace place = typedFirstLine(edit, line.text);
        EXPECT_EQ(edit->toPlainText(), line.text);
        EXPECT_EQ(place.edge, QStringLiteral("right")) << line.text.toStdString();
        EXPECT_EQ(place.firstCharacter, line.firstCharacter) << line.text.toStdString();
    }
}

} // namespace orv::test
