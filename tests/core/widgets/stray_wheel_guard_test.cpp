/*
 * Drives one wheel notch over a value-editing widget and checks who gets it once the guard is
 * installed on the application: the widget or the page that scrolls around it. wheelBoxKinds
 * supplies the widgets with a way to read each one's value as text, so both tests run the same
 * steps over every kind. WheelPage builds and activates a fresh window per kind, and
 * wheelDownOverBox sends the notch. The tests then compare the value text before and after and
 * look at the scroll position. Focus has to be set after the page is built and before the notch,
 * because the outcome depends on it.
 */
#include "core/widgets/stray_wheel_guard.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

#include <gtest/gtest.h>

namespace orv {
namespace {

// make returns a new widget without a parent, which the layout in WheelPage then takes over. value
// turns the state into text so that one comparison fits every kind.
struct WheelBoxKind {
    const char* name;
    std::function<QWidget*()> make;
    std::function<QString(QWidget*)> value;
};

// Each starting value leaves room for a notch down to change it, or the checks for a changed value
// could not pass: the spin boxes start at 5 in 0 to 10 and the slider at 50 in 0 to 100.
std::vector<WheelBoxKind> wheelBoxKinds()
{
    auto combo = [](bool editable) {
        auto* box = new QComboBox;
        box->setEditable(editable);
        // Adding items to an empty combo box makes the first one current, so the box starts at
        // Tablet and a notch down has Syrup to move to.
        box->addItems({QStringLiteral("Tablet"), QStringLiteral("Syrup"), QStringLiteral("Drops")});
        return box;
    };
    auto comboValue = [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); };
    // QAbstractSpinBox is the common base of the two spin boxes and the date edit, so one reader
    // serves all three.
    auto spinValue = [](QWidget* w) { return static_cast<QAbstractSpinBox*>(w)->text(); };
    return {
        {"combo", [=] { return combo(false); }, comboValue},
        {"editable combo", [=] { return combo(true); }, comboValue},
        {"spin box",
         [] {
             auto* box = new QSpinBox;
             box->setRange(0, 10);
             box->setValue(5);
             return box;
         },
         spinValue},
        {"double spin box",
         [] {
             auto* box = new QDoubleSpinBox;
             box->setRange(0, 10);
             box->setValue(5);
             return box;
         },
         spinValue},
        {"date edit", [] { return new QDateEdit(QDate(2026, 3, 10)); }, spinValue},
        {"slider",
         [] {
             auto* box = new QSlider(Qt::Horizontal);
             box->setRange(0, 100);
             box->setValue(50);
             return box;
         },
         [](QWidget* w) { return QString::number(static_cast<QSlider*>(w)->value()); }},
    };
}

// A window with the box at the top of a page taller than its scrolling area,
// or, without `scrolled`, the box alone in the window.
struct WheelPage {
    QWidget window;
    QScrollArea* area = nullptr;
    QWidget* box = nullptr;

    WheelPage(const WheelBoxKind& kind, bool scrolled)
    {
        installStrayWheelGuard(*QCoreApplication::instance());
        auto* outer = new QVBoxLayout(&window);
        box = kind.make();
        if (scrolled) {
            area = new QScrollArea;
            area->setWidgetResizable(true);
            auto* content = new QWidget;
            auto* column = new QVBoxLayout(content);
            column->addWidget(box);
            // The spacing makes the content far taller than the 240 pixel window. Without it the
            // scroll bar would have no range and its value would stay 0 even when the page
            // received the wheel.
            column->addSpacing(2000);
            area->setWidget(content);
            outer->addWidget(area);
        } else {
            outer->addWidget(box);
        }
        window.resize(320, 240);
        window.show();
        QApplication::setActiveWindow(&window);
        // Keyboard focus needs an active window, so the focus checks in the tests rely on this
        // wait. A fatal ASSERT cannot be used in a constructor, hence EXPECT.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // A wheel notch down over the box, as the window system delivers it.
    void wheelDownOverBox()
    {
        const QPoint inWindow = box->mapTo(&window, box->rect().center());
        // childAt returns the innermost child at that point, which may be a part inside the box,
        // such as the line edit of an editable combo box. The position is therefore mapped again
        // into that receiver.
        QWidget* receiver = window.childAt(inWindow);
        ASSERT_TRUE(receiver);
        const QPointF local = receiver->mapFrom(&window, inWindow);
        // The angle is given in eighths of a degree, so -120 is 15 degrees, one usual notch,
        // towards the user.
        QWheelEvent wheel(local, receiver->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Straight to notify, as the toolkit's own tests do: sendEvent would
        // clear the spontaneous mark, and with it the wheel's propagation.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        QCoreApplication::instance()->notify(receiver, &wheel);
    }

    int scrolled() const { return area ? area->verticalScrollBar()->value() : 0; }
};

TEST(StrayWheelGuardTest, WheelOverAnUnfocusedBoxInAScrollingAreaScrollsThePageInstead)
{
    for (const auto& kind : wheelBoxKinds()) {
        SCOPED_TRACE(kind.name);
        WheelPage page(kind, true);
        // Putting the focus on the area keeps it off the box, which is the condition this test is
        // about.
        page.area->setFocus();
        const QString before = kind.value(page.box);
        page.wheelDownOverBox();
        EXPECT_EQ(kind.value(page.box), before) << "the box is unchanged";
        EXPECT_FALSE(page.box->hasFocus()) << "the wheel gives no focus";
        EXPECT_GT(page.scrolled(), 0) << "the page scrolled";
    }
}

TEST(StrayWheelGuardTest, BoxWithTheFocusOrOutsideAScrollingAreaTakesTheWheel)
{
    for (const auto& kind : wheelBoxKinds()) {
        SCOPED_TRACE(kind.name);
        {
            WheelPage page(kind, true);
            page.box->setFocus();
            ASSERT_TRUE(page.box->hasFocus());
            const QString before = kind.value(page.box);
            page.wheelDownOverBox();
            EXPECT_NE(kind.value(page.box), before) << "a focused box takes the wheel";
            EXPECT_EQ(page.scrolled(), 0);
        }
        // The block above has ended, so the first window is gone before this one opens. Here area
        // stays null and there is no page to scroll.
        WheelPage alone(kind, false);
        const QString before = kind.value(alone.box);
        alone.wheelDownOverBox();
        EXPECT_NE(kind.value(alone.box), before) << "outside a scrolling area nothing scrolls instead";
    }
}

} // namespace
} // namespace orv
