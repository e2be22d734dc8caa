/*
 * Drives the dialog pieces as real widgets and checks them by geometry, synthetic input and
 * grabbed pixels. The usual path is a ModalShell built inside the callback of
 * ResponsiveModal::openFilling: the shell lays out the card, while the modal around it owns the
 * barrier, the busy state and the ways out. ModalActions, the form field, the patient line and the
 * gender picker are also built alone, then placed together in one card for each theme and
 * language. Motion and the application theme are global state, so the tests that change them put
 * them back afterwards.
 */
#include "core/widgets/modal_kit/modal_actions.h"
#include "core/widgets/modal_kit/modal_shell.h"

#include "core/theme/app_theme.h"
#include "core/theme/motion.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/responsive_modal.h"

#include "support/accessibility_sweep.h"
#include "support/layout_check.h"
#include "support/task_runner.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

// Motion is a process-wide switch. It is off during each test so that sizes, visibility and pixels
// can be read straight after a call, and on again afterwards so that later tests in the same
// binary do not inherit the setting.
class ModalKitTest : public ::testing::Test {
protected:
    void SetUp() override { Motion::setEnabled(false); }
    void TearDown() override { Motion::setEnabled(true); }
    // The widget has no parent; the caller passes it on as a shell's body. Only the minimum height
    // is set, so the width stays free for the card to decide.
    static QWidget* tallBody(int height)
    {
        auto* w = new QWidget;
        w->setMinimumHeight(height);
        return w;
    }
};

// Each case gives a window and limits, then the card size they must lead to. The body asks for
// 2000 pixels of height, more than any of the windows has, so it is the limits that decide and not
// the content.
TEST_F(ModalKitTest, TheCardIsAtMostTheWindowLessNinetySixButAtLeastTwoHundredHighWithSideMargins)
{
    struct Case {
        QSize window;
        std::optional<int> maxHeight;
        int maxWidth;
        int height;
        int width;
    };
    // Worked heights: 250 - 96 = 154 is under the floor, so the card is 200 high; 900 - 96 = 804
    // applies as it stands; an explicit maximum of 500 beats 804. Worked width: a 400 wide window
    // leaves 352, which is 24 free on each side, although 460 was allowed.
    for (const Case& c : {Case{{800, 250}, std::nullopt, 460, 200, 460}, Case{{800, 900}, std::nullopt, 460, 804, 460},
                          Case{{800, 900}, 500, 480, 500, 480}, Case{{400, 900}, std::nullopt, 460, 804, 352}}) {
        // The last argument makes the shell scrollable, which is what lets a 2000 high body live
        // in a card of 200 to 804.
        ModalShell shell(QStringLiteral("Pay for visit"), tallBody(2000), false, {}, c.maxWidth, c.maxHeight,
                         true);
        shell.resize(c.window);
        shell.show();
        EXPECT_EQ(shell.card()->height(), c.height) << c.window.height();
        EXPECT_EQ(shell.card()->width(), c.width) << c.window.width();
        EXPECT_GE(shell.card()->x(), ModalShell::kSideMargin);
    }
    // A short body keeps its own height.
    ModalShell small(QStringLiteral("Remove"), tallBody(40), false, {}, 400, std::nullopt, true);
    // The limit here would be 804 again, so a height below 300 shows that the limit is a ceiling
    // and not a size the card is stretched to.
    small.resize(800, 900);
    small.show();
    EXPECT_LT(small.card()->height(), 300);
}

