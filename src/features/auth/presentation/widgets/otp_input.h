#pragma once
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QLineEdit;

namespace orv {

class OtpInput;

// The screen's handle on its code boxes. Without a registered input every
// operation does nothing and the value is empty.
class OtpController {
public:
    // Empties the boxes, forgets the reported code, focuses the first box.
    void clear();
    void focus();
    // The six boxes joined, with ASCII digits.
    QString value() const;

private:
    friend class OtpInput;
    QPointer<OtpInput> input_;
};

// Six one-digit boxes for the one-time code, always laid out left to right.
// Digits (ASCII, Arabic-Indic, Persian) move the focus along, a pasted code
// is spread over the boxes, Backspace in an empty box steps back, and a
// complete code is reported once until a box is emptied.
class OtpInput : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLength = 6;
    static constexpr int kBoxWidth = 48;
    static constexpr int kBoxHeight = 56;
    static constexpr int kGap = 8;
    // The row of boxes: the input is never narrower.
    static constexpr int kWidth = kLength * kBoxWidth + (kLength - 1) * kGap;

    OtpInput(std::function<void(const QString&)> onCompleted, OtpController& controller,
             QWidget* parent = nullptr);
    ~OtpInput() override;

    QLineEdit* box(int i) const { return boxes_[std::size_t(i)]; }
    QString value() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* e) override;

private:
    friend class OtpController;
    void clearAll();
    void focusFirst();
    void onChanged(int i);
    void spread(int start, const QString& digits);
    void notify();
    void restyle();

    std::function<void(const QString&)> onCompleted_;
    OtpController* controller_;
    std::array<QLineEdit*, kLength> boxes_{};
    QString lastReported_;
};

} // namespace orv
