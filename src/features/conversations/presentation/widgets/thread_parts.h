#pragma once
#include "features/conversations/domain/entities/conversation.h"

#include <QColor>
#include <QDate>
#include <QLocale>
#include <QWidget>

class QPainter;

#include <optional>

namespace orv {

class AppLocalizations;

// The thread's list entries in order: a day before the first message and
// before each message of another local calendar day, then the message.
struct ThreadEntry {
    std::optional<QDate> day;     // a day divider
    qsizetype messageIndex = -1;  // else the message at this index
};
QList<ThreadEntry> threadEntries(const QList<ConversationMessage>& messages);

// "Today", "Yesterday", else the date spelled out; counted in calendar
// days, so a daylight-saving change never shifts a label.
QString dayDividerLabel(const QLocale& locale, const AppLocalizations& l, QDate day, QDate today);

// The readable form of a delivery failure; the service's raw reason is
// never shown.
std::optional<QString> localizedDeliveryFailure(const AppLocalizations& l, const std::optional<QString>& reason);

// Why the composer is closed for this chat state; empty while replies are open.
QString disabledComposerMessage(const AppLocalizations& l, ChatState state);

// Draws the ticks of a status into box (the list paints its bubbles itself).
void paintMessageTicks(QPainter& p, MessageStatus status, const QRectF& box, bool dark);

// The delivery state of an outbound message, 13 pixels.
class MessageTicks : public QWidget {
    Q_OBJECT
public:
    explicit MessageTicks(MessageStatus status, QWidget* parent = nullptr);
    static constexpr int kSize = 13;
    static QString iconFor(MessageStatus status);
    static QColor colorFor(MessageStatus status, bool dark);
    QColor color() const;
    MessageStatus status() const { return status_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    MessageStatus status_;
};

} // namespace orv