// The shell lays out the card; the window's modal takes a press beside it,
// Escape and the cross, and refuses all three while busy, when the action
// row is busy too.
TEST_F(ModalKitTest, TheModalClosesTheShellFromTheBarrierEscapeOrCrossButNeverWhileBusy)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    // The close callback only counts and does not dismiss anything, so the same modal stays open
    // and all the ways out can be tried on it one after another.
    int closes = 0;
    ModalShell* shell = nullptr;
    ModalActions* actions = nullptr;
    // The callback has to run before openFilling returns, because the shell and actions pointers
    // it fills in are used right below.
    ResponsiveModal* modal = ResponsiveModal::openFilling(&window, [&](QWidget* host) {
        actions = new ModalActions(QStringLiteral("Cancel"), QStringLiteral("Remove"), {}, {}, true, false, true);
        shell = new ModalShell(QStringLiteral("Remove from queue"), actions, true, [&] { ++closes; }, 400,
                               std::nullopt, false, host);
        return shell;
    });
    ASSERT_TRUE(modal && shell);
    // The shell fills the whole window, so the modal must take the shell's inner card as its card;
    // otherwise no press would count as beside it.
    EXPECT_EQ(modal->card(), shell->card());
    // The card is at most 400 wide in an 800 wide window and keeps a side margin, so x = 5 lies on
    // the barrier.
    const QPoint beside(5, 300);
    // The three ways out in turn: a press on the barrier, Escape, and the cross. While the modal
    // is free each must call the close callback once.
    const auto everyWayOut = [&] {
        QTest::mouseClick(shell, Qt::LeftButton, {}, beside);
        QTest::keyClick(shell, Qt::Key_Escape);
        QTest::mouseClick(shell->closeButton(), Qt::LeftButton, {}, QPoint(15, 15));
    };

    // Busy is set on the modal alone; the action row inside the shell has to follow without being
    // told by the test.
    modal->setBusy(true);
    EXPECT_TRUE(actions->busy());
    everyWayOut();
    EXPECT_EQ(closes, 0) << "nothing closes a busy dialog";
    modal->setBusy(false);
    EXPECT_FALSE(actions->busy());

    // Two presses that must not count as beside the card: one in its middle, sent to the shell,
    // and one near its bottom left corner, sent to the card itself. A press the card let through
    // to the barrier would raise the count.
    QTest::mouseClick(shell, Qt::LeftButton, {}, shell->card()->geometry().center());
    QTest::mouseClick(shell->card(), Qt::LeftButton, {}, QPoint(5, shell->card()->height() - 5));
    EXPECT_EQ(closes, 0) << "the card keeps its taps";
    everyWayOut();
    // One close for each of the three ways. The busy round and the presses on the card added
    // nothing, so the total is exactly 3.
    EXPECT_EQ(closes, 3);
    // Not scrollable: no scroll area of the shell's own.
    EXPECT_EQ(shell->scrollArea(), nullptr);
    // Needed because the counting callback left the modal open.
    modal->dismiss();
}

