/*
 * Drives the kit's hover boxes, buttons, painted rows, chips and section headers with synthetic
 * mouse, key and enter events, then reads back their state, colours, sizes or pixels. The
 * accessibility tests take a second path: they ask Qt for a widget's accessible interface and act
 * through that tree, so the result must agree with what a click does. Most widgets live on the
 * stack, or under a stack window that owns them. The application theme is shared by the whole
 * process, and the last test, which switches it, ends on the light theme.
 */
#include "core/theme/app_theme.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_chips.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/qv2_section_header.h"

#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace orv {
namespace {

// Delivers the enter event synchronously, so hover state can be read on the next line without
// moving the real cursor. The first two positions are the local and the window one; they may be
// equal here because the callers pass top-level widgets.
void hover(QWidget* w)
{
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(w, &e);
}

TEST(Qv2HoverTest, TracksHoverAndPressAndRunsTheTapOnRelease)
{
    // Counting taps rather than setting a flag lets the test tell a release that runs the action
    // once from a press and release that both run it.
    int taps = 0;
    Qv2HoverBox box([](QPainter&, const QRect&, bool, bool) {});
    box.resize(40, 40);
    box.setOnTap([&] { ++taps; });
    box.show();
    hover(&box);
    EXPECT_TRUE(box.hovered());
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(box.pressed());
    EXPECT_EQ(taps, 0);
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(box.pressed());
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(box.cursor().shape(), Qt::PointingHandCursor);

    // An empty function takes the action away again. The box must then go back to the arrow cursor
    // and no longer enter the pressed state, although it took presses a moment ago.
    box.setOnTap({});
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(box.pressed());
    EXPECT_EQ(box.cursor().shape(), Qt::ArrowCursor);
}

// Qt creates the interface on the first request and keeps it in its own cache, so callers must not
// delete what they get.
QAccessibleInterface* accessible(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

// A kit control with an action is a Tab stop pressed by Space or Enter; a
// ring shows it only while focus came from the keyboard, and a click neither
// focuses it nor changes its look.
TEST(Qv2HoverTest, TabReachesAnActionInReadingOrderAndTheKeysPressIt)
{
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    int first = 0, second = 0;
    // This box has neither a tooltip nor an accessible name, so the name "Save" checked at the end
    // can come only from the text its painter draws.
    auto* a = new Qv2HoverBox([](QPainter& p, const QRect& r, bool, bool) { p.drawText(r, QStringLiteral("Save")); }, &window);
    auto* picture = new Qv2HoverBox([](QPainter&, const QRect&, bool, bool) {}, &window);
    auto* b = new Qv2HoverBox([](QPainter&, const QRect&, bool, bool) {}, &window);
    a->setOnTap([&] { ++first; });
    b->setOnTap([&] { ++second; });
    b->setToolTip(QStringLiteral("Delete"));
    // The layout order is the expected reading order: field, a, picture, b. Tab from the field
    // must therefore land on a, then on b, since picture has no action.
    for (QWidget* w : std::initializer_list<QWidget*>{field, a, picture, b}) {
        w->setMinimumSize(40, 30);
        row->addWidget(w);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Focus starts on the field with a reason that is not a keyboard one, so the Tab press below
    // is the first keyboard move.
    field->setFocus(Qt::OtherFocusReason);

    // Finds the focus ring by its traits, since the box is not asked for it: a visible direct
    // child that lets mouse events through. A hidden ring counts as no ring, so it does not matter
    // whether the child is kept or deleted when focus leaves.
    const auto ring = [](QWidget* w) {
        for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible() && child->testAttribute(Qt::WA_TransparentForMouseEvents))
                return true;
        return false;
    };
    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), a);
    EXPECT_TRUE(ring(a));
    // Space and Return must each press once, which gives the 2 below; a key that acted on both
    // press and release would give more.
    QTest::keyClick(a, Qt::Key_Space);
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_EQ(first, 2);
    // The picture that does nothing is passed over.
    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), b);
    EXPECT_FALSE(ring(a));
    // Enter on the number pad is a key code of its own, distinct from Return, so it needs its own
    // check.
    QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(second, 1);
    // Going backwards is keyboard focus too: from b the picture is passed over again, and the ring
    // comes back on a.
    QTest::keyClick(&window, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), a);
    EXPECT_TRUE(ring(a));

    // A click runs the action without taking the focus or drawing a ring.
    field->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(second, 2);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_FALSE(ring(b));

    // What a screen reader is told: the painted text, else the tooltip; the
    // picture is no button. Pressing through the tree is a click.
    EXPECT_EQ(accessible(a)->role(), QAccessible::Button);
    EXPECT_EQ(accessible(a)->text(QAccessible::Name), QStringLiteral("Save"));
    EXPECT_EQ(accessible(b)->text(QAccessible::Name), QStringLiteral("Delete"));
    EXPECT_EQ(accessible(picture)->role(), QAccessible::Graphic);
    // The two keys brought the count to 2, so 3 shows that the accessible press runs the same
    // action exactly once.
    accessible(a)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(first, 3);
}

