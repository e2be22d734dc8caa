#pragma once
#include "features/patients/domain/entities/patient.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractScrollArea;

namespace orv {

class PatientRowCard;

// A column of row cards keyed by patient id: a card whose row is unchanged
// is kept (with its hover and pinned state) when the rows change, new rows
// get new cards, and appending a page only adds the page's cards.
//
// Inside a scroll area only the cards in or near the view are built; the
// others hold their place at the first card's height (rows at one width
// differ by a few pixels at most, the line height of a name's script, and
// are placed exactly once built), and scrolling builds them before they are
// painted. A built card stays. The column places its cards itself: showing
// a card in a shown widget with a layout lays out every card above it again.
class PatientCardList : public QWidget {
    Q_OBJECT
public:
    using RowBuilder = std::function<PatientRowCard*(const PatientProfile&, QWidget* parent)>;

    PatientCardList(RowBuilder builder, int gap, QWidget* parent = nullptr);

    void setRows(const QList<PatientProfile>& rows);
    // Builds every card anew (the right to open files changed).
    void rebuild();

    qsizetype count() const { return rows_.size(); }
    // The card of a row if it is built yet, or null.
    PatientRowCard* builtCard(qsizetype row) const;
    // Every row's card, building those not built yet.
    QList<PatientRowCard*> cards();

    QSize sizeHint() const override { return hint_; }
    QSize minimumSizeHint() const override { return QSize(minWidth_, hint_.height()); }

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    PatientRowCard* build(qsizetype row);
    int heightOf(PatientRowCard* card) const;
    // The part of the list in or near its scroll area's view, in its own
    // coordinates; empty while the list is not shown.
    QRect nearView() const;
    void watchScrollArea();
    // Stacks the rows from `from` on at the list's width, building the cards
    // near the view; the rows above it stay where they are.
    void place(qsizetype from = 0);
    // After a scroll: builds the cards that came near the view.
    void buildNearView();

    RowBuilder builder_;
    int gap_;
    QList<PatientProfile> rows_;
    QList<PatientRowCard*> cards_;
    std::vector<int> tops_;
    int slot_ = 0;
    QPointer<QAbstractScrollArea> area_;
    QSize hint_{0, 0};
    int minWidth_ = 0;
    // The widest hint and minimum of the built cards.
    int widest_ = 0;
    int narrowest_ = 0;
    bool placing_ = false;
};

} // namespace orv