// The window is dimmed once, by the modal, whichever frame a dialog uses:
// a kit dialog in a filling modal looks beside its card as a card of an
// ordinary modal does, and a filling content laid out as a sheet may leave
// the window undimmed.
TEST_F(ModalKitTest, TheModalPaintsTheOneBarrierUnderEveryFrame)
{
    QWidget window;
    window.resize(800, 600);
    // Gives the window a painted background of its own, so the sampled pixel has a defined colour
    // for the barrier to darken.
    window.setAutoFillBackground(true);
    window.show();
    // Samples one pixel near the window's corner, outside the cards opened here. Pending events
    // run first so that a modal just opened or dismissed is reflected in the grab.
    const auto beside = [&] {
        QApplication::processEvents();
        return window.grab().toImage().pixelColor(10, 10);
    };
    const QColor bare = beside();

    ResponsiveModal* plain = ResponsiveModal::open(&window, [](QWidget* host) { return new QLabel(QStringLiteral("x"), host); });
    const QColor dimmed = beside();
    EXPECT_NE(dimmed, bare);
    plain->dismiss();
    // Runs the pending deferred deletes, which a plain processEvents call may leave waiting, so
    // that nothing of the dismissed modal remains when the bare colour is compared again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(beside(), bare);

    ResponsiveModal* kit = ResponsiveModal::openFilling(&window, [](QWidget* host) -> QWidget* {
        return new ModalShell(QStringLiteral("Pay for visit"), new QLabel(QStringLiteral("body")), false, {}, 460,
                              std::nullopt, false, host);
    });
    EXPECT_EQ(beside(), dimmed) << "dimmed once, not by the shell again";
    // The modal is still open here, with only its barrier switched off, so the pixel must return
    // to the bare colour. That also shows that the shell paints nothing of its own beside the
    // card.
    kit->setBarrierShown(false);
    EXPECT_EQ(beside(), bare);
    kit->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A question is a card of the same modal: the same barrier beside it and
    // the card colour under it, painted by the modal.
    QCoro::Task<bool> question = askDestructiveConfirm(&window, [](const AppLocalizations&) {
        return DestructiveConfirm::Texts{QStringLiteral("Delete the note?"), QStringLiteral("It is gone for good."),
                                         QStringLiteral("Keep"), QStringLiteral("Delete")};
    });
    ResponsiveModal* asked = ResponsiveModal::current(&window);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(beside(), dimmed);
    // Unlike the shell, which fills the window around an inner card, the question's content is
    // itself the card.
    EXPECT_EQ(asked->card(), asked->content());
    // Four pixels in from the left edge at half height falls in the card's padding, clear of the
    // text and the buttons, so the pixel shows the plain card colour.
    const QPoint inCard = asked->content()->mapTo(&window, QPoint(4, asked->content()->height() / 2));
    EXPECT_EQ(window.grab().toImage().pixelColor(inCard), Qv2Palette::of(&window).card());
    // Dismissing comes before awaiting: without an answer the task would have nothing to finish
    // on. A dismissed question counts as "no", so the result is false.
    asked->dismiss();
    EXPECT_FALSE(test::await(std::move(question)));
}

