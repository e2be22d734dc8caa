// The previous-visits sheet on the visit page (geometry, gestures, body by
// state, the opening event) and its grid (widths, wrapping, alignment,
// panning, header tooltips).
#include "features/active_visit/presentation/widgets/previous_visits_reference_sheet/previous_visits_reference_sheet.h"

#include "features/active_visit/active_visit_fakes.h"
#include "features/active_visit/visit_page_harness.h"

#include "core/theme/app_theme.h"

#include "support/accessibility_sweep.h"
#include "support/layout_check.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;
using namespace test::visit;

// Delivers one hand-made mouse event straight to the widget, so its handler has run by the time
// this returns. The point is in the widget's own coordinates and is mapped to the screen as well.
// One argument names the button that caused the event, the other the buttons held after it.
void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A press on the widget, moves by each step, and the release.
void drag(QWidget* w, QPoint from, const QList<QPoint>& steps)
{
    // Qt names a cause for a press and a release but not for a move. The left button is therefore
    // both cause and held here, held without a cause while moving, and a cause no longer held at
    // the release.
    send(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    QPoint at = from;
    for (const QPoint& step : steps) {
        // Steps add up from the press point: from (200, 30), the steps (0, -20) and (0, -5000)
        // reach y 10 and then y -4970 - 20. Points outside the widget still arrive, because the
        // event is sent to it directly.
        at += step;
        send(w, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    }
    send(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// The point is worked out from the widget's present size, so the widget must be laid out before it
// is tapped.
void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 3, w->height() / 2)); }

// Turns each JSON text into one table row, in the order given, ready to be used as a scripted
// answer.
QList<VisitsTableRow> rows(std::initializer_list<const char*> json)
{
    QList<VisitsTableRow> out;
    for (const char* row : json)
        out << Json::parse(row);
    return out;
}

TEST(PreviousVisitsSheetGeometry, FollowsTheSpaceAndTheWindow)
{
    // The first line holds the three inputs, the other two the expected result.
    struct Case {
        double space, window, height;
        double highest, open, drawn;
        bool expanded, isOpen;
    };
    // Highest is the space less 8, but at least 72: 744 gives 736, while 50 would give 42 and so
    // becomes 72. The open height for a window of 800 is 480, which is 0.6 of it; 0.6 of 400 and
    // of 1200 would be 240 and 720, outside the limits of 280 and 560. The last row shows that the
    // two flags are separate: 72 is within 8 of its open height, hence expanded, yet not above 96,
    // hence not open.
    const Case cases[] = {
        {744, 800, 72, 736, 480, 72, false, false},
        {744, 800, 472, 736, 480, 472, true, true},    // within 8 of the open height
        {744, 800, 471, 736, 480, 471, false, true},
        {744, 800, 2000, 736, 480, 736, true, true},   // clamped to the highest
        {744, 800, 96, 736, 480, 96, false, false},    // open only above 96
        {344, 400, 72, 336, 280, 72, false, false},    // the open height at least 280
        {1144, 1200, 72, 1136, 560, 72, false, false}, // and at most 560
        {200, 400, 150, 192, 192, 150, false, true},   // the open height within the space
        {50, 400, 40, 72, 72, 72, true, false},        // never below 72
    };
    for (const auto& c : cases) {
        // Names the inputs in a failure message, since the checks below are the same lines for
        // each row.
        SCOPED_TRACE(testing::Message() << c.space << " / " << c.window << " / " << c.height);
        const auto g = previousVisitsSheetGeometry(c.space, c.window, c.height);
        EXPECT_DOUBLE_EQ(g.highest, c.highest);
        EXPECT_DOUBLE_EQ(g.open, c.open);
        EXPECT_DOUBLE_EQ(g.drawn, c.drawn);
        EXPECT_EQ(g.expanded, c.expanded);
        EXPECT_EQ(g.isOpen, c.isOpen);
    }
}

class PreviousVisitsSheetTest : public VisitPageHarness {
protected:
    // The answers are scripted before a page exists, because opening the page is what asks for
    // them. The two table rows are where the header's "(2)" comes from.
    PreviousVisitsSheetTest()
    {
        preferences->saveClinic({.id = 3, .permissions = {QStringLiteral("patient.read_profile")}});
        patients->files = {file({visit(1, kNine)})};
        visitsTable->answers = {rows({R"({"visit_id": 1, "date": "2026-01-05", "pulse": 72})",
                                      R"({"visit_id": 2, "date": "2025-12-01", "pulse": 80.5})"})};
    }

    // Opens the page as from the queue and runs the work that is due, so the patient's file and
    // the table have answered on return. The result can be null, so callers check it before use.
    PreviousVisitsReferenceSheet* openSheet()
    {
        open(fromQueue());
        time.flush();
        return page->previousVisitsSheet();
    }
    // Counts by matching text in the recorded analytics calls. It is a running total for the test,
    // so later checks expect 2, 3 and 4 rather than one more opening.
    int openings() const
    {
        return int(analytics->calls.filter(QStringLiteral("capture previous_visits_opened")).size());
    }
};

TEST_F(PreviousVisitsSheetTest, TogglesDragsWithinLimitsAndReportsEachOpeningOnce)
{
    auto* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // The page made the table once and loaded its patient.
    EXPECT_EQ(tablesMade, 1);
    // A list of exactly one id shows both which patient was asked for and that the table was
    // loaded once.
    EXPECT_EQ(visitsTable->asked, QList<qint64>{kPatient});
    EXPECT_EQ(sheet->height(), 72);
    // At the resting height of 72 there is no body widget at all, not a hidden one, so tests check
    // this pointer again after a change of height.
    EXPECT_EQ(sheet->body(), nullptr);
    EXPECT_EQ(sheet->header()->countLabel()->text(), QStringLiteral("(2)"));
    // While the sheet is closed the scrim lets mouse events through to the page beneath; once the
    // sheet is open it takes them itself.
    EXPECT_TRUE(sheet->scrim()->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Taken once and used throughout: the open and highest heights depend on the space and the
    // window, not on the sheet's height. The drawn height and the flags in this copy go stale with
    // the first tap.
    const auto g = sheet->sheetGeometry();
    tap(sheet->header());
    EXPECT_EQ(sheet->sheetHeight(), g.open);
    EXPECT_EQ(sheet->height(), int(g.open));
    // QRect's bottom is the last row inside it, so a sheet flush with a parent 800 high ends at
    // 799.
    EXPECT_EQ(sheet->geometry().bottom(), sheet->parentWidget()->height() - 1);
    EXPECT_TRUE(sheet->header()->expandButton()->expanded());
    ASSERT_NE(sheet->body(), nullptr);
    EXPECT_EQ(sheet->body()->view(), QStringLiteral("grid"));
    EXPECT_FALSE(sheet->scrim()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(openings(), 1);
    EXPECT_TRUE(analytics->calls.last().contains(QStringLiteral("\"patient_id\":12")));

    // The scrim collapses it; the expand button opens it again: a second report.
    tap(sheet->scrim());
    EXPECT_EQ(sheet->sheetHeight(), 72);
    EXPECT_EQ(sheet->body(), nullptr);
    tap(sheet->header()->expandButton());
    EXPECT_EQ(sheet->sheetHeight(), g.open);
    EXPECT_EQ(openings(), 2);
    tap(sheet->header()->expandButton());
    EXPECT_EQ(sheet->sheetHeight(), 72);

    // Dragging up grows it, stopping at the highest height; down stops at 72.
    QWidget* header = sheet->header();
    // From 72 the first step gives 92 and the second would go far past the top, so the height
    // stops at the highest. The whole gesture counts as one opening, the third.
    drag(header, {200, 30}, {{0, -20}, {0, -5000}});
    EXPECT_EQ(sheet->sheetHeight(), g.highest);
    EXPECT_FALSE(sheet->dragging());
    EXPECT_EQ(openings(), 3);
    drag(header, {200, 30}, {{0, 20}, {0, 5000}});
    EXPECT_EQ(sheet->sheetHeight(), 72);

    // Released low: a tap opens it to the open height. Up to 96 is not open, and up to 84 has no body.
    drag(header, {200, 30}, {{0, -12}});
    // 72 and 12 make 84, the tallest sheet still without a body. The next drag starts from there
    // and ends at 96, which has a body but does not count as open, so the scrim stays passive and
    // no opening is reported.
    EXPECT_EQ(sheet->sheetHeight(), 84);
    EXPECT_EQ(sheet->body(), nullptr);
    drag(header, {200, 30}, {{0, -12}});
    EXPECT_EQ(sheet->sheetHeight(), 96);
    ASSERT_NE(sheet->body(), nullptr);
    EXPECT_TRUE(sheet->scrim()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(openings(), 3);
    // At 96 the sheet is not open, so the tap opens it instead of collapsing it, and this is the
    // fourth report.
    tap(header);
    EXPECT_EQ(sheet->sheetHeight(), g.open);
    EXPECT_EQ(openings(), 4);
}

TEST_F(PreviousVisitsSheetTest, TheBodyFollowsTheTableState)
{
    // Answers are used in order: the first load fails and the retry gets an empty list.
    visitsTable->answers = {fail(Failure::network()), QList<VisitsTableRow>{}};
    auto* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    tap(sheet->header());
    ASSERT_NE(sheet->body(), nullptr);
    EXPECT_EQ(sheet->body()->view(), QStringLiteral("error"));
    QStringList texts;
    for (const QLabel* l : sheet->body()->findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Couldn't load the patient file")));
    // Visibility is asked relative to the sheet, so the answer does not depend on whether the
    // window itself is on screen.
    EXPECT_FALSE(sheet->header()->countLabel()->isVisibleTo(sheet));

    auto* retry = sheet->body()->findChild<QWidget*>(QStringLiteral("visitsTableRetry"));
    ASSERT_NE(retry, nullptr);
    tap(retry);
    // No flush is needed after the tap: the second answer has already reached the sheet when the
    // click returns. The retry widget belongs to the error view, so it is not touched again.
    EXPECT_EQ(visitsTable->asked.size(), 2);
    EXPECT_EQ(sheet->body()->view(), QStringLiteral("empty"));
    auto* empty = sheet->body()->findChild<QLabel*>(QStringLiteral("visitsTableEmpty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QStringLiteral("No previous visits"));
    EXPECT_FALSE(sheet->header()->countLabel()->isVisibleTo(sheet));

    // A failed reload keeps counting the rows it had.
    visitsTable->answers = {rows({R"({"a": 1})"}), fail(Failure::network())};
    // Here the table is retried directly, without a button. One row arrives first, then a failure,
    // and the count stays at "(1)" although the body shows the error.
    page->visitsTable()->retry();
    EXPECT_EQ(sheet->body()->view(), QStringLiteral("grid"));
    page->visitsTable()->retry();
    EXPECT_EQ(sheet->body()->view(), QStringLiteral("error"));
    EXPECT_EQ(sheet->header()->countLabel()->text(), QStringLiteral("(1)"));
    EXPECT_TRUE(sheet->header()->countLabel()->isVisibleTo(sheet));
}

TEST_F(PreviousVisitsSheetTest, AnOpeningBeforeThePageLoadedIsNotReported)
{
    auto* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // The page goes back to loading (a retry of the file) while the sheet lives.
    patients->fileDelay = 5s;
    holder->add(ActiveVisitStarted{57, kPatient, false, kSeed});
    // Without this the check below would prove nothing. The five-second delay keeps the file
    // unanswered, so the page is still loading when the sheet is toggled.
    ASSERT_FALSE(holder->state().get<ActiveVisitLoaded>());
    sheet->toggle();
    EXPECT_EQ(openings(), 0);
}

// The open sheet laid out whole in the four looks.
TEST_F(PreviousVisitsSheetTest, TheOpenSheetLaysOutInTheFourLooks)
{
    // The rows mix nested values, nulls, very large and very small numbers and Arabic text, and
    // differ in their keys, so the layout also has to place cells for missing values.
    visitsTable->answers = {rows({
        R"({"visit_id": 1, "date": "2026-01-05", "pulse": 72, "temp": 36.6, "weight": 80.0, "diagnosis": "Acute bronchitis with a long note that wraps onto more lines than the grid will show in one cell", "smoker": false, "labs": [1, "a"], "vitals": {"bp": "120/80"}})",
        R"({"visit_id": 2, "date": "2025-12-01", "pulse": null, "temp": 37.25, "weight": 1e15, "diagnosis": "التهاب الحلق", "smoker": true})",
        R"({"visit_id": 3, "date": "2025-11-11", "pulse": 64, "temp": 1.5e-7, "diagnosis": null, "smoker": true, "extra": "only here"})",
    })};
    for (const bool isDark : {false, true}) {
        for (const bool arabic : {false, true}) {
            const QLocale locale = arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English);
            AppTheme::apply(AppTheme::of(isDark, locale), qApp);
            // The old page goes before its holder is replaced, and the pointer is cleared so
            // nothing reaches the deleted page through the fixture.
            delete page;
            page = nullptr;
            holder = makeHolder();
            patients->files = {file({visit(1, kNine)})};
            dark = isDark;
            open(fromQueue());
            time.flush();
            auto* sheet = page->previousVisitsSheet();
            ASSERT_NE(sheet, nullptr);
            sheet->toggle();
            // Runs the layout and paint work posted by the toggle, so the checks measure the
            // settled page.
            QApplication::processEvents();
            const QString look = QString::fromLatin1(isDark ? "dark" : "light") + u'-' + QString::fromLatin1(arabic ? "ar" : "en");
            test::expectSoundLayout(*page, QStringLiteral("previous-visits_") + look);
            test::expectEveryControlFound(*page, QStringLiteral("previous-visits_") + look);
        }
    }
    // The theme belongs to the whole application, so it is set back to light English for the tests
    // that follow.
    AppTheme::apply(AppTheme::of(false, QLocale(QLocale::English)), qApp);
}

class JsonGridTest : public testing::Test {
protected:
    // The motion switch is shared by the whole process: it is off for the test's duration and
    // turned on again by the destructor.
    JsonGridTest() { Motion::setEnabled(false); }
    ~JsonGridTest() override { Motion::setEnabled(true); }
    test::VirtualTime time;
};

TEST_F(JsonGridTest, ColumnsTakeTheirWidestCellWithinLimitsAndCellsStandByKind)
{
    const QString longText = QString(QStringLiteral("very long remark ")).repeated(40);
    JsonGrid grid(false, nullptr, &time);
    grid.setLocale(QLocale(QLocale::Arabic));
    grid.resize(900, 500);
    // The first row's keys give the column order and the second adds no new ones: "#" is 0, then
    // a, note, mixed, nums and diagnosis as 1 to 5. The second row leaves out "a" and "diagnosis"
    // and has a null in "nums".
    grid.setTable(JsonTable::fromRows(QList<VisitsTableRow>{
        Json{{"a", 1}, {"note", longText.toStdString()}, {"mixed", 2}, {"nums", 3.5}, {"diagnosis", "Acute bronchitis"}},
        Json{{"mixed", "n/a"}, {"nums", nullptr}, {"note", "short"}},
    }));
    EXPECT_EQ(grid.layoutDirection(), Qt::LeftToRight);
    ASSERT_EQ(grid.columnCount(), 6);
    EXPECT_EQ(grid.columnWidth(0), 56);
    EXPECT_EQ(grid.columnWidth(1), 96);  // "a": narrow
    EXPECT_EQ(grid.columnWidth(2), 280); // "note": wide
    // The exact width depends on the font, so the test just places it strictly between the two
    // limits.
    const int diagnosis = grid.columnWidth(5);
    EXPECT_GT(diagnosis, 96);
    EXPECT_LT(diagnosis, 280);
    // Left to right in Arabic too.
    EXPECT_LT(grid.cellRect(0, 0).x(), grid.cellRect(0, 1).x());

    // The long note wraps to three lines ending in an ellipsis; its row is taller.
    const QStringList lines = grid.shownLines(0, 2);
    EXPECT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
    EXPECT_GT(grid.rowHeight(0), grid.rowHeight(1));
    EXPECT_EQ(grid.shownLines(1, 2), QStringList{QStringLiteral("short")});

    struct Case {
        int row, column;
        const char* text;
        Qt::Alignment align;
    };
    // One text among the numbers turns a column to the left, while a null leaves it to the right.
    // A dash is centred whatever its column, and row -1, the header, follows the column's own
    // alignment.
    const Case cases[] = {
        {0, 0, "1", Qt::AlignHCenter}, {1, 0, "2", Qt::AlignHCenter},    // "#"
        {1, 1, "–", Qt::AlignHCenter},                                   // missing key
        {0, 3, "2", Qt::AlignLeft},    {1, 3, "n/a", Qt::AlignLeft},     // numbers and a text
        {0, 4, "3.5", Qt::AlignRight}, {1, 4, "–", Qt::AlignHCenter},    // numbers and a null
        {0, 5, "Acute bronchitis", Qt::AlignLeft},
        {-1, 4, nullptr, Qt::AlignRight}, {-1, 3, nullptr, Qt::AlignLeft}, {-1, 0, nullptr, Qt::AlignHCenter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        // Header cases carry no text and check the alignment alone.
        if (c.text) {
            EXPECT_EQ(grid.shownText(c.row, c.column), QString::fromUtf8(c.text));
        }
        EXPECT_EQ(grid.cellAlignment(c.row, c.column), c.align);
    }
}

TEST_F(JsonGridTest, AMouseDragPansSidewaysAndHeaderKeysShowAfterHalfASecond)
{
    QList<VisitsTableRow> many;
    for (int r = 0; r < 40; ++r) {
        Json row = Json::object();
        for (int c = 0; c < 20; ++c)
            row["column_" + std::to_string(c)] = "value " + std::to_string(r * c);
        many << row;
    }
    JsonGrid grid(false, nullptr, &time);
    grid.resize(600, 400);
    grid.setTable(JsonTable::fromRows(many));
    grid.show();
    QWidget* view = grid.viewport();
    // The drag below needs 250 of room; twenty columns of at least 96 come to 1920 in a grid 600
    // wide.
    ASSERT_GT(grid.horizontalScrollBar()->maximum(), 300);
    // Moving left by 100 and 150 scrolls right by 250. The 80 downwards must leave the vertical
    // bar alone.
    drag(view, {400, 200}, {{-100, 40}, {-150, 40}});
    EXPECT_EQ(grid.horizontalScrollBar()->value(), 250);
    EXPECT_EQ(grid.verticalScrollBar()->value(), 0);
    drag(view, {100, 200}, {{5000, 0}});
    EXPECT_EQ(grid.horizontalScrollBar()->value(), 0);

    const QRect header = grid.cellRect(-1, 2);
    // No button is held, so this is a hover and not a pan. Column 2 is "column_1", as "#" takes
    // column 0.
    send(view, QEvent::MouseMove, header.center(), Qt::NoButton, Qt::NoButton);
    // Virtual time lets the test stop one millisecond short of the half second and then step onto
    // it.
    time.advance(499ms);
    EXPECT_FALSE(QToolTip::isVisible());
    time.advance(1ms);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("column_1"));
    // The tooltip is shared by the application and would otherwise outlast this test.
    QToolTip::hideText();
}

} // namespace
} // namespace orv
