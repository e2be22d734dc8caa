#pragma once
#include "features/queue/presentation/state/queue_v2_event.h"
#include "features/queue/presentation/state/queue_v2_state.h"
#include "features/queue/presentation/widgets/queue_card_v2.h"

#include "core/time/timer_source.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

#include <QLayout>

class QScrollArea;
class QVBoxLayout;

namespace orv {

class AnimatedValue;
class Qv2CountChip;
class Qv2ErrorState;
class Qv2Hover;
class QueueDragGhostV2;

// Where a dragged card lands in its group: the number of the other cards
// whose middle lies above the dragged card's middle.
int queueDropIndex(const QList<int>& cardMiddles, int fromIndex, int draggedMiddle);

// The list's column: its items top to bottom at their own heights, across
// the full width. A pass moves only the items whose place changed, so a
// card swapped in among hundreds of rows costs one placement, not hundreds.
class QueueListColumn final : public QLayout {
public:
    explicit QueueListColumn(QWidget* parent);
    ~QueueListColumn() override;

    void addSpacing(int height);
    // Takes the height left below the rows.
    void addStretch();

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    QLayoutItem* replaceWidget(QWidget* from, QWidget* to,
                               Qt::FindChildOptions options = Qt::FindChildrenRecursively) override;
    QSize sizeHint() const override;
    // As narrow as its narrowest-allowed card, as high as its rows stand.
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

private:
    int heightOf(QLayoutItem* item, int width) const;

    QList<QLayoutItem*> items_;
    // Where each item was last put; an empty rect when it was not.
    QList<QRect> placed_;
    mutable std::optional<QSize> hint_;
    mutable std::optional<bool> heightForWidth_;
    mutable std::optional<std::pair<int, int>> heightAt_;
};

// The queue page's body by state: the loading cards, the error view, the
// empty day, or the groups with their cards. Only the cards in or near the
// visible part of the list are built; every other entry holds its place
// with an empty row of its card's height, and gets its card when scrolled
// near. Cards whose inputs did not change are kept from one state to the
// next, so a frame that changes one entry redraws at most one card.
class QueuePageBodyV2 : public QWidget {
    Q_OBJECT
public:
    using Send = std::function<void(QueueV2Event)>;
    using OnAction = std::function<void(QueueCardActionV2, const QueueEntry&)>;
    using ContextFor = std::function<QueueCardContext(const QueueEntry&)>;

    static constexpr int kSkeletonCount = 4;
    static constexpr std::chrono::milliseconds kHoldDelay{500};
    static constexpr int kLiftMs = 250;
    static constexpr int kChevronMs = 150;

    QueuePageBodyV2(Send send, OnAction onAction, TimerSource& timers, QWidget* parent = nullptr);
    ~QueuePageBodyV2() override;

    void show(const QueueV2State& state, bool dark, const ContextFor& context);

