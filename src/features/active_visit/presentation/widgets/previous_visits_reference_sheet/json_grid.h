#pragma once
#include "features/active_visit/presentation/state/json_table.h"

#include "core/time/timer_source.h"

#include <QAbstractScrollArea>
#include <QFont>

#include <memory>
#include <vector>

namespace orv {

// A generic grid of a JsonTable, left to right in both languages, painted
// cell by cell for the visible part only: "#" 56 wide, every other column as
// wide as its widest cell within 96..280, header keys unchanged with their
// full text as a tooltip after 500 ms, alternating rows, "–" for an empty
// cell and at most three lines a cell. A mouse drag pans it sideways.
class JsonGrid final : public QAbstractScrollArea {
    Q_OBJECT
public:
    JsonGrid(bool dark, QWidget* parent, TimerSource* timers);
    ~JsonGrid() override;

    void setTable(JsonTable table);
    const JsonTable& table() const { return table_; }

    int columnCount() const { return int(columns_.size()); }
    int rowCount() const { return int(rowTops_.size()) - 1; }
    int columnWidth(int column) const { return columns_[std::size_t(column)].width; }
    int rowHeight(int row) const;
    int headerHeight() const { return headerHeight_; }
    // A cell's box in the grid's content (row -1: the header), before scrolling.
    QRect cellRect(int row, int column) const;
    // What a cell shows ("–" when empty) and how it stands.
    QString shownText(int row, int column) const;
    QStringList shownLines(int row, int column) const;
    Qt::Alignment cellAlignment(int row, int column) const;
    // The whole content: the framed table and the room for its shadow.
    QSize contentSize() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    struct Column {
        QString key;
        bool numeric = false;
        int width = 0;
    };
    struct Cell {
        QString text;
        // Filled only for a text that does not fit one line.
        QStringList lines;
        // The estimated lines of a text wrapped when first painted; 0: none due.
        int wrapLines = 0;
    };
    void relayout();
    void updateScrollBars();
    const Cell& cell(int row, int column) const { return cells_[std::size_t(row) * columns_.size() + std::size_t(column)]; }
    void wrapIfDue(int row, int column) const;
    int headerAt(QPoint viewportPos) const;
    void paintHeaderCell(QPainter& p, const QRect& box, int column) const;
    void paintCell(QPainter& p, const QRect& box, int row, int column) const;

    bool dark_;
    JsonTable table_;
    std::vector<Column> columns_;
    mutable std::vector<Cell> cells_;
    // Top of every row in the content, and the bottom of the last one.
    std::vector<int> rowTops_{0};
    std::vector<int> columnLefts_{0};
    int headerHeight_ = 0;
    QFont headerFont_, indexFont_, numberFont_, textFont_;
    double lineHeight_ = 0;
    std::unique_ptr<ScopedTimer> tooltipTimer_;
    int tooltipColumn_ = -1;
    bool panning_ = false;
    QPoint panStart_;
    int panStartValue_ = 0;
};

} // namespace orv