// A plain widget that takes a click is a button named by what it shows; a
// row is a list item named by its texts, its own buttons left out; a plain
// container stays a client area.
TEST(Qv2AccessibleTest, PlainWidgetsAreNamedByWhatTheyShow)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* container = new QWidget(&window);
    auto* clickable = new QWidget(&window);
    // No role is set on this widget. The pointing-hand cursor is what marks it as clickable, and
    // its label supplies the name; container has neither and keeps Qt's default role.
    clickable->setCursor(Qt::PointingHandCursor);
    auto* inClickable = new QHBoxLayout(clickable);
    inClickable->addWidget(new QLabel(QStringLiteral("Sort by name"), clickable));
    auto* row = new QWidget(&window);
    setAccessibleRoleOf(row, QAccessible::ListItem);
    auto* inRow = new QHBoxLayout(row);
    inRow->addWidget(new QLabel(QStringLiteral("Mona Adel"), row));
    inRow->addWidget(new QLabel(QStringLiteral("0770 123 4567"), row));
    // The button sits in the same layout as the two labels, so the row's name has to skip it: the
    // labels are joined by a space, without "Edit", while the button keeps that name for itself.
    auto* edit = new Qv2RowButton(QStringLiteral("Edit"), std::nullopt, Qv2SecondaryKind::ghost, [] {}, row);
    inRow->addWidget(edit);
    for (QWidget* w : std::initializer_list<QWidget*>{container, clickable, row})
        column->addWidget(w);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(accessible(container)->role(), QAccessible::Client);
    EXPECT_EQ(accessible(clickable)->role(), QAccessible::Button);
    EXPECT_EQ(accessible(clickable)->text(QAccessible::Name), QStringLiteral("Sort by name"));
    EXPECT_EQ(accessible(row)->role(), QAccessible::ListItem);
    EXPECT_EQ(accessible(row)->text(QAccessible::Name), QStringLiteral("Mona Adel 0770 123 4567"));
    EXPECT_EQ(accessible(edit)->text(QAccessible::Name), QStringLiteral("Edit"));
}

// A list that builds its rows only near the view holds every row in the
// tree all the same: a row reached off the view is built then, read by its
// texts, and its action pressed through the tree; asking where a row is
// builds none.
TEST(Qv2AccessibleTest, AListBuiltNearTheViewHoldsEveryRowWithItsActions)
{
    QWidget window;
    auto* list = new QWidget(&window);
    list->setAccessibleName(QStringLiteral("Patients"));
    auto* column = new QVBoxLayout(list);
    // A null entry means the row has not been built yet. The checks below read this vector to see
    // whether a query has built a row.
    std::vector<QWidget*> rows(30, nullptr);
    int pressed = -1;
    // Builds row i and records it under its index. The layout only appends, so row 20, built after
    // rows 0 to 2, stands fourth in the column; its place in the accessible tree has to come from
    // the index and not from the layout.
    const auto make = [&](int i) {
        auto* row = new QWidget(list);
        setAccessibleRoleOf(row, QAccessible::ListItem);
        auto* inRow = new QHBoxLayout(row);
        inRow->addWidget(new QLabel(QStringLiteral("Patient %1").arg(i), row));
        // The index is captured by value because the action outlives this call, while pressed is
        // captured by reference so that the test can read which row's button ran.
        inRow->addWidget(new Qv2RowButton(QStringLiteral("Open"), std::nullopt, Qv2SecondaryKind::ghost,
                                          [&pressed, i] { pressed = i; }, row));
        column->addWidget(row);
        rows[std::size_t(i)] = row;
    };
    for (int i = 0; i < 3; ++i)
        make(i);
    // The list gets two functions: the total number of rows, and a lookup with a build flag. With
    // the flag off, an unbuilt row comes back as null, which lets a search pass over it; with the
    // flag on, the row is made first and then returned.
    exposeListRows(list, {[] { return 30; }, [&](int i, bool build) -> QWidget* {
                              if (!rows[std::size_t(i)] && build)
                                  make(i);
                              return rows[std::size_t(i)];
                          }});
    (new QVBoxLayout(&window))->addWidget(list);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QAccessibleInterface* tree = accessible(list);
    EXPECT_EQ(tree->role(), QAccessible::List);
    EXPECT_EQ(tree->text(QAccessible::Name), QStringLiteral("Patients"));
    // Three rows exist at this point, yet the tree counts 30, because the number comes from the
    // count function and not from the child widgets.
    EXPECT_EQ(tree->childCount(), 30);
    EXPECT_EQ(tree->indexOfChild(accessible(rows[1])), 1);
    EXPECT_EQ(rows[20], nullptr) << "finding a row builds none";

    // Asking for a child by index is the request that may build: rows[20] was null just above and
    // must be set afterwards.
    QAccessibleInterface* far = tree->child(20);
    ASSERT_NE(far, nullptr);
    ASSERT_NE(rows[20], nullptr);
    EXPECT_EQ(far->role(), QAccessible::ListItem);
    EXPECT_EQ(far->text(QAccessible::Name), QStringLiteral("Patient 20"));
    // The index survives the round trip, although the new widget was appended right after row 2 in
    // the layout.
    EXPECT_EQ(tree->indexOfChild(far), 20);
    QAccessibleInterface* open = nullptr;
    // The button is searched for by role because the row's label is a child as well, and the order
    // of the two is not what is being tested.
    for (int i = 0; i < far->childCount(); ++i)
        if (far->child(i)->role() == QAccessible::Button)
            open = far->child(i);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(QAccessible::Name), QStringLiteral("Open"));
    open->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pressed, 20);
}

