#pragma once
#include <QPlainTextEdit>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedLayout;

namespace orv {

class AnimatedValue;

namespace composer_detail {

// The round send button: accent filled while there is text to send.
class SendButton : public QWidget {
    Q_OBJECT
public:
    explicit SendButton(QWidget* parent = nullptr);
    void setActive(bool active);
    bool isActive() const { return active_; }
    void setOnClick(std::function<void()> onClick) { onClick_ = std::move(onClick); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool active_ = false;
    AnimatedValue* fill_;
    std::function<void()> onClick_;
};

} // namespace composer_detail

// The reply box under a thread: a growing field (1 to 5 lines; Enter makes
// a new line) with the send button, or, when the chat takes no free
// replies, a banner saying why. The field keeps its text across both.
class MessageComposer : public QWidget {
    Q_OBJECT
public:
    explicit MessageComposer(std::function<void(const QString&)> onSend, QWidget* parent = nullptr);

    void setSendingEnabled(bool enabled, const QString& explanation);
    bool sendingEnabled() const { return enabled_; }
    QPlainTextEdit* field() const { return field_; }
    composer_detail::SendButton* sendButton() const { return send_; }
    QString bannerText() const;
    // Puts a refused draft back before what was typed since, caret at the end.
    void restoreDraft(const QString& text);
    // The send button's action: the trimmed text, when there is one.
    void submit();

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void fit();
    void restyle();

    std::function<void(const QString&)> onSend_;
    bool enabled_ = true;
    QStackedLayout* stack_;
    QWidget* inputBox_;
    QPlainTextEdit* field_;
    composer_detail::SendButton* send_;
    QWidget* banner_;
    QLabel* bannerText_;
};

} // namespace orv
