#pragma once
#include "features/active_visit/presentation/widgets/previous_visits_reference_sheet/sheet_widgets.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace orv {

class ActiveVisitBloc;
class AnalyticsService;
class AnimatedValue;
class VisitsTableCubit;

// Where the sheet stands for the space it is given, the window and its height.
struct PreviousVisitsSheetGeometry {
    double highest = 0;
    double open = 0;
    double drawn = 0;
    bool expanded = false;
    bool isOpen = false;
};
PreviousVisitsSheetGeometry previousVisitsSheetGeometry(double spaceHeight, double windowHeight, double sheetHeight);

// The patient's visits as one table in a sheet resting, collapsed to a
// 72 px bar, at the bottom of its host (the visit page's middle column).
// Dragged by its header or toggled open, it dims the host with a scrim that
// collapses it on a tap. Each passage from closed to open while the page is
// loaded is reported once as "previous_visits_opened".
class PreviousVisitsReferenceSheet final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCollapsed = 72;

    PreviousVisitsReferenceSheet(ActiveVisitBloc& page, VisitsTableCubit& table,
                                 std::shared_ptr<AnalyticsService> analytics, bool dark, QWidget* host,
                                 TimerSource* timers);
    ~PreviousVisitsReferenceSheet() override;

    // The state's height (before clamping) and where it is drawn.
    double sheetHeight() const { return height_; }
    PreviousVisitsSheetGeometry sheetGeometry() const;
    bool dragging() const { return dragging_; }

    SheetHeader* header() const { return header_; }
    // None while the sheet is at most 84 high.
    SheetBody* body() const { return body_; }
    QWidget* scrim() const { return scrim_; }

    // The header's gestures.
    void toggle();
    void dragBy(double dy);
    void endDrag();
    void collapse();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void setSheetHeight(double height, bool animate);
    void place();
    void refresh();
    void maybeReportOpen();
    double hostHeight() const;
    double windowHeight() const;

    ActiveVisitBloc& page_;
    VisitsTableCubit& table_;
    std::shared_ptr<AnalyticsService> analytics_;
    bool dark_;
    TimerSource* timers_;
    QWidget* host_;
    QWidget* scrim_ = nullptr;
    SheetHeader* header_;
    QPointer<SheetBody> body_;
    AnimatedValue* shown_;
    AnimatedValue* scrimOpacity_;
    double height_ = kCollapsed;
    bool dragging_ = false;
    bool reportedOpen_ = false;
};

} // namespace orv