TEST(Qv2RowButtonTest, BusyButtonIgnoresTapsButStillShowsGhostHover)
{
    int taps = 0;
    Qv2RowButton button(QStringLiteral("Save"), std::nullopt, Qv2SecondaryKind::ghost, [&] { ++taps; });
    button.resize(button.sizeHint());
    button.show();
    EXPECT_EQ(button.sizeHint().height(), 40);

    // Busy blocks the tap and the hand cursor but not the hover fill, so the button still answers
    // the pointer while it waits.
    button.setBusy(true);
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(taps, 0);
    // Taken while busy and before the pointer enters. Comparing against it proves that the hover
    // fill is a real change and not the colour the button already had.
    const QColor rest = button.colors().fill;
    hover(&button);
    EXPECT_EQ(button.colors().fill, Qv2Palette::of(&button).btnHover());
    EXPECT_NE(button.colors().fill, rest);

    button.setBusy(false);
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    // A count of 1, not 2, also shows that the click made while busy was dropped rather than held
    // back until the button was free.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(taps, 1);
}

TEST(Qv2RowTest, APaintedRowKeepsItsTextWholeWhenItFitsAndCutsItInANarrowerBox)
{
    QWidget host;
    const TextStyle style = qv2Text(&host, {.size = 13.5, .weight = 700});
    const RowPieces pieces{RowPiece::icon(QStringLiteral("plus"), 16, Qt::black), RowPiece::gap(6),
                           RowPiece::text(QStringLiteral("Call next patient"), style)};
    // The natural width of the whole row. The boxes below are expressed in it: exactly one row,
    // two rows, or 0.7 of a row.
    const double row = measureRow(&host, pieces).width();
    const auto paint = [&](double left, double width) {
        // The image is three rows wide because the widest case starts at one row and spans two
        // more. Equal image sizes let whole images be compared.
        QImage image(int(std::ceil(row)) * 3, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        paintRow(p, &host, QRectF(left, 0, width, 40), pieces, false);
        return image;
    };
    // Held exactly or with room to spare, the row is the same from its start edge.
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        host.setLayoutDirection(direction);
        // The start edge must be the same in both pictures compared. Left to right, both boxes
        // begin at x = row. Right to left, both end at x = 2 * row, one starting at row and the
        // other at 0.
        const double end = 2 * row;
        if (direction == Qt::LeftToRight)
            EXPECT_EQ(paint(row, row), paint(row, 2 * row));
        else
            EXPECT_EQ(paint(end - row, row), paint(end - 2 * row, 2 * row));
    }

    // Narrower, the text is cut with an ellipsis rather than clipped at the box.
    host.setLayoutDirection(Qt::LeftToRight);
    // Rounded down so that the box ends on a whole pixel, which gives the white fill and the
    // column scan below a sharp border.
    const double narrow = std::floor(row * 0.7);
    const QImage cut = paint(0, narrow);
    // Builds what plain clipping would look like: the full row, with everything past the narrow
    // box painted white. A text cut with an ellipsis has to differ from it.
    QImage clipped = paint(0, 2 * row);
    {
        // The inner block ends the painter before the image is read.
        QPainter p(&clipped);
        p.fillRect(QRectF(narrow, 0, clipped.width(), 40), Qt::white);
    }
    EXPECT_NE(cut, clipped);
    // Scans the columns after the box edge for ink. It starts at narrow + 1, so a blended pixel in
    // the edge column itself is not counted.
    for (int y = 0; y < cut.height(); ++y) {
        for (int x = int(narrow) + 1; x < cut.width(); ++x)
            ASSERT_EQ(cut.pixel(x, y), qRgb(255, 255, 255)) << "ink past the box at " << x << "," << y;
    }
}

