#pragma once
#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

namespace orv {

// A month of days in the design system's card: the month and year between
// two arrows, the weekday initials from the locale's first day of the week,
// and the days in the language's digits. Days outside the bounds are muted
// and take no pick; today is outlined; the chosen day is filled. The arrow
// keys move the chosen day (mirrored on right-to-left pages), Return picks it.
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
    QSize sizeHint() const override;

Q_SIGNALS:
    void picked(QDate day);
    void cancelled();

protected:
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

// Opens the card below its anchor (at the anchor's start edge, kept on the
// anchor's screen) as a popup: the day picked, or none when it was closed
// by Escape or a click outside.
std::optional<QDate> showDayPicker(QWidget* anchor, QDate first, QDate last, QDate initial);

} // namespace orv
