#pragma once
#include "features/active_visit/presentation/state/visits_table/visits_table_state.h"
#include "features/active_visit/presentation/widgets/previous_visits_reference_sheet/json_grid.h"

#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace orv {

class AnimatedValue;

// A 38 px square with an upward chevron that turns to point down while the
// sheet is expanded (220 ms); a tap toggles.
class ExpandButton final : public Qv2Hover {
    Q_OBJECT
public:
    ExpandButton(bool dark, std::function<void()> onTap, QWidget* parent = nullptr);
    void setExpanded(bool expanded);
    bool expanded() const { return expanded_; }
    // 0: pointing up, 1: pointing down.
    double turn() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool dark_;
    bool expanded_ = false;
    AnimatedValue* turn_;
};

// The sheet's header: drag handle, history tile, "Previous visits" with the
// row count, and the expand button. A vertical drag reports its steps; a
// press released without moving is a tap.
class SheetHeader final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> tap;
        // The pointer's vertical movement since the last step.
        std::function<void(double dy)> dragUpdate;
        std::function<void()> dragEnd;
    };
    SheetHeader(bool dark, Actions actions, QWidget* parent = nullptr);
    void setRowCount(int count);
    void setExpanded(bool expanded);
    ExpandButton* expandButton() const { return button_; }
    QLabel* countLabel() const { return count_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool dark_;
    Actions actions_;
    QLabel* count_;
    ExpandButton* button_;
    bool pressed_ = false;
    bool dragging_ = false;
    QPointF pressAt_;
    double lastY_ = 0;
};

// What the open sheet shows by the table's state: a spinner, the error with
// Retry, "No previous visits", or the grid.
class SheetBody final : public QWidget {
    Q_OBJECT
public:
    SheetBody(bool dark, std::function<void()> retry, TimerSource* timers, QWidget* parent = nullptr);
    void setState(const VisitsTableState& state, const JsonTable& table);
    // "loading", "error", "empty" or "grid".
    QString view() const { return view_; }
    JsonGrid* grid() const { return grid_; }

private:
    void showContent(QWidget* content, const QString& name);

    bool dark_;
    std::function<void()> retry_;
    TimerSource* timers_;
    QString view_;
    QPointer<QWidget> content_;
    QPointer<JsonGrid> grid_;
};

} // namespace orv