TEST(Qv2RowTest, MeasuredRowHoldsItsWholeTextSoNothingIsElided)
{
    QWidget host;
    const TextStyle style = qv2Text(&host, {.size = 13.5, .weight = 700});
    const QString label = QStringLiteral("Call next");
    // Measured straight from the font, independently of measureRow, so the sum below checks icon
    // 20, gap 10 and text without relying on the function under test.
    const double text = QFontMetricsF(style.font(host.font())).horizontalAdvance(label);
    const QSizeF row = measureRow(&host, {RowPiece::icon(QStringLiteral("plus"), 20, Qt::black), RowPiece::gap(10),
                                          RowPiece::text(label, style)});
    EXPECT_DOUBLE_EQ(row.width(), 20 + 10 + text);

    Qv2RowButton button(label, Qv2PrimaryKind::green, std::nullopt, [] {});
    // The button has no icon, so its hint must hold at least the text plus the padding of 20 on
    // both sides.
    EXPECT_GE(button.sizeHint().width(), text + 2 * 20);
}

TEST(Qv2RowButtonTest, PrimaryKindWinsAndSetsColoursAndPadding)
{
    // The expected colours are taken from the light palette; the argument tells whether the theme
    // is dark.
    const Qv2Palette p(false);
    struct Case {
        std::optional<Qv2PrimaryKind> primary;
        std::optional<Qv2SecondaryKind> secondary;
        QColor fill, text;
        int weight, padding;
    };
    // The first case sets both kinds: the green fill and padding 20 must win over the danger kind.
    // The third has the danger kind alone and shows what would have come out otherwise: a
    // transparent fill, weight 600 and padding 14.
    const Case cases[] = {
        {Qv2PrimaryKind::green, Qv2SecondaryKind::danger, QColor::fromRgba(0xFF72C6A2), Qt::white, 700, 20},
        {Qv2PrimaryKind::dark, std::nullopt, p.endVisitBg(), p.endVisitFg(), 700, 20},
        {std::nullopt, Qv2SecondaryKind::danger, Qt::transparent, p.pillRed().fg, 600, 14},
        {std::nullopt, Qv2SecondaryKind::attention, p.amberChip().bg, p.amberChip().fg, 600, 14},
    };
    for (const auto& c : cases) {
        Qv2RowButton b(QStringLiteral("X"), c.primary, c.secondary, {});
        const auto colors = b.colors();
        EXPECT_EQ(colors.fill, c.fill);
        EXPECT_EQ(colors.text, c.text);
        EXPECT_EQ(colors.weight, c.weight);
        EXPECT_EQ(colors.padding, c.padding);
    }
}

