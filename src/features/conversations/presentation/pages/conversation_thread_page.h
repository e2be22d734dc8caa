#pragma once
#include "features/conversations/presentation/state/conversation_thread_bloc.h"

#include <QWidget>

#include <memory>

namespace orv {

class Clock;
class ThreadTitle;
class ThreadView;

// One conversation as a page of its own (the narrow layout): a bar with
// the back button and the thread's title, the thread below. It has its own
// thread holder and no link to the inbox.
class ConversationThreadPage : public QWidget {
    Q_OBJECT
public:
    ConversationThreadPage(const Conversation& conversation, std::shared_ptr<ConversationThreadBloc> thread,
                           const Clock& clock, QWidget* parent = nullptr);
    ~ConversationThreadPage() override;

    ConversationThreadBloc& thread() const { return *thread_; }
    ThreadTitle* appBarTitle() const { return title_; }
    ThreadView* view() const { return view_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::shared_ptr<ConversationThreadBloc> thread_;
    QWidget* bar_;
    ThreadTitle* title_;
    ThreadView* view_;
};

} // namespace orv
