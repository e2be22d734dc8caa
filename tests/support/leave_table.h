#pragma once
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/responsive_modal.h"
#include "support/discard_question.h"

#include <QApplication>
#include <QLocale>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orv::test {

// A place that holds typed work, as the leave table drives it.
struct LeavePlace {
    std::function<void(const QLocale&)> open; // opens it untouched, in that language
    std::function<QWidget*()> window;         // the window it is open in
    std::function<void()> type;    // types into it
    std::function<bool()> isOpen;
    std::vector<std::pair<std::string, std::function<void()>>> ways; // each way of closing it
    std::function<void()> cleanUp; // after each case, whatever was left open
};

inline void leaveTableSettle()
{
    for (int i = 0; i < 6; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Closes the modal left open over window without a question, and lets it go.
inline void dismissCurrentModal(const QWidget* window)
{
    if (auto* modal = ResponsiveModal::current(window))
        modal->dismiss();
    leaveTableSettle();
}

// Untouched and typed, each way out, keep and discard, in English and
// Arabic: only typed work asks, with the common question in the place's
// language, and only "Discard" lets the place go.
inline void expectLeaveTable(const LeavePlace& place)
{
    const std::pair<QLocale, QString> languages[] = {
        {QLocale(QLocale::English), QStringLiteral("Discard your changes?")},
        {QLocale(QLocale::Arabic, QLocale::Iraq), QStringLiteral("تجاهل التغييرات؟")},
    };
    for (const auto& [locale, title] : languages) {
        for (const auto& [way, close] : place.ways) {
            for (const char* answer : {"", "keep", "confirm"}) {
                const bool typed = *answer != 0;
                SCOPED_TRACE(locale.name().toStdString() + " " + way + " " + (typed ? answer : "untouched"));
                place.open(locale);
                leaveTableSettle();
                ASSERT_TRUE(place.isOpen());
                if (typed)
                    place.type();
                close();
                leaveTableSettle();
                QWidget* window = place.window();
                auto* question = window->findChild<DestructiveConfirm*>();
                EXPECT_EQ(question != nullptr, typed);
                if (question) {
                    EXPECT_TRUE(discardQuestionTexts(question).contains(title));
                    EXPECT_TRUE(place.isOpen()) << "nothing goes before the answer";
                    answerDiscardQuestion(window, question, QString::fromLatin1(answer));
                    leaveTableSettle();
                    EXPECT_EQ(place.isOpen(), std::string(answer) == "keep");
                } else {
                    EXPECT_FALSE(place.isOpen());
                }
                if (place.cleanUp)
                    place.cleanUp();
                leaveTableSettle();
            }
        }
    }
}

} // namespace orv::test
