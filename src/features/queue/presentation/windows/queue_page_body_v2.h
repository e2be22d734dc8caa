#pragma once
#include "features/queue/presentation/bloc/queue_v2_event.h"
#include "features/queue/presentation/bloc/queue_v2_state.h"
#include "features/queue/presentation/shared/widgets/queue_card_v2.h"

#include "core/time/timer_source.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orv {

class Qv2ErrorState;
class Qv2Hover;

// Where a dragged card lands in its group: the number of the other cards
// whose middle lies above the dragged card's middle.
int queueDropIndex(const QList<int>& cardMiddles, int fromIndex, int draggedMiddle);

// The queue page's body by state: the loading cards, the error view, the
// empty day, or the groups with their cards. Cards whose inputs did not
// change are kept from one state to the next, so a frame that changes one
// entry redraws one card.
class QueuePageBodyV2 : public QWidget {
    Q_OBJECT
public:
    using Send = std::function<void(QueueV2Event)>;
    using OnAction = std::function<void(QueueCardActionV2, const QueueEntry&)>;
    using ContextFor = std::function<QueueCardContext(const QueueEntry&)>;

    static constexpr int kSkeletonCount = 4;
    static constexpr std::chrono::milliseconds kHoldDelay{500};

    QueuePageBodyV2(Send send, OnAction onAction, TimerSource& timers, QWidget* parent = nullptr);
    ~QueuePageBodyV2() override;

    void show(const QueueV2State& state, bool dark, const ContextFor& context);

    // The cards shown now, top to bottom.
    QList<QueueCardV2*> cards() const;
    QList<QueueCardV2*> waitingCards() const { return waitingCards_; }
    QScrollArea* scrollArea() const { return scroll_; }
    Qv2ErrorState* errorState() const;
    Qv2Hover* completedHeader() const { return completedHeader_; }
    // The texts of the empty-group lines, of the groups' titles and of the footer.
    QStringList shownTexts() const;
    QWidget* loadMoreSpinner() const { return spinner_; }
    Qv2Hover* loadMoreRetry() const { return retry_; }
    // The card being dragged, while one is.
    QueueCardV2* draggedCard() const { return dragged_; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    enum class Kind { none, loading, error, empty, list };
    struct Slot {
        QPointer<QueueCardV2> card;
        QString key;
    };

    void setKind(Kind kind, bool dark);
    void clearContent();
    void buildList(const QueueV2Loaded& s, bool dark, const ContextFor& context);
    bool swapChangedCards(const QueueV2Loaded& s, bool dark, const ContextFor& context);
    void watchForDrag(QueueCardV2* card);
    QueueCardV2* cardFor(const QueueEntry& entry, int number, bool busy, bool completed, bool dark,
                         const QueueCardContext& context, QHash<qint64, Slot>& previous, QWidget* parent);
    void onScrolled();
    void beginHold(QueueCardV2* card, QPoint globalPos);
    void lift();
    void moveDrag(QPoint globalPos);
    void drop();
    void cancelHold();

    Send send_;
    OnAction onAction_;
    TimerSource* timers_;
    Kind kind_ = Kind::none;
    bool dark_ = false;

    QVBoxLayout* column_ = nullptr;
    QWidget* content_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    QList<QWidget*> transient_;
    // The rows shown (groups, their entries, completed section, footer):
    // while it stays the same, a state only swaps the cards that changed.
    QString structure_;
    QHash<qint64, Slot> slots_;
    QList<QueueCardV2*> waitingCards_;
    Qv2Hover* completedHeader_ = nullptr;
    QWidget* spinner_ = nullptr;
    Qv2Hover* retry_ = nullptr;

    // Reordering by press and hold.
    QPointer<QueueCardV2> pressed_;
    QPoint pressPos_;
    std::unique_ptr<ScopedTimer> holdTimer_;
    QPointer<QueueCardV2> dragged_;
    int dragFrom_ = -1;
    int dragOffset_ = 0;
    QLabel* ghost_ = nullptr;
};

} // namespace orv
