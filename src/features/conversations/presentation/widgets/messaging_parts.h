#pragma once
#include "features/conversations/domain/entities/conversation.h"

#include <QDateTime>
#include <QLocale>
#include <QWidget>

#include <optional>

namespace orv {

class AppLocalizations;

// The first user-perceived character of the trimmed name, upper-cased;
// empty for an absent or blank name.
QString avatarInitial(const std::optional<QString>& name);

// The row's second line: the last message's trimmed body ("Ready-made
// message" when it has none), "You: " before an outbound one.
QString conversationPreviewText(const Conversation& conversation, const AppLocalizations& l);

// Hours left in the reply window of a free-form conversation, rounded up
// and kept within 1 to 24; none once the window has closed or without one.
std::optional<QString> windowLeftHint(const QLocale& locale, const AppLocalizations& l,
                                      const Conversation& conversation, const QDateTime& now);

// A patient's round avatar: the initial on the phone's fill, or a person
// icon when there is no name.
class ConversationAvatar : public QWidget {
    Q_OBJECT
public:
    ConversationAvatar(std::optional<QString> name, QString phone, int diameter, QWidget* parent = nullptr);
    QString initial() const { return initial_; }
    QColor fill() const;
    // Rows are reused for other conversations while scrolling.
    void setPerson(const std::optional<QString>& name, const QString& phone);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString initial_;
    QString phone_;
    int diameter_;
};

// The pill of a conversation's chat state: dot and short bold label.
class ChatStateBadge : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor background;
        QColor label;
        QColor dot;
    };

    explicit ChatStateBadge(ChatState state, QWidget* parent = nullptr);
    ChatState state() const { return state_; }
    void setState(ChatState state);
    QString label() const;
    Look look() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    ChatState state_;
};

} // namespace orv
