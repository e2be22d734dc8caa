#pragma once
#include "features/conversations/presentation/state/conversations_inbox_bloc.h"

#include "core/contact/help_support_sheet.h"
#include "core/time/timer_source.h"
#include "features/conversations/presentation/widgets/messaging_parts.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QStackedLayout;

namespace orv {

class Clock;
class ConversationListSkeleton;
class Qv2ErrorState;
class Qv2Spinner;

// One conversation of the inbox: avatar, name over the last message, the
// time over the chat state; the selected and hovered rows are filled.
class ConversationListTile : public Qv2Hover {
    Q_OBJECT
public:
    static constexpr int kHeight = 72;

    explicit ConversationListTile(QWidget* parent = nullptr);

    void setConversation(const Conversation& conversation, bool selected, QString time);
    const Conversation& conversation() const { return conversation_; }
    bool isSelected() const { return selected_; }
    QString nameText() const;
    QString previewText() const;
    QString timeText() const { return time_; }
    ConversationAvatar* avatar() const { return avatar_; }
    ChatStateBadge* badge() const { return badge_; }
    QColor background() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void place();

    Conversation conversation_;
    bool selected_ = false;
    QString time_;
    ConversationAvatar* avatar_;
    ChatStateBadge* badge_;
};

// The rows of the inbox, built only for the part in view and reused as it
// scrolls. Dragging down, or scrolling up past the top, asks for a refresh.
class ConversationListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kPullDistance = 80;

    explicit ConversationListView(const Clock& clock, QWidget* parent = nullptr);

    void setConversations(const QList<Conversation>& conversations, std::optional<qint64> selectedId);
    void setOnOpen(std::function<void(const Conversation&)> onOpen) { onOpen_ = std::move(onOpen); }
    void setOnPull(std::function<void()> onPull) { onPull_ = std::move(onPull); }
    void setRefreshing(bool refreshing);
    bool isRefreshing() const { return refreshing_; }

    int rowCount() const { return int(conversations_.size()); }
    // The tiles in view, top to bottom.
    QList<ConversationListTile*> visibleTiles() const;
    ConversationListTile* tileFor(qint64 conversationId) const;
    Qv2Spinner* refreshRing() const { return ring_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool viewportEvent(QEvent* e) override;

private:
    void layoutTiles();
    void updateRange();
    void pulled(double distance);

    const Clock* clock_;
    QList<Conversation> conversations_;
    std::optional<qint64> selectedId_;
    QList<ConversationListTile*> pool_;
    std::function<void(const Conversation&)> onOpen_;
    std::function<void()> onPull_;
    Qv2Spinner* ring_;
    bool refreshing_ = false;
    double overscroll_ = 0;
    std::optional<double> dragFrom_;
    bool dragged_ = false;
};

struct InboxViewDeps {
    const Clock* clock = nullptr;
    TimerSource* timers = nullptr;
    HelpSupportDeps help;
};

// The clinic's conversations: the "WhatsApp" header with help, then the
// placeholder, the error, the empty notice or the list.
class InboxView : public QWidget {
    Q_OBJECT
public:
    enum class Body { skeleton, error, empty, list };
    static constexpr std::chrono::seconds kRefreshLimit{8};

    InboxView(ConversationsInboxBloc& bloc, InboxViewDeps deps, std::function<void(const Conversation&)> onOpen,
              QWidget* parent = nullptr);

    void setSelectedId(std::optional<qint64> id);
    Body body() const { return body_; }
    ConversationListView* list() const { return list_; }
    ConversationListSkeleton* skeleton() const { return skeleton_; }
    Qv2ErrorState* errorState() const { return error_; }
    QString titleText() const;
    // What a pull of the list runs: the refresh, ended by the holder or the limit.
    void refresh();

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void onState();
    void endRefresh();
    void restyle();

    QPointer<ConversationsInboxBloc> bloc_;
    InboxViewDeps deps_;
    std::optional<qint64> selectedId_;
    QWidget* header_;
    QLabel* title_;
    QStackedLayout* stack_;
    ConversationListSkeleton* skeleton_;
    Qv2ErrorState* error_ = nullptr;
    QWidget* empty_;
    ConversationListView* list_;
    Body body_ = Body::skeleton;
    ScopedTimer refreshLimit_;
    bool awaitingRefresh_ = false;
};

} // namespace orv
