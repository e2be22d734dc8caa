#pragma once
#include <QColor>
#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

namespace orv {

// A month of days in the design system's card: the month and year between
// two arrows, the weekday initials from the locale's first day of the week,
// and the days in the language's digits. The weekend (Friday and Saturday)
// has its own readable tone; days outside the bounds are faded and take no
// pick; today is outlined; the chosen day is filled. The arrow keys move the
// chosen day (mirrored on right-to-left pages), Return picks it.
class DayPickerCard : public QWidget {
    Q_OBJECT
public:
    DayPickerCard(QDate first, QDate last, QDate initial, QDate today, QWidget* parent = nullptr);

    QDate chosen() const { return chosen_; }
    QDate shownMonth() const { return month_; }
    QString title() const;
    // The day under a point of the card, if any.
    std::optional<QDate> dayAt(QPoint at) const;
    QRect dayRect(QDate day) const;
    QRect previousRect() const;
    QRect nextRect() const;
    bool canGoBack() const;
    bool canGoOn() const;
    // The ink of a day's number as painted (the chosen day's is on its fill).
    QColor dayInk(QDate day) const;
    // The ink of a weekday's initial.
    QColor weekdayInk(QDate day) const;
    // The clinic's weekend, whatever the language: Friday and Saturday.
    static bool isWeekend(QDate day);
    QSize sizeHint() const override;

Q_SIGNALS:
    void picked(QDate day);
    void cancelled();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool inBounds(QDate day) const { return day >= first_ && day <= last_; }
    QDate gridStart() const;
    void choose(QDate day);
    void showMonth(QDate month);

    QDate first_;
    QDate last_;
    QDate today_;
    QDate chosen_;
    QDate month_;
    std::optional<QDate> hovered_;
};

// Where the card stands over its window (all in the window's coordinates):
// below the chip at its start edge; where that would leave the area, the
// card's end meets the chip's end; above the chip when there is no room
// below.
QRect dayPickerPlace(const QRect& chip, const QSize& card, const QRect& area, Qt::LayoutDirection direction);

// What a picker answers: the picked day, or none when it was closed.
using DayPicked = std::function<void(std::optional<QDate>)>;

// Opens the card over the anchor's window, under its chip with a shadow
// around it, and returns at once; done hears the picked day, or none once
// Escape or a click beside the card closed it. `today` is marked; it is the
// caller's clock's (none marks no day).
void showDayPicker(QWidget* anchor, QDate first, QDate last, QDate initial, QDate today, DayPicked done);

} // namespace orv