    // The cards built now (those in or near the view), top to bottom.
    QList<QueueCardV2*> cards() const;
    QList<QueueCardV2*> waitingCards() const;
    // The number of entries the list holds a row for, built or not.
    int rowCount() const { return int(rows_.size()); }
    // Scrolls an entry's row into view; its card is built at once.
    QueueCardV2* showEntry(qint64 id);
    QScrollArea* scrollArea() const { return scroll_; }
    Qv2ErrorState* errorState() const;
    Qv2Hover* completedHeader() const { return completedHeader_; }
    // The completed header's chevron: 0 pointing to the reading end, 1 down.
    double chevronTurn() const;
    // The texts of the empty-group lines, of the groups' titles and of the footer.
    QStringList shownTexts() const;
    QWidget* loadMoreSpinner() const { return spinner_; }
    Qv2Hover* loadMoreRetry() const { return retry_; }
    // The card being dragged, while one is, and the lifted copy that follows
    // the pointer.
    QueueCardV2* draggedCard() const { return dragged_; }
    QueueDragGhostV2* dragGhost() const { return ghost_; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    enum class Kind { none, loading, error, empty, list };
    // What a card shows: a built card is kept while this stays the same.
    struct CardKey {
        // What the card is built from: a change builds it again.
        struct Look {
            std::optional<qint64> patientId;
            int state = 0;
            std::optional<std::tuple<qint64, qint64, int>> payment;
            std::optional<qint64> arrivedAt;
            qint64 createdAt = 0;
            bool requiresVitals = false;
            bool paymentRead = true;
            bool paymentReadFailed = false;
            int number = 0;
            bool busy = false, completed = false, dark = false, scope = false, uploading = false;
            std::optional<QString> checkInLabel;
            friend bool operator==(const Look&, const Look&) = default;
        } look;
        // What a built card takes in place: its name and phone, the fields
        // its actions hand on, and the minute its wait counts to.
        QString fullName, phone, gender, age;
        qint64 minute = 0;
        friend bool operator==(const CardKey&, const CardKey&) = default;
    };
    // The rows a state shows: while they stay the same, a state only swaps
    // the cards that changed.
    struct Structure {
        QString locale;
        bool dark = false;
        QList<qint64> active, waiting, done;
        qsizetype doneCount = 0;
        bool expanded = false;
        int footer = 0;
        friend bool operator==(const Structure&, const Structure&) = default;
    };
    static CardKey cardKey(const QueueEntry& e, int number, bool busy, bool completed, bool dark,
                           const QueueCardContext& c);
    static Structure structureOf(const QueueV2Groups& g, const QueueV2Loaded& s, bool dark, const QLocale& locale);
    // One entry of the list: what its card shows, and the card while it is
    // built; else an empty row of the card's last (or likely) height.
    struct Row {
        QueueEntry entry;
        int number = 0;
        bool busy = false;
        bool completed = false;
        bool waiting = false;
        QueueCardContext context;
        std::optional<CardKey> key;
        QPointer<QueueCardV2> card;
        QWidget* stand = nullptr;
    };

    void setKind(Kind kind, bool dark);
    void clearContent();
    void buildList(const QueueV2Loaded& s, bool dark, const ContextFor& context);
    void buildCompletedHeader(bool expanded, bool dark);
    bool swapChangedCards(const QueueV2Groups& g, const QueueV2Loaded& s, bool dark, const ContextFor& context);
    void watchForDrag(QueueCardV2* card);
    // Takes the row of an entry (kept from the last state when there was
    // one) with what its card now shows; a built card that shows something
    // else is built again.
    Row* rowFor(const QueueEntry& entry, int number, bool busy, bool completed, bool waiting,
                const QueueCardContext& context, QHash<qint64, std::shared_ptr<Row>>& previous);
    void setRow(Row& row, const QueueEntry& entry, int number, bool busy, bool completed, bool waiting,
                const QueueCardContext& context, const CardKey& key);
    QWidget* rowWidget(const Row& row) const;
    static QString shapeOf(const Row& row);
    void rebuildCard(Row& row);
    int waitingIndexOf(const QueueCardV2* card) const;
    struct Window;
    Window viewWindow() const;
    QueueCardV2* makeCard(const Row& row);
    void buildCard(Row& row);
    void releaseCard(Row& row);
    void dropRow(Row& row);
    int likelyHeight(const Row& row) const;
    // Builds the cards of the rows in or near the view and lets go of those
    // far from it.
    void syncCards();
    // The same before the list is laid out, from the rows' likely heights.
    void buildCardsNearTop();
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
    QueueListColumn* listColumn_ = nullptr;
    QList<QWidget*> transient_;
    // The rows shown (groups, their entries, completed section, footer).
    std::optional<Structure> structure_;
    QList<std::shared_ptr<Row>> rows_;
    QHash<qint64, std::shared_ptr<Row>> rowById_;
    // The last height of a built card, by the parts that set its height.
    QHash<QString, int> heights_;
    bool syncing_ = false;
    Qv2Hover* completedHeader_ = nullptr;
    QWidget* completedRow_ = nullptr;
    Qv2CountChip* completedCount_ = nullptr;
    AnimatedValue* chevronTurn_ = nullptr;
    QString completedLook_;
    QWidget* spinner_ = nullptr;
    Qv2Hover* retry_ = nullptr;

    // Reordering by press and hold.
    QPointer<QueueCardV2> pressed_;
    QPoint pressPos_;
    std::unique_ptr<ScopedTimer> holdTimer_;
    QPointer<QueueCardV2> dragged_;
    int dragFrom_ = -1;
    int dragOffset_ = 0;
    QueueDragGhostV2* ghost_ = nullptr;
};

// The lifted copy of a dragged card: drawn larger and raised on a mint
// shadow as its lift goes from 0 to 1.
class QueueDragGhostV2 : public QWidget {
    Q_OBJECT
public:
    static constexpr double kScale = 1.02;
    static constexpr double kElevation = 8;

    QueueDragGhostV2(const QPixmap& shot, QSize cardSize, QWidget* parent);

    // 0 at rest, 1 lifted.
    double lift() const;
    double scale() const { return 1 + (kScale - 1) * lift(); }
    double elevation() const { return kElevation * lift(); }
    bool lifting() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void apply(double t);

    QPixmap shot_;
    QSize card_;
    AnimatedValue* anim_;
};

} // namespace orv
