#pragma once
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/responsive_modal.h"

#include <QApplication>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTest>

namespace orv::test {

// Answers an open discard question as a user does: "keep", "confirm", or
// "barrier" (a click outside it), then lets the answer settle.
inline void answerDiscardQuestion(QWidget* window, DestructiveConfirm* question, const QString& answer)
{
    const auto press = [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); };
    if (answer == u"barrier")
        QTest::mouseClick(ResponsiveModal::current(window), Qt::LeftButton, {}, QPoint(3, 3));
    else
        press(answer == u"keep" ? question->keepButton() : question->confirmButton());
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// The texts the question shows (title, body, buttons' labels aside).
inline QStringList discardQuestionTexts(const DestructiveConfirm* question)
{
    QStringList texts;
    for (const QLabel* l : question->findChildren<QLabel*>())
        texts << l->text();
    return texts;
}

} // namespace orv::test