// Runs the action row for both kinds of confirm button, starting busy and then freed, and compares
// the callback counts around the presses.
TEST_F(ModalKitTest, BusyActionsTakeNoTapsShowTheRingAndDimCancel)
{
    int cancels = 0, confirms = 0;
    for (bool destructive : {false, true}) {
        ModalActions actions(QStringLiteral("Cancel"), QStringLiteral("Remove"), [&] { ++cancels; },
                             [&] { ++confirms; }, destructive, true, false);
        actions.resize(400, 44);
        actions.show();
        // The counters run on across both passes, so the busy presses are compared with the count
        // at the start of this pass rather than with zero.
        const int before = cancels + confirms;
        QTest::mouseClick(actions.cancelButton(), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseClick(actions.confirmButton(), Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(cancels + confirms, before);
        EXPECT_TRUE(actions.ring()->isVisible());
        // Being busy must not change the fill: a destructive confirm keeps the red and an ordinary
        // one the brand colour while the ring turns.
        EXPECT_EQ(actions.confirmFill(), destructive ? Qv2Palette(false).pillRed().fg : QColor::fromRgba(brand::primary));
        actions.setBusy(false);
        EXPECT_FALSE(actions.ring()->isVisible());
        QTest::mouseClick(actions.cancelButton(), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseClick(actions.confirmButton(), Qt::LeftButton, {}, QPoint(10, 10));
    }
    // One accepted press per pass over two passes gives 2 for each button; a press taken while
    // busy would make it more.
    EXPECT_EQ(cancels, 2);
    EXPECT_EQ(confirms, 2);
    // The cancel button is drawn fainter while busy (over the same backdrop).
    ModalActions dim(QStringLiteral("Cancel"), QStringLiteral("OK"), {}, {}, false, false, true);
    dim.resize(400, 44);
    // The same point of the same button is sampled before and after setBusy, at half the row's
    // height of 44, so only the busy state can account for a different colour.
    const QColor idle = dim.cancelButton()->grab().toImage().pixelColor(20, 22);
    dim.setBusy(true);
    const QColor busy = dim.cancelButton()->grab().toImage().pixelColor(20, 22);
    EXPECT_NE(busy, idle);
}

// The match is exact: a capital letter, a leading space or an empty text leaves nothing chosen
// instead of being tidied up. Wrong data therefore shows as no choice while the value itself is
// kept as given.
TEST_F(ModalKitTest, GenderPickerChoosesOnlyTheExactWireTextAndHandsTheTappedValueOn)
{
    struct Case {
        const char* value;
        std::optional<QString> chosen;
    };
    for (const Case& c : {Case{"male", QStringLiteral("male")}, Case{"female", QStringLiteral("female")},
                          Case{"Male", std::nullopt}, Case{" female", std::nullopt}, Case{"", std::nullopt}}) {
        QStringList handed;
        ModalGenderPicker picker(QString::fromLatin1(c.value), false, [&](const QString& v) { handed << v; });
        picker.resize(300, 44);
        picker.show();
        EXPECT_EQ(picker.chosen(), c.chosen) << c.value;
        // Pressed twice on purpose. The second press hands "male" on again, so a press neither
        // toggles the choice off nor is dropped as a repeat, even in the case where "male" was
        // already chosen.
        QTest::mouseClick(picker.segment(QStringLiteral("male")), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseClick(picker.segment(QStringLiteral("male")), Qt::LeftButton, {}, QPoint(10, 10));
        // The extra parentheses keep the comma inside the braces from being read as a separator of
        // macro arguments.
        EXPECT_EQ(handed, (QStringList{QStringLiteral("male"), QStringLiteral("male")})) << c.value;
        // The picker itself does not change; its owner sets the value.
        EXPECT_EQ(picker.value(), QString::fromLatin1(c.value));
    }
}

TEST_F(ModalKitTest, FieldErrorsPatientLinesAndInputsAsSpecified)
{
    ModalFormField none(QStringLiteral("Visit fee (IQD)"), new QLineEdit, false);
    EXPECT_EQ(none.errorLabel(), nullptr);
    // An error that is present but empty is not the same as no error: it still gets a label and
    // takes up height. Only nullopt removes the label, as the setError call below checks.
    ModalFormField empty(QStringLiteral("Visit fee (IQD)"), new QLineEdit, false, QString());
    ASSERT_TRUE(empty.errorLabel());
    EXPECT_GT(empty.sizeHint().height(), none.sizeHint().height());
    empty.setError(std::nullopt);
    EXPECT_EQ(empty.errorLabel(), nullptr);

    const QString longName = QStringLiteral("Zainab Abdulrahman Mohammed Al-Husseini Al-Baghdadi");
    ModalPatientLine line(false, longName);
    // 200 pixels are too few for the long name, so the shown text must end in the ellipsis
    // character, U+2026.
    line.resize(200, 30);
    line.show();
    EXPECT_TRUE(line.shownName().endsWith(QChar(0x2026)));
    EXPECT_EQ(line.pill(), Qv2Palette(false).numNeutral());
    ModalPatientLine red(true, QStringLiteral("<b>Ali</b>"), Qv2Palette(true).pillRed());
    red.resize(300, 30);
    red.show();
    // A name is data and not markup. The tags must show as typed, which needs the plain text
    // format, since a QLabel left to its default would detect them and render bold text.
    EXPECT_EQ(red.shownName(), QStringLiteral("<b>Ali</b>"));
    EXPECT_EQ(red.findChild<QLabel*>()->textFormat(), Qt::PlainText);

    ModalInlineError error(QStringLiteral("Check your connection and try again."), false);
    EXPECT_TRUE(error.label()->wordWrap());

    QLineEdit field;
    // The last argument marks the field as wrong, which puts the red into its style sheet. The
    // second call leaves it out and must clear the red, so each call has to replace the earlier
    // styling instead of adding to it.
    modalInputDecoration(&field, false, QStringLiteral("Add a note…"), true);
    EXPECT_EQ(field.placeholderText(), QStringLiteral("Add a note…"));
    EXPECT_TRUE(field.styleSheet().contains(Qv2Palette(false).pillRed().fg.name(QColor::HexArgb)));
    modalInputDecoration(&field, false);
    EXPECT_FALSE(field.styleSheet().contains(Qv2Palette(false).pillRed().fg.name(QColor::HexArgb)));
}

// The kit's pieces in one card, painted and laid out whole in the four looks.
TEST_F(ModalKitTest, TheKitRendersInEveryLook)
{
    // Light and dark by English and Arabic gives four passes. The window is local to the pass, so
    // each look starts with fresh widgets.
    for (bool dark : {false, true}) {
        for (bool arabic : {false, true}) {
            const QLocale locale(arabic ? QLocale::Arabic : QLocale::English);
            // Applied to the whole application before any widget is built, so that the pieces are
            // created under the look being tested.
            AppTheme::apply(AppTheme::of(dark, locale), qApp);
            QWidget window;
            window.setLocale(locale);
            // Set by hand because giving a widget a locale does not turn its layout direction.
            window.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
            window.resize(640, 620);
            auto* body = new QWidget;
            auto* column = new QVBoxLayout(body);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(14);
            column->addWidget(new ModalPatientLine(dark, arabic ? QStringLiteral("زينب علي") : QStringLiteral("Zainab Ali")));
            auto* fee = new QLineEdit(arabic ? QStringLiteral("٢٥٠٠٠") : QStringLiteral("25000"));
            modalInputDecoration(fee, dark, {}, true);
            column->addWidget(new ModalFormField(arabic ? QStringLiteral("رسم الزيارة (د.ع)") : QStringLiteral("Visit fee (IQD)"),
                                                 fee, dark, arabic ? QStringLiteral("يرجى إدخال رسم الزيارة")
                                                                          : QStringLiteral("Please enter the visit fee")));
            column->addWidget(new ModalGenderPicker(QStringLiteral("female"), dark, {}));
            column->addWidget(new ModalInlineError(arabic ? QStringLiteral("تعذر الاتصال بالخادم.")
                                                                 : QStringLiteral("Could not reach the server."), dark));
            column->addWidget(new ModalActions(arabic ? QStringLiteral("إلغاء") : QStringLiteral("Cancel"),
                                               arabic ? QStringLiteral("تأكيد الدفع") : QStringLiteral("Confirm payment"),
                                               {}, {}, false, false, dark));
            window.show();
            ModalShell* shell = nullptr;
            ResponsiveModal::openFilling(&window, [&](QWidget* host) {
                shell = new ModalShell(arabic ? QStringLiteral("ادفع رسم الزيارة") : QStringLiteral("Pay for visit"),
                                       body, dark, {}, 460, std::nullopt, true, host);
                return shell;
            });
            ASSERT_TRUE(shell);
            QApplication::processEvents();
            const QImage picture = window.grab().toImage();
            // The barrier is dimmed and the card painted in the card colour.
            const QPoint card = shell->card()->mapTo(&window, QPoint(shell->card()->width() / 2, 8));
            EXPECT_NE(picture.pixelColor(5, 5), picture.pixelColor(card));
            EXPECT_EQ(picture.pixelColor(card), Qv2Palette(dark).card());
            // The name identifies the look in the checks, for example modal_kit_ar_dark for the
            // Arabic dark pass.
            test::expectSoundLayout(window, QStringLiteral("modal_kit_%1_%2")
                                                .arg(arabic ? QStringLiteral("ar") : QStringLiteral("en"),
                                                     dark ? QStringLiteral("dark") : QStringLiteral("light")));
            test::expectEveryControlFound(window, QStringLiteral("modal_kit_%1_%2")
                                                      .arg(arabic ? QStringLiteral("ar") : QStringLiteral("en"),
                                                           dark ? QStringLiteral("dark") : QStringLiteral("light")));
        }
    }
    // The theme belongs to the application and would outlast this test; without this, later tests
    // would run in the dark Arabic look of the last pass.
    AppTheme::apply(AppTheme::lightTheme(QLocale(QLocale::English)), qApp);
}

} // namespace
} // namespace orv
