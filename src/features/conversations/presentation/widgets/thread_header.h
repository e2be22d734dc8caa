#pragma once
#include "features/conversations/presentation/state/conversation_thread_bloc.h"

#include <QPointer>
#include <QWidget>

namespace orv {
class ElidedLabel;
}

class QLabel;

namespace orv {

class ChatStateBadge;
class Clock;
class ConversationAvatar;

// The thread's avatar, title and subtitle: the name (else the phone), then
// the phone when the title is the name and the reply-window hint. Empty
// while the state has no conversation. Worked out again on every state.
class ThreadTitle : public QWidget {
    Q_OBJECT
public:
    ThreadTitle(ConversationThreadBloc& bloc, const Clock& clock, int avatarSize, QWidget* parent = nullptr);

    QString titleText() const;
    QString subtitleText() const;
    ConversationAvatar* avatar() const { return avatar_; }
    // The fully worked-out texts of a state at a time.
    static QString title(const ConversationThreadState& state, const QLocale& locale);
    static QString subtitle(const ConversationThreadState& state, const QLocale& locale, const QDateTime& now);

protected:
    void changeEvent(QEvent* e) override;

private:
    void onState();
    void showTexts();

    QPointer<ConversationThreadBloc> bloc_;
    const Clock* clock_;
    ConversationAvatar* avatar_;
    ElidedLabel* title_;
    ElidedLabel* subtitle_;
    QString fullTitle_;
    QString fullSubtitle_;
};

// The bar above the thread in the wide layout: the title and, at the end,
// the chat state.
class ThreadHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 60;

    ThreadHeader(ConversationThreadBloc& bloc, const Clock& clock, QWidget* parent = nullptr);
    ThreadTitle* title() const { return title_; }
    ChatStateBadge* badge() const { return badge_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void onState();

    QPointer<ConversationThreadBloc> bloc_;
    ThreadTitle* title_;
    ChatStateBadge* badge_;
};

} // namespace orv
