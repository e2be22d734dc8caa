/*
 * Draws a bottom sheet over its host and moves it between a collapsed bar and an open height. Taps
 * and drags change height_ through setSheetHeight(); the geometry function clamps it to the
 * present space, and place() lays out the sheet, header, body and scrim from the result. Table
 * changes come in through refresh(), host resizes through the event filter. The height animation's
 * callback runs place() as well, so it must bear being repeated.
 */
#include "features/active_visit/presentation/widgets/previous_visits_reference_sheet/previous_visits_reference_sheet.h"

#include "features/active_visit/presentation/state/active_visit_bloc.h"
#include "features/active_visit/presentation/state/visits_table/visits_table_cubit.h"
#include "features/active_visit/presentation/state/json_table.h"
#include "features/active_visit/presentation/widgets/previous_visits_reference_sheet/sheet_widgets.h"

#include "core/analytics/analytics_properties.h"
#include "core/analytics/analytics_service.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"

#include <QEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <functional>

namespace orv {

namespace {

// Above 84 the body exists, above 96 the sheet counts as open. At 90 the body is there, yet the
// scrim still lets taps through.
constexpr double kBodyAbove = 84;
constexpr double kOpenAbove = 96;
// With the 1 px divider below it, the header fills exactly the 72 px of the collapsed sheet.
constexpr double kHeaderHeight = 71;
constexpr double kTopRadius = 20;
constexpr int kShadow = 14;

// Dims the host while the sheet is open, and casts the sheet's shadow
// upwards; a tap on it collapses the sheet. Closed, it lets taps through.
class Scrim final : public QWidget {
public:
    Scrim(bool dark, std::function<double()> opacity, std::function<int()> sheetTop, std::function<void()> onTap,
          QWidget* parent)
        : QWidget(parent), dark_(dark), opacity_(std::move(opacity)), sheetTop_(std::move(sheetTop)),
          onTap_(std::move(onTap))
    {
        setObjectName(QStringLiteral("previousVisitsScrim"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const Qv2Palette pal(dark_);
        const double opacity = opacity_();
        if (opacity > 0)
            p.fillRect(rect(), withOpacity(pal.modalBarrier(), opacity));
        // The shadow is painted even at zero opacity, since the collapsed sheet casts one too. It
        // grows denser over the 14 px that end at the sheet's top edge.
        const int top = sheetTop_();
        QLinearGradient shade(0, top - kShadow, 0, top);
        shade.setColorAt(0, withOpacity(pal.pickerShadow(), 0));
        shade.setColorAt(1, withOpacity(pal.pickerShadow(), 0.45));
        p.fillRect(QRect(0, top - kShadow, width(), kShadow), shade);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        e->accept();
        if (onTap_)
            onTap_();
    }

private:
    bool dark_;
    std::function<double()> opacity_;
    std::function<int()> sheetTop_;
    std::function<void()> onTap_;
};

} // namespace

// The order matters: highest is at least 72, so the later clamps get a valid range. With a space
// of 700 and a window of 800, highest is 692, open is 480 and expanded begins at 472; with a space
// of 300, highest and open both become 292.
PreviousVisitsSheetGeometry previousVisitsSheetGeometry(double spaceHeight, double windowHeight, double sheetHeight)
{
    const double kMin = PreviousVisitsReferenceSheet::kCollapsed;
    PreviousVisitsSheetGeometry g;
    g.highest = std::max(kMin, spaceHeight - 8);
    g.open = std::clamp(std::clamp(windowHeight * 0.6, 280.0, 560.0), kMin, g.highest);
    g.drawn = std::clamp(sheetHeight, kMin, g.highest);
    g.expanded = g.drawn >= g.open - 8;
    g.isOpen = g.drawn > kOpenAbove;
    return g;
}

PreviousVisitsReferenceSheet::PreviousVisitsReferenceSheet(ActiveVisitBloc& page, VisitsTableCubit& table,
                                                           std::shared_ptr<AnalyticsService> analytics, bool dark,
                                                           QWidget* host, TimerSource* timers)
    : QWidget(host), page_(page), table_(table), analytics_(std::move(analytics)), dark_(dark), timers_(timers),
      host_(host)
{
    setObjectName(QStringLiteral("PreviousVisitsReferenceSheet"));
    shown_ = new AnimatedValue(this, kCollapsed, 260, QEasingCurve::OutCubic, [this](double) { place(); });
    // The scrim is created after this animation, so the callback has to cope with a null pointer.
    scrimOpacity_ = new AnimatedValue(this, 0, 200, QEasingCurve::Linear, [this](double) {
        if (scrim_)
            scrim_->update();
    });
    scrim_ = new Scrim(
        dark, [this] { return scrimOpacity_->value(); }, [this] { return y(); }, [this] { collapse(); }, host);
    header_ = new SheetHeader(dark,
                              {.tap = [this] { toggle(); },
                               .dragUpdate = [this](double dy) { dragBy(dy); },
                               .dragEnd = [this] { endDrag(); }},
                              this);
    // Scrim and sheet are both children of the host; the sheet is raised last so that the scrim
    // neither covers it nor takes its taps.
    scrim_->raise();
    raise();
    host->installEventFilter(this);
    connect(&table_, &StateHolderBase::stateChanged, this, [this] { refresh(); });
    refresh();
    place();
}

PreviousVisitsReferenceSheet::~PreviousVisitsReferenceSheet() = default;

double PreviousVisitsReferenceSheet::hostHeight() const { return host_->height(); }

double PreviousVisitsReferenceSheet::windowHeight() const { return window()->height(); }

PreviousVisitsSheetGeometry PreviousVisitsReferenceSheet::sheetGeometry() const
{
    return previousVisitsSheetGeometry(hostHeight(), windowHeight(), height_);
}

// Keeps the unclamped wish in height_ and moves only the clamped value. A sheet at 480 in a host
// shrunk to 300 is drawn at 292, and returns to 480 when the host grows again.
void PreviousVisitsReferenceSheet::setSheetHeight(double height, bool animate)
{
    height_ = height;
    const double drawn = sheetGeometry().drawn;
    if (animate)
        shown_->animateTo(drawn);
    else
        shown_->jumpTo(drawn);
    place();
    maybeReportOpen();
}

void PreviousVisitsReferenceSheet::toggle()
{
    const auto g = sheetGeometry();
    // The same 8 px tolerance as for expanded: with open at 480, a sheet at 475 collapses, while
    // one at 300 first goes up to 480.
    setSheetHeight(height_ >= g.open - 8 ? kCollapsed : g.open, true);
}

void PreviousVisitsReferenceSheet::collapse() { setSheetHeight(kCollapsed, true); }

void PreviousVisitsReferenceSheet::dragBy(double dy)
{
    dragging_ = true;
    const auto g = sheetGeometry();
    // Downward movement is positive and shrinks the sheet. Clamping here keeps height_ from
    // running past the limits, so a reversed drag responds at once.
    setSheetHeight(std::clamp(height_ - dy, kCollapsed, g.highest), false);
}

// The sheet stays where the drag left it. Each drag step has jumped shown_ to that height, so
// place() can go back to reading it without a leap.
void PreviousVisitsReferenceSheet::endDrag() { dragging_ = false; }

void PreviousVisitsReferenceSheet::maybeReportOpen()
{
    const bool open = height_ > kOpenAbove;
    if (open == reportedOpen_)
        return;
    // Recorded before the checks below, so an opening without analytics or a loaded page is used
    // up: nothing is sent for it until the sheet closes and opens again.
    reportedOpen_ = open;
    if (!open || !analytics_)
        return;
    const auto* loaded = page_.state().get<ActiveVisitLoaded>();
    if (!loaded)
        return;
    analytics_->capture(QStringLiteral("previous_visits_opened"), AnalyticsProperties::patient(loaded->patient.id));
}

void PreviousVisitsReferenceSheet::place()
{
    const auto g = sheetGeometry();
    // The shown height animates towards the drawn one; the body follows the state at once.
    const double shown = dragging_ ? g.drawn : std::clamp(shown_->value(), kCollapsed, g.highest);
    const int w = host_->width();
    const int h = int(std::round(shown));
    setGeometry(0, host_->height() - h, w, h);
    scrim_->setGeometry(host_->rect());
    header_->setGeometry(0, 0, w, int(kHeaderHeight));
    header_->setExpanded(g.expanded);
    if (g.drawn > kBodyAbove) {
        if (!body_) {
            body_ = new SheetBody(dark_, [this] { table_.retry(); }, timers_, this);
            // refresh() skips a body that doesn't exist, so a new one takes the current state
            // here.
            body_->setState(table_.state(), JsonTable::fromRows(table_.state().rows));
            body_->show();
        }
        // Sized from the drawn height, not the animated one, so the grid isn't resized at each
        // animation step. A drawn height of 480 gives a body of 408, starting at 72 below the
        // divider.
        body_->setGeometry(0, int(kHeaderHeight) + 1, w, std::max(0, int(g.drawn - kHeaderHeight - 1)));
    } else if (body_) {
        // body_ is a QPointer and turns null by itself, so the next rise above 84 builds a new
        // body.
        delete body_;
    }
    const bool open = g.isOpen;
    scrim_->setAttribute(Qt::WA_TransparentForMouseEvents, !open);
    // Only a changed target starts the fade; place() runs repeatedly while the height animates and
    // would otherwise restart it.
    if (scrimOpacity_->target() != (open ? 1.0 : 0.0))
        scrimOpacity_->animateTo(open ? 1.0 : 0.0);
    scrim_->update();
    update();
}

void PreviousVisitsReferenceSheet::refresh()
{
    const auto& state = table_.state();
    header_->setRowCount(int(state.rows.size()));
    if (body_)
        body_->setState(state, JsonTable::fromRows(state.rows));
}

bool PreviousVisitsReferenceSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        // The host already has its new size here. The sheet jumps instead of animating, so it
        // stays at the bottom edge.
        shown_->jumpTo(sheetGeometry().drawn);
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void PreviousVisitsReferenceSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Only the top corners are rounded; the lower ones meet the host's bottom edge.
    QPainterPath path;
    const QRectF box(rect());
    path.moveTo(box.left(), box.bottom() + 1);
    path.lineTo(box.left(), box.top() + kTopRadius);
    path.quadTo(box.left(), box.top(), box.left() + kTopRadius, box.top());
    path.lineTo(box.right() + 1 - kTopRadius, box.top());
    path.quadTo(box.right() + 1, box.top(), box.right() + 1, box.top() + kTopRadius);
    path.lineTo(box.right() + 1, box.bottom() + 1);
    path.closeSubpath();
    const Qv2Palette pal(dark_);
    p.fillPath(path, pal.card());
    p.fillRect(QRectF(0, kHeaderHeight, width(), 1), pal.divider());
}

} // namespace orv
