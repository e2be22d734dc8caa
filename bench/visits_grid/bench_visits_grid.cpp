// The previous-visits grid offscreen with 500 rows × 40 columns of mixed
// values (whole numbers, reals, texts short and long, nulls, booleans,
// nested lists and objects): the time from the table's rows to the first
// painted frame of the open sheet's body, and the frame time while a mouse
// drag pans it sideways (one move and one repaint a frame).
#include "features/active_visit/presentation/widgets/previous_visits_reference_sheet/sheet_widgets.h"

#include "bench_support/figures.h"

#include "core/theme/app_theme.h"
#include "core/theme/motion.h"
#include "core/time/timer_source.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace orv;

constexpr int kRows = 500;
constexpr int kColumns = 40;
constexpr int kBuilds = 10;
constexpr int kPanFrames = 300;
// Both aims are only printed with the results; a slower run still returns 0.
constexpr double kAimFirstMs = 150;
constexpr double kAimPanMs = 16;

QList<VisitsTableRow> table()
{
    QList<VisitsTableRow> rows;
    for (int r = 0; r < kRows; ++r) {
        Json row = Json::object();
        row["visit_id"] = 100000 + r;
        for (int c = 0; c < kColumns; ++c) {
            const std::string key = "field_" + std::to_string(c);
            // Each row holds all eight kinds five times, and each column changes kind from row to
            // row: field_3 is null in row 0 and false in row 1.
            switch ((r + c) % 8) {
            case 0: row[key] = r * 37 + c; break;
            case 1: row[key] = 36.0 + (r % 20) / 10.0; break;
            case 2: row[key] = "Follow-up in " + std::to_string(r % 14) + " days"; break;
            case 3: row[key] = nullptr; break;
            case 4: row[key] = (r % 2) == 0; break;
            case 5: row[key] = Json::array({r, "x", 1.5}); break;
            case 6: row[key] = Json{{"bp", "120/80"}, {"pulse", 70 + r % 9}}; break;
            default:
                row[key] = "A longer clinical remark that wraps across lines in a narrow column, number "
                           + std::to_string(r);
                break;
            }
        }
        rows << row;
    }
    return rows;
}

// Takes the nearest rank from a sorted copy: for 300 samples, ceil(285) - 1 gives index 284, the
// 285th smallest. The test for an empty list comes first because size() - 1 would wrap around.
double percentile95(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[std::min(ms.size() - 1, std::size_t(std::ceil(ms.size() * 0.95)) - 1)];
}

// sendEvent() returns after the widget has handled the event, so a caller can time the handling.
// For a move, button is NoButton while buttons still names the one held down.
void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

int run()
{
    const QList<VisitsTableRow> rows = table();
    const VisitsTableState state{VisitsTableStatus::loaded, rows, std::nullopt};
    bench::Figures first;
    SheetBody* body = nullptr;
    // Each body is a child of its host, and the last body is used after the loop, so the hosts
    // have to stay alive until the end. This also keeps their destruction out of the timings.
    std::vector<std::unique_ptr<QWidget>> hosts;
    for (int i = 0; i < kBuilds; ++i) {
        auto host = std::make_unique<QWidget>();
        host->resize(1000, 480);
        host->show();
        // Events from showing the empty host are handled before the clock starts.
        QApplication::processEvents();
        QElapsedTimer wall;
        wall.start();
        body = new SheetBody(false, [] {}, &QtTimerSource::instance(), host.get());
        body->setGeometry(host->rect());
        // The conversion of the rows into a JsonTable is part of the timed work.
        body->setState(state, JsonTable::fromRows(state.rows));
        body->show();
        // repaint() paints at once instead of queuing a paint event, so the clock is read after
        // the body and the grid's viewport are drawn.
        body->repaint();
        body->grid()->viewport()->repaint();
        first.ms.push_back(double(wall.nsecsElapsed()) / 1e6);
        hosts.push_back(std::move(host));
    }
    JsonGrid* grid = body->grid();
    // The extra column is visit_id, which table() puts in each row beside the 40 fields, making
    // 41.
    if (!grid || grid->rowCount() != kRows || grid->columnCount() != kColumns + 1) {
        std::fprintf(stderr, "bench_visits_grid: the grid does not hold the table\n");
        return 1;
    }
    QWidget* view = grid->viewport();
    const int range = grid->horizontalScrollBar()->maximum();
    std::vector<double> pan;
    // The drag starts 20 pixels from the right edge, as its first moves go left.
    QPoint at(view->width() - 20, view->height() / 2);
    mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    int step = -8;
    for (int n = 0; n < kPanFrames; ++n) {
        // Dragging left raises the scroll bar's value and dragging right lowers it. Turning round
        // at either end keeps the frames panning instead of repainting a grid that stands still.
        if (grid->horizontalScrollBar()->value() >= range)
            step = 8;
        else if (grid->horizontalScrollBar()->value() <= 0 && n > 0)
            step = -8;
        // The point may run past the edge of the view; the events are sent straight to the
        // viewport, so they arrive all the same.
        at.rx() += step;
        QElapsedTimer wall;
        wall.start();
        mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        view->repaint();
        pan.push_back(double(wall.nsecsElapsed()) / 1e6);
    }
    mouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    // A drag without effect would have timed plain repaints. A range of 0 passes, since a grid
    // that fits its view has nothing to pan.
    if (grid->horizontalScrollBar()->value() == 0 && range > 0) {
        std::fprintf(stderr, "bench_visits_grid: the drag did not pan the grid\n");
        return 1;
    }
    std::printf("bench_visits_grid: %d rows x %d columns, first frame of the open sheet %.2f ms median, %.2f ms "
                "worst (aim <= %.0f ms); drag-pan frames %.2f ms at the 95th percentile, %.2f ms median (aim <= "
                "%.0f ms)\n",
                kRows, kColumns, first.median(), first.worst(), kAimFirstMs, percentile95(pan),
                bench::Figures{pan}.median(), kAimPanMs);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // This must come before QApplication, which loads the platform plugin; a platform already set
    // in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Motion::setEnabled(false);
    AppTheme::apply(AppTheme::of(false, QLocale::c()), qApp);
    return run();
}
