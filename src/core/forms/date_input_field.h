#pragma once
#include "core/forms/day_picker.h"
#include "core/time/clock.h"

#include <QColor>
#include <QDate>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <set>

class QLineEdit;
class QToolButton;

namespace orv {

class AnimatedValue;

// What the owner hands the field; the owner changes them with setSettings().
struct DateInputSettings {
    // "YYYY-MM-DD", or nothing.
    std::optional<QString> value;
    std::function<void(const std::optional<QString>&)> onChanged;
    QDate firstDate;
    QDate lastDate;
    bool hasError = false;
    // The day the calendar marks as today, the owner's clock's; none marks none.
    QDate today;
};

// Bounds for a date of birth: the same day 130 years ago up to today, both
// in the local calendar so a user east of UTC can enter today's date.
struct DateBounds {
    QDate first;
    QDate last;
};
DateBounds dateOfBirthBounds(const Clock& clock);

// The calendar: bounds and initial date in; done hears the picked date, or
// nothing when it was closed. The picker every date entry uses unless given
// another is the design system's day picker (showDayPicker).
using DatePicker = std::function<void(QWidget* anchor, QDate first, QDate last, QDate initial, DayPicked done)>;

// Keyboard-first entry of a calendar date in three digit segments, laid out
// year / month / day from left to right in both languages. It judges
// lengths only; whether the text is a real date is the owner's call.
class DateInputField : public QWidget {
    Q_OBJECT
public:
    enum class Seg { year, month, day };

    explicit DateInputField(DateInputSettings settings, QWidget* parent = nullptr);
    ~DateInputField() override;

    // The owner rebuilt the field: the value is taken only while no segment
    // has focus.
    void setSettings(DateInputSettings settings);
    const DateInputSettings& settings() const { return settings_; }

    void setDatePicker(DatePicker picker) { picker_ = std::move(picker); }

    QLineEdit* segment(Seg seg) const { return segs_[index(seg)]; }
    QToolButton* calendarButton() const { return calendar_; }
    QColor borderColor() const;
    double borderWidth() const;

    // Opens the calendar (the calendar button's action).
    void pick();

    // Three segment texts of a stored value; nothing is cut to length.
    static std::array<QString, 3> split(const std::optional<QString>& value);
    // Where the calendar opens for an incomplete entry.
    static QDate seed(QDate first, QDate last);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void takePicked(QDate picked);
    friend class DateSegmentEdit;
    static constexpr int index(Seg s) { return static_cast<int>(s); }
    static int fullLength(Seg s) { return s == Seg::year ? 4 : 2; }

    QString text(Seg s) const;
    void set(Seg s, const QString& text);
    void focusSeg(Seg s, bool atEnd);
    void focusNext(Seg s);
    void focusFirstGap();
    bool isComplete() const;
    bool isBlank() const;
    bool anyFocused() const;

    void onSegChanged(Seg seg, const QString& raw);
    void autoPad(Seg seg, bool separatorTyped);
    void report();
    void snapshot();
    void adopt(const std::optional<QString>& value);
    bool onKey(Seg seg, int key, int cursor, int length);
    void onFocusChanged();
    void restyle();
    void resizeSegments();
    void updateFrame();

    DateInputSettings settings_;
    DatePicker picker_;
    std::array<QLineEdit*, 3> segs_{};
    std::array<AnimatedValue*, 3> widths_{};
    QToolButton* calendar_ = nullptr;
    std::set<Seg> openPadded_;
    std::array<QString, 3> previous_;
    std::optional<QString> lastValue_;
    bool leftIncomplete_ = false;
    bool ending_ = false;

    // Frame colour and width move together from `from` to `to`.
    QColor fromColor_, toColor_;
    double fromWidth_ = 1, toWidth_ = 1;
    AnimatedValue* frame_ = nullptr;
};

} // namespace orv
