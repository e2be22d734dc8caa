#pragma once
#include "features/conversations/presentation/state/conversation_thread_bloc.h"
#include "features/conversations/presentation/state/conversations_inbox_bloc.h"
#include "features/conversations/presentation/widgets/inbox_view.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace orv {

class ThreadHeader;
class WaChatBackground;
class ThreadView;

struct ConversationsPageDeps {
    std::function<std::shared_ptr<ConversationsInboxBloc>()> makeInbox;
    std::function<std::shared_ptr<ConversationThreadBloc>()> makeThread;
    InboxViewDeps inbox;
    // The narrow layout's way into a conversation: its page over the window.
    std::function<void(const Conversation&)> openThreadPage;
};

namespace conversations_detail {

// The selected conversation beside the inbox: its own thread holder, the
// header and the thread. A change of the chat state is passed on to the
// inbox so its row shows it at once.
class DetailPane : public QWidget {
    Q_OBJECT
public:
    DetailPane(const Conversation& conversation, std::shared_ptr<ConversationThreadBloc> thread,
               ConversationsInboxBloc& inbox, const Clock& clock, QWidget* parent = nullptr);
    ~DetailPane() override;

    qint64 conversationId() const { return id_; }
    ConversationThreadBloc& thread() const { return *thread_; }
    ThreadHeader* header() const { return header_; }
    ThreadView* view() const { return view_; }

private:
    qint64 id_;
    std::shared_ptr<ConversationThreadBloc> thread_;
    QPointer<ConversationsInboxBloc> inbox_;
    std::optional<ChatState> chatState_;
    ThreadHeader* header_;
    ThreadView* view_;
};

// The wallpaper with "Select a conversation" while nothing is open.
class SelectPrompt : public QWidget {
    Q_OBJECT
public:
    explicit SelectPrompt(QWidget* parent = nullptr);
    QString titleText() const;

protected:
    void changeEvent(QEvent* e) override;

private:
    void restyle();
    WaChatBackground* wallpaper_;
    QLabel* title_;
    QLabel* body_;
    QWidget* icon_;
};

} // namespace conversations_detail

// The messaging tab: the inbox with the open thread beside it from the
// breakpoint's width on, the inbox alone below it (a row then opens the
// thread as a page of its own). The inbox holder lives as long as the page.
class ConversationsPage : public QWidget {
    Q_OBJECT
public:
    ConversationsPage(int wideBreakpoint, ConversationsPageDeps deps, QWidget* parent = nullptr);
    ~ConversationsPage() override;

    ConversationsInboxBloc& inbox() const { return *inbox_; }
    bool isWide() const { return wide_; }
    InboxView* inboxView() const { return inboxView_; }
    conversations_detail::DetailPane* detailPane() const;
    conversations_detail::SelectPrompt* selectPrompt() const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    void chooseLayout();
    void onInboxState();
    void showDetail(const ConversationsInboxState& state);

    int breakpoint_;
    ConversationsPageDeps deps_;
    std::shared_ptr<ConversationsInboxBloc> inbox_;
    std::optional<bool> built_;
    bool wide_ = false;
    bool building_ = false;
    QWidget* layoutHost_ = nullptr;
    InboxView* inboxView_ = nullptr;
    QWidget* detailHost_ = nullptr;
    QWidget* detail_ = nullptr;
    std::optional<qint64> lastSelected_;
    QList<Conversation> lastList_;
};

} // namespace orv
