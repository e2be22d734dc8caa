#include "features/auth/presentation/widgets/otp_input.h"

#include "support/accessibility_sweep.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

class OtpInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        input = new OtpInput([this](const QString& code) { reported << code; }, controller, &window);
        window.resize(480, 120);
        window.show();
        QCoreApplication::processEvents();
    }
    void TearDown() override { QApplication::clipboard()->clear(); }

    QString boxes() const
    {
        QStringList parts;
        for (int i = 0; i < OtpInput::kLength; ++i)
            parts << (input->box(i)->text().isEmpty() ? QStringLiteral("_") : input->box(i)->text());
        return parts.join(QString());
    }
    void paste(int box, const QString& text)
    {
        QApplication::clipboard()->setText(text);
        input->box(box)->setFocus();
        input->box(box)->selectAll();
        QTest::keyClick(input->box(box), Qt::Key_V, Qt::ControlModifier);
    }

    OtpController controller; // outlives the input
    QWidget window;
    OtpInput* input = nullptr;
    QStringList reported;
};

TEST_F(OtpInputTest, StartsFocusedAndTypingMovesAlong)
{
    EXPECT_TRUE(input->box(0)->hasFocus());
    QTest::keyClicks(input->box(0), QStringLiteral("1"));
    EXPECT_TRUE(input->box(1)->hasFocus());
    // Anything but a digit never reaches a box.
    QTest::keyClicks(input->box(1), QStringLiteral("x"));
    EXPECT_EQ(boxes(), QStringLiteral("1_____"));
    QTest::keyClicks(input->box(1), QStringLiteral("2"));
    // A second digit typed into a filled box moves on to the next one.
    input->box(1)->setFocus();
    input->box(1)->end(false);
    QTest::keyClicks(input->box(1), QStringLiteral("3"));
    EXPECT_EQ(boxes(), QStringLiteral("123___"));
    EXPECT_TRUE(input->box(3)->hasFocus());
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(OtpInputTest, PastesSpreadOverTheBoxes)
{
    struct Case {
        int box;
        QString text;
        QString expected;
        int focused; // -1: no box has the focus
        QStringList reported;
    };
    const Case cases[] = {
        {2, QStringLiteral("123456"), QStringLiteral("123456"), -1, {QStringLiteral("123456")}},
        {2, QStringLiteral("12"), QStringLiteral("__12__"), 4, {}},
        {4, QStringLiteral("12345678"), QStringLiteral("123456"), -1, {QStringLiteral("123456")}},
        {0, QStringLiteral("١٢٣ ٤٥٦"), QStringLiteral("123456"), -1, {QStringLiteral("123456")}},
        {1, QStringLiteral("12-3"), QStringLiteral("_123__"), 4, {}},
    };
    for (const Case& c : cases) {
        controller.clear();
        reported.clear();
        paste(c.box, c.text);
        EXPECT_EQ(boxes(), c.expected) << c.text.toStdString();
        for (int i = 0; i < OtpInput::kLength; ++i)
            EXPECT_EQ(input->box(i)->hasFocus(), i == c.focused) << c.text.toStdString() << " box " << i;
        EXPECT_EQ(reported, c.reported) << c.text.toStdString();
    }
    EXPECT_EQ(controller.value(), QStringLiteral("_123__").remove(u'_'));
}

TEST_F(OtpInputTest, BackspaceStepsBackAndACodeIsReportedOnceUntilEmptied)
{
    paste(0, QStringLiteral("123456"));
    EXPECT_EQ(reported, QStringList{QStringLiteral("123456")});

    // The same complete code is not reported twice.
    paste(0, QStringLiteral("123456"));
    EXPECT_EQ(reported.size(), 1);

    // Backspace in the last box deletes its digit; the next Backspace in the
    // now empty box empties the one before and moves there.
    input->box(5)->setFocus();
    QTest::keyClick(input->box(5), Qt::Key_Backspace);
    EXPECT_EQ(boxes(), QStringLiteral("12345_"));
    QTest::keyClick(input->box(5), Qt::Key_Backspace);
    EXPECT_EQ(boxes(), QStringLiteral("1234__"));
    EXPECT_TRUE(input->box(4)->hasFocus());

    // Refilled with the same code: reported again.
    QTest::keyClicks(input->box(4), QStringLiteral("56"));
    EXPECT_EQ(reported, (QStringList{QStringLiteral("123456"), QStringLiteral("123456")}));

    // Backspace in an empty first box does nothing.
    controller.clear();
    QTest::keyClick(input->box(0), Qt::Key_Backspace);
    EXPECT_EQ(boxes(), QStringLiteral("______"));
    EXPECT_TRUE(input->box(0)->hasFocus());
}

// A screen reader tells the boxes apart by place, in the language shown.
TEST_F(OtpInputTest, EveryBoxIsNamedByItsPlaceInBothLanguages)
{
    test::expectEveryControlFound(window, QStringLiteral("code boxes, en"));
    EXPECT_EQ(input->box(0)->accessibleName(), QStringLiteral("Code digit 1 of 6"));
    window.setLocale(QLocale(QLocale::Arabic));
    QCoreApplication::processEvents();
    test::expectEveryControlFound(window, QStringLiteral("code boxes, ar"));
    // Its digits are Arabic-Indic, and the digit localization keeps the text
    // between its direction marks, as every localized number.
    EXPECT_EQ(input->box(5)->accessibleName(), QChar(0x200E) + QStringLiteral("رقم الرمز ٦ من ٦") + QChar(0x200E));
}

TEST(OtpControllerTest, WithoutAnInputEverythingIsInert)
{
    OtpController controller;
    EXPECT_EQ(controller.value(), QString());
    controller.clear();
    controller.focus();
    {
        OtpInput input({}, controller);
        input.box(0)->setText(QStringLiteral("٧"));
        EXPECT_EQ(controller.value(), QStringLiteral("7"));
    }
    EXPECT_EQ(controller.value(), QString());
}

} // namespace
} // namespace orv