TEST(Qv2RefreshButtonTest, TapWhileLoadingKeepsTheSpinAndRunsTheAction)
{
    int taps = 0;
    Qv2RefreshButton button(QStringLiteral("Refresh"), [&] { ++taps; }, true);
    button.show();
    ASSERT_TRUE(button.isSpinning());
    // Moves the animation to 300 ms by hand, so the test has a turn to compare without waiting for
    // real time.
    button.spinAnimation()->setCurrentTime(300);
    const double before = button.turn();
    EXPECT_LT(before, 0);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(button.isSpinning());
    // The turn runs from 0 downwards, so a restarted spin would give a value near 0, above the one
    // noted before the click.
    EXPECT_LE(button.turn(), before); // not restarted from 0

    // Built as not loading, so the spin seen after the click can only come from the tap itself.
    Qv2RefreshButton idle(QStringLiteral("Refresh"), [&] { ++taps; }, false);
    EXPECT_FALSE(idle.isSpinning());
    QTest::mouseClick(&idle, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(idle.isSpinning());
    EXPECT_EQ(taps, 2);
}

TEST(Qv2SectionHeaderTest, CountChipOnlyWithACountAndNoSpacingInArabic)
{
    // Without a count the chip widget still exists but stays hidden, so countChip() can be called
    // here too.
    Qv2SectionHeader plain(Qt::red, QStringLiteral("WAITING"), std::nullopt, 0);
    plain.show();
    EXPECT_FALSE(plain.countChip()->isVisible());
    EXPECT_GT(plain.labelWidget()->font().letterSpacing(), 1.0);

    Qv2SectionHeader counted(Qt::red, QStringLiteral("WAITING"), Qv2SectionHeader::Count{12, &Qv2Palette::neutralChip}, 0);
    // The locale is set after construction, so the header must redo both the chip text and the
    // label spacing when its language changes.
    counted.setLocale(QLocale(QStringLiteral("ar")));
    counted.show();
    EXPECT_TRUE(counted.countChip()->isVisible());
    // 12 in Arabic-Indic digits is U+0661 U+0662. The U+200E marks on both sides keep the number
    // reading left to right inside Arabic text.
    EXPECT_EQ(counted.countChip()->text(), QString(QChar(0x200E)) + QChar(0x0661) + QChar(0x0662) + QChar(0x200E));
    EXPECT_EQ(counted.labelWidget()->font().letterSpacing(), 0.0);
}

TEST(Qv2ChipsTest, NumbersFollowTheWidgetsLanguage)
{
    Qv2CountChip chip(1234567, &Qv2Palette::neutralChip);
    EXPECT_EQ(chip.text(), QStringLiteral("1,234,567"));
    Qv2NumBadge badge(7, Qv2PillColor::fixed({Qt::black, Qt::white}), 46, 18);
    badge.setLocale(QLocale(QStringLiteral("ar")));
    // The badge was built with 7 before its locale changed; the same value now reads as U+0667
    // between marks, and the side stays 46.
    EXPECT_EQ(badge.text(), QString(QChar(0x200E)) + QChar(0x0667) + QChar(0x200E));
    EXPECT_EQ(badge.sizeHint(), QSize(46, 46));
}

} // namespace

TEST(Qv2ThemeColorTest, ARoleFollowsASwitchWithoutRebuildingAndAFixedColourStays)
{
    const auto apply = [](bool dark) { AppTheme::apply(AppTheme::of(dark, QLocale(QLocale::English)), qApp); };
    apply(false);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    // A pointer to a palette method is a role, looked up again for the current theme; the QColor
    // on the next label is a fixed value that no switch may touch.
    QLabel* muted = styledLabel(QStringLiteral("muted"), qv2Text(&window, {.color = &Qv2Palette::muted}), &window);
    QLabel* brandText = styledLabel(QStringLiteral("brand"), qv2Text(&window, {.color = QColor::fromRgba(brand::primary)}), &window);
    // Styled again with a fixed colour: the role it had no longer applies.
    QLabel* restyled = styledLabel(QStringLiteral("restyled"), qv2Text(&window, {.color = &Qv2Palette::text}), &window);
    applyTextStyle(restyled, qv2Text(&window, {.color = QColor(Qt::red)}));
    auto* badge = new Qv2NumBadge(7, &Qv2Palette::numNeutral, 46, 18, &window);
    for (QWidget* w : std::initializer_list<QWidget*>{muted, brandText, restyled, badge})
        column->addWidget(w);
    window.show();

    // Dark comes first because the widgets were built in the light theme, so both passes are real
    // switches. The second one also leaves the application light for the tests that follow.
    for (const bool dark : {true, false}) {
        apply(dark);
        const Qv2Palette p(dark);
        EXPECT_EQ(muted->palette().color(QPalette::WindowText), p.muted()) << dark;
        EXPECT_EQ(brandText->palette().color(QPalette::WindowText), QColor::fromRgba(brand::primary)) << dark;
        EXPECT_EQ(restyled->palette().color(QPalette::WindowText), QColor(Qt::red)) << dark;
        // The badge paints itself, so its colour is read from a picture: x = 23 is the middle of
        // its 46 pixels, and y = 3 lies near the top, clear of the digit.
        EXPECT_EQ(badge->grab().toImage().pixelColor(23, 3), p.numNeutral().bg) << dark;
    }
}

} // namespace orv
