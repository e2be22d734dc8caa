#pragma once
#include "features/conversations/presentation/state/conversation_thread_bloc.h"

#include "core/widgets/qv2_widgets/qv2_shimmer.h"

#include <QPointer>
#include <QWidget>


namespace orv {

class Clock;
class MessageComposer;
class MessageListView;
class PageBody;
class Qv2ErrorState;
class WaChatBackground;

// The thread while its first page loads: eight bubbles from the top,
// inbound and outbound in turn, under the shimmer.
class ConversationThreadSkeleton : public Qv2Shimmer {
    Q_OBJECT
public:
    static constexpr int kBubbles = 8;

    explicit ConversationThreadSkeleton(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void layoutShapes();
};

// One conversation over the chat wallpaper: the placeholder, the messages
// or the load error, and the reply box whenever there is a conversation.
// Scrolling near the oldest message asks for the page before it.
class ThreadView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOlderEdge = 240;

    ThreadView(ConversationThreadBloc& bloc, const Clock& clock, QWidget* parent = nullptr);

    MessageListView* messageList() const { return list_; }
    MessageComposer* composer() const { return composer_; }
    ConversationThreadSkeleton* skeleton() const { return skeleton_; }
    Qv2ErrorState* errorState() const;
    WaChatBackground* wallpaper() const { return wallpaper_; }
    ThreadStatus shownStatus() const { return shown_; }
    int lastHandledTick() const { return lastTick_; }

protected:
    void changeEvent(QEvent* e) override;

private:
    void onState();
    void handleEffects(const ConversationThreadState& state);
    void onScroll();

    QPointer<ConversationThreadBloc> bloc_;
    const Clock* clock_;
    WaChatBackground* wallpaper_;
    PageBody* body_;
    ConversationThreadSkeleton* skeleton_;
    MessageListView* list_;
    QPointer<Qv2ErrorState> error_;
    MessageComposer* composer_;
    ThreadStatus shown_ = ThreadStatus::loading;
    int lastTick_ = 0;
    int previousTick_ = 0;
};

} // namespace orv
