#pragma once
#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QDate>
#include <QList>
#include <QScrollArea>

#include <functional>
#include <optional>

namespace orv {

class AppLocalizations;

// The strip's 22 days: seven before today, today and fourteen after, counted
// on the calendar (a day with a clock change is still one day).
QList<QDate> reservationStripDays(QDate today);
// "Yesterday", "Today", "Tomorrow" by whole calendar days from today, else
// none.
std::optional<QString> reservationRelativeDay(QDate day, QDate today, const AppLocalizations& l10n);
// A cell's weekday line: the relative day, else "EEE".
QString reservationCellLabel(QDate day, QDate today, const QLocale& locale);
// The calendar button's label: the relative day, else "MMM d".
QString reservationButtonLabel(QDate day, QDate today, const QLocale& locale);

// The selected day and a calendar icon; a click runs its action.
class ReservationCalendarButton : public Qv2Hover {
    Q_OBJECT
public:
    ReservationCalendarButton(QDate selected, QDate today, bool dark, std::function<void()> onTap,
                              QWidget* parent = nullptr);
    void set(QDate selected, QDate today, bool dark);
    QString label() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    QDate selected_;
    QDate today_;
    bool dark_;
};

// The days as 64-wide cells 8 apart, dragged sideways with the mouse (no
// scroll bar), then a divider and the calendar button.
class ReservationDateStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCellWidth = 64;
    static constexpr int kGap = 8;
    static constexpr int kCentreInset = 120;

    ReservationDateStrip(QList<QDate> days, QDate selected, QDate today, bool dark, std::function<void(QDate)> onDay,
                         std::function<void()> onCalendar, QWidget* parent = nullptr);

    // A new selection (and today); the list re-centres one frame after the
    // selected day changed.
    void set(QList<QDate> days, QDate selected, QDate today, bool dark);

    const QList<QDate>& days() const { return days_; }
    QDate selected() const { return selected_; }
    // Index of the selected cell, -1 when the day is not in the list.
    int selectedIndex() const;
    int todayIndex() const;
    QString cellLabel(int index) const;
    QRect cellRect(int index) const;
    QScrollArea* list() const { return list_; }
    ReservationCalendarButton* calendarButton() const { return button_; }
    int offset() const;
    // Where _center puts the list for the current selection.
    int centredOffset() const;
    void choose(int index);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ReservationStripCells;
    void centreLater();
    void centre();

    QList<QDate> days_;
    QDate selected_;
    QDate today_;
    bool dark_;
    std::function<void(QDate)> onDay_;
    QScrollArea* list_;
    QWidget* cells_;
    QWidget* divider_;
    ReservationCalendarButton* button_;
    bool shownOnce_ = false;
    std::optional<QPoint> pressAt_;
    int pressOffset_ = 0;
    bool dragging_ = false;
    int hovered_ = -1;
};

// "All", "Pending", "Arrived", "Cancelled"; a click sends the segment's
// value, also when it is the current one.
class ReservationFilterSegments : public QWidget {
    Q_OBJECT
public:
    ReservationFilterSegments(std::optional<QString> selected, bool dark,
                              std::function<void(std::optional<QString>)> onChanged, QWidget* parent = nullptr);
    static const QList<std::optional<QString>>& values();
    Qv2HoverBox* segment(int index) const { return segments_.value(index); }
    const std::optional<QString>& selected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<QString> selected_;
    bool dark_;
    QList<Qv2HoverBox*> segments_;
};

} // namespace orv
