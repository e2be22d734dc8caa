#pragma once
#include "features/conversations/domain/entities/conversation.h"
#include "features/conversations/presentation/widgets/thread_parts.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QHash>
#include <QTextLayout>

#include <functional>
#include <memory>

namespace orv {

class AppLocalizations;
class Qv2Spinner;

// One message laid out for a list width: the bubble at the end side when
// outbound, the start side when inbound, at most 460 wide; the time (and
// the ticks of an outbound one) over its bottom end corner; a line under a
// failed one. Bodies are plain text and wrap inside the bubble.
class MessageBubble {
public:
    static constexpr double kMaxWidth = 460;
    static constexpr double kSideMargin = 12;

    struct Corners {
        double topLeft, topRight, bottomRight, bottomLeft;
    };
    // Physical corners: they do not swap in right to left.
    static Corners cornersFor(bool outbound) { return outbound ? Corners{8, 3, 8, 8} : Corners{3, 8, 8, 8}; }

    struct Style {
        QFont body;
        QFont meta;
        QFont failure;
        bool dark = false;
        bool rtl = false;
        QLocale locale;
        const AppLocalizations* texts = nullptr;
    };

    MessageBubble(const ConversationMessage& message, double listWidth, const Style& style);

    double height() const { return height_; }
    // Within the entry: the bubble and, for a failed message, its line.
    QRectF bubbleRect() const { return bubble_; }
    QRectF failureRect() const { return failure_; }
    bool outbound() const { return message_.direction == MessageDirection::Outbound; }
    bool offersResend() const { return message_.status == MessageStatus::Failed && message_.isLocal; }
    QString timeText() const { return time_; }
    QString failureText(const AppLocalizations& l) const;
    qint64 messageId() const { return message_.id; }
    // The body as laid out for painting (none without a body), at textOrigin().
    const QTextLayout* textLayout() const { return text_.get(); }
    QPointF textOrigin() const { return textAt_; }

    void paint(QPainter& p, QPointF origin, const Style& style, const AppLocalizations& l) const;

private:
    ConversationMessage message_;
    QString time_;
    std::shared_ptr<QTextLayout> text_;
    QPointF textAt_;
    QRectF meta_;
    QRectF bubble_;
    QRectF failure_;
    double height_ = 0;
};

// The thread's messages from the bottom: the newest at the bottom edge,
// a divider before each local day, the older-page ring above the oldest.
// Only what is in view is painted; bubbles are laid out once per width.
// Content added at either end keeps the distance from the bottom, so the
// message in view stays put.
class MessageListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kOlderRing = 18;

    explicit MessageListView(QWidget* parent = nullptr);

    void setMessages(const QList<ConversationMessage>& messages, bool loadingOlder, QDate today);
    void setOnResend(std::function<void(qint64)> onResend) { onResend_ = std::move(onResend); }
    void setOnScroll(std::function<void()> onScroll) { onScroll_ = std::move(onScroll); }

    // The distance scrolled up from the newest message, and its greatest value.
    int scrollOffset() const;
    int maxScrollOffset() const;
    void setScrollOffset(int offset);

    int entryCount() const { return int(entries_.size()); }
    // In viewport coordinates; a day entry's pill, a message's bubble.
    QRectF entryRect(int index) const;
    QRectF bubbleRect(int index) const;
    bool isDayEntry(int index) const { return entries_[index].day.has_value(); }
    QString dayLabel(int index) const;
    qint64 messageIdAt(int index) const;
    const MessageBubble* bubbleAt(int index) const;
    bool showsOlderRing() const { return loadingOlder_; }
    Qv2Spinner* olderRing() const { return ring_; }
    // Where a message's failure line is, for a click (viewport coordinates).
    QRectF failureRect(qint64 messageId) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    struct Entry {
        std::optional<QDate> day;
        qsizetype message = -1;
    };

    MessageBubble::Style style() const;
    const MessageBubble& bubble(qsizetype messageIndex) const;
    double entryHeight(int index) const;
    void relayout();
    double contentTop() const;
    int indexAt(double contentY) const;
    void placeRing();

    QList<ConversationMessage> messages_;
    QList<Entry> entries_;
    QDate today_;
    bool loadingOlder_ = false;
    // Heights and tops of the entries in content coordinates (after the ring).
    QList<double> tops_;
    double total_ = 0;
    // Bubbles by message id, for the current width and look.
    mutable QHash<qint64, std::pair<ConversationMessage, MessageBubble>> bubbles_;
    // Local days by instant (microseconds since the epoch).
    QHash<qint64, QDate> days_;
    mutable std::optional<MessageBubble::Style> style_;
    int fromBottom_ = 0;
    bool adjusting_ = false;
    std::function<void(qint64)> onResend_;
    std::function<void()> onScroll_;
    Qv2Spinner* ring_;
};

} // namespace orv
