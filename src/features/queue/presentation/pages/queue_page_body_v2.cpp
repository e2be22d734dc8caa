/*
 * Draws the body of the queue page from a state: skeleton cards, an error, an empty view, or a
 * scrolling list grouped into with the doctor, waiting and completed. show() picks the kind, and
 * buildList() either updates the cards in place or lays the rows out again, reusing them by entry
 * id. A row is held by a real card near the view and by a blank widget of a likely height far from
 * it; syncCards() swaps the two, so rows_, rowById_ and the layout have to agree on the widget. A
 * press held on a waiting card lifts a ghost copy, whose drop sends the old and new place in the
 * waiting group.
 */
#include "features/queue/presentation/pages/queue_page_body_v2.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "core/widgets/qv2_widgets/qv2_chips.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/shared_controls.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orv {

// Counts the cards above the dragged middle, leaving the dragged one out, so the answer is its
// index in the list once it has been taken out. With middles 50, 150 and 250, card 0 dropped at
// 200 passes only the card at 150 and gets index 1; dropped at 40 it stays at 0.
int queueDropIndex(const QList<int>& cardMiddles, int fromIndex, int draggedMiddle)
{
    int index = 0;
    for (int i = 0; i < cardMiddles.size(); ++i) {
        if (i != fromIndex && cardMiddles.at(i) < draggedMiddle)
            ++index;
    }
    return index;
}

// A vertical layout for long lists: size answers are cached until invalidate(), and an item is
// placed again only when its rectangle changed. items_ and placed_ run in parallel, so whatever
// adds or takes from one must do the same to the other.
QueueListColumn::QueueListColumn(QWidget* parent) : QLayout(parent) {}

QueueListColumn::~QueueListColumn()
{
    // Frees the layout items only; the widgets they point to belong to their parent widget.
    qDeleteAll(items_);
}

// The gap is an item of its own, so it counts in count() and itemAt(), with a null widget().
void QueueListColumn::addSpacing(int height)
{
    addItem(new QSpacerItem(0, height, QSizePolicy::Minimum, QSizePolicy::Fixed));
}

// Has no height by itself; setGeometry() gives it a share of the height left over.
void QueueListColumn::addStretch()
{
    addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void QueueListColumn::addItem(QLayoutItem* item)
{
    items_ << item;
    // An empty rectangle stands for "not placed yet", so the next setGeometry() places the item
    // whatever its position.
    placed_ << QRect();
    invalidate();
}

QLayoutItem* QueueListColumn::takeAt(int index)
{
    // A null answer past the end is what stops loops that take items until none is left. An item
    // that is returned belongs to the caller.
    if (index < 0 || index >= items_.size())
        return nullptr;
    placed_.removeAt(index);
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

// Puts `to` at the index of `from`, so the rows around it keep their order. The old item goes back
// to the caller to delete, while the old widget is neither hidden nor deleted. Null comes back
// when `from` is not in this layout or both are the same.
QLayoutItem* QueueListColumn::replaceWidget(QWidget* from, QWidget* to, Qt::FindChildOptions)
{
    const int index = from && to && from != to ? indexOf(from) : -1;
    if (index < 0)
        return nullptr;
    // Has to come before the new item is made: it gives the widget the layout's parent and takes
    // it out of any layout that still manages it.
    addChildWidget(to);
    QLayoutItem* old = items_.at(index);
    items_[index] = new QWidgetItemV2(to);
    items_[index]->setAlignment(old->alignment());
    // Without this the new widget would be skipped by setGeometry(), as its rectangle is often the
    // very one the old widget had.
    placed_[index] = QRect();
    invalidate();
    return old;
}

// Drops the cached sizes but keeps placed_, which records what the widgets really have and stays
// true until they are placed again.
void QueueListColumn::invalidate()
{
    hint_.reset();
    heightForWidth_.reset();
    heightAt_.reset();
    QLayout::invalidate();
}

int QueueListColumn::heightOf(QLayoutItem* item, int width) const
{
    // An item whose height depends on its width is asked for that width, but never gets less than
    // its minimum; the others get their hinted height.
    if (item->hasHeightForWidth())
        return std::max(item->heightForWidth(width), item->minimumSize().height());
    return item->sizeHint().height();
}

// The widest item gives the width and the sum of the items gives the height, each with the margins
// added.
QSize QueueListColumn::sizeHint() const
{
    if (!hint_) {
        int width = 0;
        int height = 0;
        for (QLayoutItem* item : items_) {
            const QSize s = item->sizeHint();
            width = std::max(width, s.width());
            height += s.height();
        }
        const QMargins m = contentsMargins();
        hint_ = QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
    }
    return *hint_;
}

QSize QueueListColumn::minimumSize() const
{
    int width = 0;
    for (const QLayoutItem* item : items_)
        width = std::max(width, item->minimumSize().width());
    const QMargins m = contentsMargins();
    // The minimum height is the whole hinted height, so the scroll area around the list scrolls
    // instead of squeezing the rows together.
    return {width + m.left() + m.right(), sizeHint().height()};
}

bool QueueListColumn::hasHeightForWidth() const
{
    // Asking all the items is done once per invalidate(), since Qt puts this question often while
    // it lays out.
    if (!heightForWidth_)
        heightForWidth_ = std::any_of(items_.cbegin(), items_.cend(),
                                      [](const QLayoutItem* item) { return item->hasHeightForWidth(); });
    return *heightForWidth_;
}

int QueueListColumn::heightForWidth(int width) const
{
    // Only the last width asked for is remembered. Asked for 400 with side margins of 28, the
    // items are measured at 344.
    if (!heightAt_ || heightAt_->first != width) {
        const QMargins m = contentsMargins();
        const int inner = width - m.left() - m.right();
        int height = m.top() + m.bottom();
        for (QLayoutItem* item : items_)
            height += heightOf(item, inner);
        heightAt_ = std::pair{width, height};
    }
    return heightAt_->second;
}

// Works in two passes: the first measures every item and counts the stretches, the second stacks
// the items from the top and hands out the spare height.
void QueueListColumn::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    QList<int> heights;
    heights.reserve(items_.size());
    int used = 0;
    int stretches = 0;
    for (QLayoutItem* item : std::as_const(items_)) {
        heights << heightOf(item, inner.width());
        used += heights.last();
        // Only items without a widget count as stretches; a widget that could grow still keeps its
        // measured height.
        if (!item->widget() && (item->expandingDirections() & Qt::Vertical))
            ++stretches;
    }
    // When the content is taller than the rectangle there is nothing to share, and the rows simply
    // run on past its bottom.
    int spare = std::max(0, inner.height() - used);
    int y = inner.top();
    for (int i = 0; i < items_.size(); ++i) {
        QLayoutItem* item = items_.at(i);
        int h = heights.at(i);
        if (stretches > 0 && !item->widget() && (item->expandingDirections() & Qt::Vertical)) {
            // Dividing what is left by the stretches still to come loses no pixel: 101 over two
            // stretches gives 50, then 51.
            const int share = spare / stretches--;
            h += share;
            spare -= share;
        }
        const QRect place(inner.left(), y, inner.width(), h);
        y += h;
        // Most rows keep their place when one card changes, so this check saves setting their
        // geometry again.
        if (placed_.at(i) == place)
            continue;
        item->setGeometry(place);
        // A hidden widget keeps its old place: it is put again once shown.
        placed_[i] = item->isEmpty() && item->widget() ? QRect() : place;
    }
}

namespace {

const AppLocalizations& queuePageBodyV2Texts(const QWidget* w) { return AppLocalizations::of(w->locale()); }

// The message for a group without entries. It is one of the transient widgets, made anew at each
// full layout.
QWidget* emptyGroupMessage(const QString& text, bool dark, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 16, 0, 16);
    auto* label = styledLabel(text, qv2Text(parent, {.size = 13, .weight = weight::medium,
                                                     .color = Qv2Palette(dark).mutedLight()}),
                              holder);
    label->setObjectName(QStringLiteral("queueEmptyGroup"));
    column->addWidget(label);
    return holder;
}

} // namespace

// Either callback may be empty, as each is tested before use. Only the address of `timers` is
// kept, so the source must outlive this widget.
QueuePageBodyV2::QueuePageBodyV2(Send send, OnAction onAction, TimerSource& timers, QWidget* parent)
    : QWidget(parent), send_(std::move(send)), onAction_(std::move(onAction)), timers_(&timers)
{
    setObjectName(QStringLiteral("QueuePageBodyV2"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
}

QueuePageBodyV2::~QueuePageBodyV2() = default;

// A tap that no control took closes the search dropdown; the text stays.
void QueuePageBodyV2::mousePressEvent(QMouseEvent* e)
{
    if (send_)
        send_(QueueV2SearchCleared{});
    // Accepting the press keeps it from going on to the parent widgets.
    e->accept();
}

// Brings the body back to having no content, which is what makes show() build anew. The pointers
// set to null here lead to widgets inside content_, which go with it. heights_ is kept, so rows
// made later still profit from cards measured before.
void QueuePageBodyV2::clearContent()
{
    // Comes first, while the dragged card and its ghost can still be reached through their
    // pointers.
    cancelHold();
    rows_.clear();
    rowById_.clear();
    transient_.clear();
    structure_.reset();
    completedHeader_ = nullptr;
    completedRow_ = nullptr;
    completedCount_ = nullptr;
    chevronTurn_ = nullptr;
    spinner_ = nullptr;
    retry_ = nullptr;
    scroll_ = nullptr;
    list_ = nullptr;
    listColumn_ = nullptr;
    if (content_) {
        content_->hide();
        // Deleted later rather than at once, so a handler still running in one of its children can
        // return first.
        content_->deleteLater();
        content_ = nullptr;
    }
}

void QueuePageBodyV2::setKind(Kind kind, bool dark)
{
    // An error is always built again, since the next failure may carry another message. The other
    // kinds keep their widgets while the kind and the theme stay the same.
    if (kind == kind_ && dark == dark_ && kind != Kind::error)
        return;
    clearContent();
    kind_ = kind;
    dark_ = dark;
}

// Null unless the error view is the one on show.
Qv2ErrorState* QueuePageBodyV2::errorState() const
{
    return content_ ? content_->findChild<Qv2ErrorState*>() : nullptr;
}

// The built cards from top to bottom, completed ones included; rows held by a blank widget are
// left out, so the count may be below the number of entries.
QList<QueueCardV2*> QueuePageBodyV2::cards() const
{
    QList<QueueCardV2*> out;
    if (!listColumn_)
        return out;
    for (int i = 0; i < listColumn_->count(); ++i) {
        if (auto* card = qobject_cast<QueueCardV2*>(listColumn_->itemAt(i)->widget()))
            out << card;
    }
    return out;
}

// Picks labels by the "queue" prefix of their object name, so a label without such a name is not
// reported.
QStringList QueuePageBodyV2::shownTexts() const
{
    QStringList out;
    if (!content_)
        return out;
    for (QLabel* label : content_->findChildren<QLabel*>()) {
        if (!label->objectName().isEmpty() && label->objectName().startsWith(QStringLiteral("queue")))
            out << label->text();
    }
    return out;
}

void QueuePageBodyV2::show(const QueueV2State& state, bool dark, const ContextFor& context)
{
    const auto* loaded = std::get_if<QueueV2Loaded>(&state);
    // A loaded state without entries counts as empty, and a state that is none of the known ones
    // ends as Kind::none, which shows a blank widget.
    const Kind kind = std::holds_alternative<QueueV2Loading>(state)  ? Kind::loading
                      : std::holds_alternative<QueueV2Error>(state) ? Kind::error
                      : !loaded                                      ? Kind::none
                      : loaded->entries.isEmpty()                    ? Kind::empty
                                                                     : Kind::list;
    setKind(kind, dark);
    if (kind == Kind::list) {
        buildList(*loaded, dark, context);
        return;
    }
    // content_ is still set only when setKind() found nothing new, so the loading or empty view on
    // show is the right one already.
    if (content_)
        return;
    content_ = new QWidget(this);
    column_->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    switch (kind) {
    case Kind::loading: {
        column->setContentsMargins(28, 10, 28, 28);
        column->setSpacing(12);
        for (int i = 0; i < kSkeletonCount; ++i)
            column->addWidget(new QueueSkeletonCardV2(dark, content_));
        column->addStretch(1);
        break;
    }
    case Kind::error: {
        const auto& error = std::get<QueueV2Error>(state);
        const AppLocalizations& l10n = queuePageBodyV2Texts(this);
        // The button's handler holds its own copy of send_ and so needs nothing of this object
        // when it runs.
        auto* view = new Qv2ErrorState(dark, l10n.queueLoadError(), FailureResolver::toMessage(error.failure, l10n),
                                       [send = send_] {
                                           if (send)
                                               send(QueueV2RetryRequested{});
                                       },
                                       content_);
        column->addWidget(view, 0, Qt::AlignCenter);
        break;
    }
    case Kind::empty:
        column->addWidget(new QueueEmptyStateV2(dark, content_), 1);
        break;
    default:
        break;
    }
    content_->show();
}

namespace {

// A card's likely height before it is built, by what sets its height.
constexpr int kLikelyActiveHeight = 104;
// Both heights serve only until a card of the same shape has been measured; see likelyHeight().
constexpr int kLikelyCompletedHeight = 66;

} // namespace

// Collects what decides how a card looks, so that two keys can be compared instead of two cards.
// What sits in `look` needs a new card when it changes; name, phone, gender, age and minute lie
// outside it and are set on the card already built.
QueuePageBodyV2::CardKey QueuePageBodyV2::cardKey(const QueueEntry& e, int number, bool busy, bool completed, bool dark,
                                                   const QueueCardContext& c)
{
    CardKey k;
    k.fullName = e.fullName;
    k.phone = e.phone;
    k.gender = e.gender;
    k.age = e.age;
    CardKey::Look& l = k.look;
    l.patientId = e.patientId;
    l.state = int(e.state);
    // A payment without a method is stored with -1 in its place, and no payment at all leaves the
    // field at its default.
    if (e.payment)
        l.payment = std::tuple{e.payment->collected, e.payment->refunded,
                               e.payment->method ? int(*e.payment->method) : -1};
    if (e.arrivedAt)
        l.arrivedAt = e.arrivedAt->toMSecsSinceEpoch();
    l.createdAt = e.createdAt.toMSecsSinceEpoch();
    l.requiresVitals = e.requiresVitals;
    l.paymentRead = e.paymentRead;
    l.paymentReadFailed = e.paymentReadFailed;
    l.number = number;
    l.busy = busy;
    l.completed = completed;
    l.dark = dark;
    l.scope = c.hasAttentionScope;
    l.uploading = c.uploading;
    l.checkInLabel = c.checkInLabel;
    // Whole minutes, so the key changes once a minute and not at every call: 120000 and 179999 ms
    // both give 2, 180000 gives 3.
    k.minute = c.now.toMSecsSinceEpoch() / 60000;
    return k;
}

// Describes which rows the list has and in what order, but not what they show. While two states
// have equal structures, buildList() can leave the layout alone and touch single cards.
QueuePageBodyV2::Structure QueuePageBodyV2::structureOf(const QueueV2Groups& g, const QueueV2Loaded& s, bool dark,
                                                         const QLocale& locale)
{
    const auto ids = [](const QList<const QueueEntry*>& entries) {
        QList<qint64> out;
        out.reserve(entries.size());
        for (const QueueEntry* e : entries)
            out << e->id;
        return out;
    };
    Structure out;
    out.locale = locale.name();
    out.dark = dark;
    out.active = ids(g.active);
    out.waiting = ids(g.waiting);
    // A closed group shows only its count, so a change among its entries that keeps the count
    // needs no new layout.
    out.doneCount = g.done.size();
    out.expanded = s.isCompletedExpanded;
    if (s.isCompletedExpanded)
        out.done = ids(g.done);
    // 2 is the retry line, 1 no footer, 0 the spinner; a failed page wins even when the end was
    // reached.
    out.footer = s.loadMoreError ? 2 : s.hasReachedEnd ? 1 : 0;
    return out;
}

// Names the parts of a card that set its height, as the key into heights_. Five flags of 0 or 1
// follow each other: a waiting patient with only a check-in label gives "00001", one in progress
// with a refund "10100". Completed cards share one shape.
QString QueuePageBodyV2::shapeOf(const Row& row)
{
    if (row.completed)
        return QStringLiteral("done");
    const QueueEntry& e = row.entry;
    const bool patient = e.patientId.has_value();
    return QStringLiteral("%1%2%3%4%5")
        .arg(int(e.state == QueueEntryState::inProgress))
        .arg(int(patient && row.context.uploading))
        .arg(int(e.payment && e.payment->refunded > 0))
        .arg(int(patient && !row.context.hasAttentionScope && e.requiresVitals))
        .arg(int(patient && row.context.checkInLabel.has_value()));
}

int QueuePageBodyV2::likelyHeight(const Row& row) const
{
    // The last height measured for this shape, or a fixed guess while there is none.
    return heights_.value(shapeOf(row), row.completed ? kLikelyCompletedHeight : kLikelyActiveHeight);
}

// Stores all that is needed to build the row's card later. `key` must come from the same values,
// as the next state is compared against it.
void QueuePageBodyV2::setRow(Row& row, const QueueEntry& entry, int number, bool busy, bool completed, bool waiting,
                             const QueueCardContext& context, const CardKey& key)
{
    row.entry = entry;
    row.number = number;
    row.busy = busy;
    row.completed = completed;
    row.waiting = waiting;
    row.context = context;
    row.key = key;
}

QWidget* QueuePageBodyV2::rowWidget(const Row& row) const
{
    // The card wins when there is one, as a row may keep its blank widget, hidden, for later use.
    return row.card ? static_cast<QWidget*>(row.card.data()) : row.stand;
}

// Makes the card from the row alone, so it can be called whenever the row scrolls near the view.
// Putting it into the layout and into row.card is left to the caller.
QueueCardV2* QueuePageBodyV2::makeCard(const Row& row)
{
    // The handler is handed to the constructor before the card's address is known, so it reads the
    // address from this shared slot. An action fired before the slot is filled is dropped.
    auto self = std::make_shared<QPointer<QueueCardV2>>();
    auto* card = new QueueCardV2(
        row.entry, row.number, dark_,
        [this, self](QueueCardActionV2 action) {
            if (*self && onAction_) {
                // Read from the card at the time of the action, so an entry set later by
                // showInPlace() is the one passed on. It is a copy, which stays valid even if the
                // handler replaces the card.
                const QueueEntry current = (*self)->entry();
                onAction_(action, current);
            }
        },
        row.busy, row.completed, row.context, list_);
    *self = card;
    // Only waiting cards are watched, which is why the others cannot be dragged.
    if (row.waiting)
        watchForDrag(card);
    return card;
}

// Replaces a built card by a new one in its place, for what the row shows now.
void QueuePageBodyV2::rebuildCard(Row& row)
{
    QueueCardV2* old = row.card;
    if (!old)
        return;
    // pressed_ and dragged_ must not go on naming a card that is about to leave.
    if (pressed_ == old || dragged_ == old)
        cancelHold();
    QueueCardV2* card = makeCard(row);
    row.card = card;
    // The layout hands back the old item, which is freed here; the old widget is let go
    // separately.
    delete listColumn_->replaceWidget(old, card);
    old->hide();
    old->deleteLater();
    // A child made after its parent was shown stays hidden until it is shown itself.
    card->show();
}

// Finds or makes the row of one entry during a full layout, when the layout has been emptied. A
// row is taken out of `previous`, so what remains there at the end are the rows whose entries are
// no longer shown. The built card is then kept, updated in place or replaced, depending on what
// changed in its key.
QueuePageBodyV2::Row* QueuePageBodyV2::rowFor(const QueueEntry& entry, int number, bool busy, bool completed,
                                              bool waiting, const QueueCardContext& context,
                                              QHash<qint64, std::shared_ptr<Row>>& previous)
{
    const CardKey key = cardKey(entry, number, busy, completed, dark_, context);
    std::shared_ptr<Row> row = previous.take(entry.id);
    if (!row)
        row = std::make_shared<Row>();
    // A new row has no key yet and so counts as changed, but without a card there is nothing to
    // update.
    const bool changed = row->key != key || row->waiting != waiting;
    // A new name, phone or minute is set on the card already built.
    const bool inPlace = row->key && row->key->look == key.look && row->waiting == waiting;
    setRow(*row, entry, number, busy, completed, waiting, context, key);
    if (row->card && changed && inPlace) {
        row->card->showInPlace(entry, context.now);
    } else if (row->card && changed) {
        // Out of the list while it is laid out again: no place to swap in.
        QueueCardV2* old = row->card;
        // A hold on the old card ends with it, as the pointers would otherwise name a card no
        // longer in the list.
        if (pressed_ == old || dragged_ == old)
            cancelHold();
        old->hide();
        old->deleteLater();
        row->card = makeCard(*row);
    }
    // A row without a card gets only a blank widget here; buildCardsNearTop() then decides which
    // rows need a real one.
    if (!row->card && !row->stand)
        row->stand = new QWidget(list_);
    if (!row->card)
        row->stand->setFixedHeight(likelyHeight(*row));
    // Calls must come in the order shown on screen: buildCardsNearTop() walks rows_ and the layout
    // side by side, and the waiting index is counted along rows_.
    rows_ << row;
    rowById_.insert(entry.id, row);
    return row.get();
}

// Puts a card where the blank widget stands and keeps that widget hidden, ready for releaseCard().
// Does nothing for a row that has its card already.
void QueuePageBodyV2::buildCard(Row& row)
{
    if (row.card)
        return;
    QueueCardV2* card = makeCard(row);
    row.card = card;
    delete listColumn_->replaceWidget(row.stand, card);
    row.stand->hide();
    card->show();
}

// The reverse of buildCard(), for rows far from the view. A card that is pressed, dragged or under
// the mouse stays, as the user is still working with it.
void QueuePageBodyV2::releaseCard(Row& row)
{
    QueueCardV2* card = row.card;
    if (!card || card == pressed_ || card == dragged_ || card->underMouse())
        return;
    // A card holding the keyboard focus stays, so the focus is not lost.
    if (QWidget* focus = QApplication::focusWidget(); focus && (focus == card || card->isAncestorOf(focus)))
        return;
    if (card->height() > 0)
        heights_.insert(shapeOf(row), card->height());
    if (!row.stand)
        row.stand = new QWidget(list_);
    // The blank widget takes the card's exact height, so the rows below it do not jump.
    row.stand->setFixedHeight(card->height() > 0 ? card->height() : likelyHeight(row));
    delete listColumn_->replaceWidget(card, row.stand);
    row.stand->show();
    card->hide();
    card->deleteLater();
    // The card lives on until the event loop deletes it, so the pointer is cleared by hand;
    // otherwise the row would still count as built.
    row.card = nullptr;
}

// For a row whose entry left the list. The row itself ends with the hash that holds it.
void QueuePageBodyV2::dropRow(Row& row)
{
    if (QueueCardV2* card = row.card) {
        if (pressed_ == card || dragged_ == card)
            cancelHold();
        card->hide();
        card->deleteLater();
    }
    if (row.stand) {
        row.stand->hide();
        row.stand->deleteLater();
        row.stand = nullptr;
    }
}

void QueuePageBodyV2::watchForDrag(QueueCardV2* card)
{
    card->installEventFilter(this);
    // Qt sends a press to the innermost widget, so one on a label would not reach a filter set on
    // the card alone. Only the labels present now are watched.
    for (QLabel* label : card->findChildren<QLabel*>())
        label->installEventFilter(this);
}

// Updates the rows whose key changed without touching the layout; buildList() calls it only when
// the structure is the same. Numbers run on across the groups: with one patient at the doctor, the
// first waiting card is number 2.
bool QueuePageBodyV2::swapChangedCards(const QueueV2Groups& g, const QueueV2Loaded& s, bool dark, const ContextFor& context)
{
    QList<std::pair<const QueueEntry*, bool>> shown;
    shown.reserve(g.active.size() + g.waiting.size() + g.done.size());
    for (const QueueEntry* e : g.active)
        shown.append({e, false});
    for (const QueueEntry* e : g.waiting)
        shown.append({e, false});
    if (s.isCompletedExpanded)
        for (const QueueEntry* e : g.done)
            shown.append({e, true});
    for (int i = 0; i < shown.size(); ++i) {
        const QueueEntry& entry = *shown.at(i).first;
        const bool completed = shown.at(i).second;
        const std::shared_ptr<Row> row = rowById_.value(entry.id);
        // Tells buildList() to do a full layout instead, which goes over every row again, those
        // updated here included.
        if (!row)
            return false;
        const QueueCardContext c = context(entry);
        const bool busy = s.mutatingIds.contains(entry.id);
        const CardKey key = cardKey(entry, i + 1, busy, completed, dark, c);
        if (row->key == key)
            continue;
        // row->waiting need not be compared, since an equal structure keeps each entry in its
        // group.
        const bool inPlace = row->key && row->key->look == key.look;
        setRow(*row, entry, i + 1, busy, completed, row->waiting, c, key);
        if (row->card && inPlace)
            row->card->showInPlace(entry, c.now);
        else if (row->card)
            rebuildCard(*row);
        else
            row->stand->setFixedHeight(likelyHeight(*row));
    }
    return true;
}

// "Completed today" with its count and the chevron, kept from one state to
// the next so the chevron can turn as the group opens and closes.
void QueuePageBodyV2::buildCompletedHeader(bool expanded, bool dark)
{
    const AppLocalizations& l10n = queuePageBodyV2Texts(this);
    const Qv2Palette p(dark);
    completedRow_ = new QWidget(list_);
    auto* spacedColumn = new QVBoxLayout(completedRow_);
    spacedColumn->setContentsMargins(0, 10, 0, 6);
    auto* header = new Qv2HoverBox(
        [this, p](QPainter& painter, const QRect& r, bool hovered, bool) {
            painter.setRenderHint(QPainter::Antialiasing);
            if (hovered)
                paintBox(painter, QRectF(r), 10, p.subtleHoverBg());
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            const QRectF chevron(rtl ? r.right() - 8 - 16 : r.left() + 8, r.center().y() - 8, 16, 16);
            // Zero until the animation exists, since the header is made before it.
            const double turn = chevronTurn_ ? chevronTurn_->value() : 0;
            painter.save();
            // The painter turns about its origin, so the origin is moved to the chevron's centre
            // for the turn and back again before drawing.
            painter.translate(chevron.center());
            // A quarter turn to point down, from either side.
            painter.rotate(90 * turn * (rtl ? -1 : 1));
            painter.translate(-chevron.center());
            paintIcon(painter, rtl ? icons::chevronLeft() : icons::chevronRight(), chevron, p.muted());
            painter.restore();
        },
        completedRow_);
    header->setObjectName(QStringLiteral("queueCompletedHeader"));
    header->setFixedHeight(40);
    auto* row = new QHBoxLayout(header);
    // Room for the chevron at the start edge; a box layout mirrors its
    // items, not its margins.
    const bool rtl = isRightToLeft();
    // 32 is the chevron's inset of 8, its width of 16 and a gap of 8.
    row->setContentsMargins(rtl ? 8 : 32, 0, rtl ? 32 : 8, 0);
    row->setSpacing(8);
    auto* title = styledLabel(l10n.queueCompletedToday(),
                              qv2Text(this, {.size = 14, .weight = weight::bold, .color = &Qv2Palette::heading}), header);
    title->setObjectName(QStringLiteral("queueCompletedTitle"));
    // Title and count let the mouse through, so hover and tap belong to the header as a whole.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(title);
    completedCount_ = new Qv2CountChip(0, &Qv2Palette::neutralChip, header);
    completedCount_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(completedCount_);
    row->addStretch(1);
    header->setOnTap([send = send_] {
        if (send)
            send(QueueV2CompletedToggled{});
    });
    spacedColumn->addWidget(header);
    completedHeader_ = header;
    // Starts at its end value, so a header built for a group already open shows the chevron down
    // without turning first.
    chevronTurn_ = new AnimatedValue(header, expanded ? 1 : 0, kChevronMs, QEasingCurve::InOutQuad,
                                     [header](double) { header->update(); });
}

// Takes the short way when only the cards' contents changed. Otherwise it empties the layout and
// fills it again group by group from the rows kept by id, adds the footer, settles a running hold,
// drops the rows left over and builds the cards near the view.
void QueuePageBodyV2::buildList(const QueueV2Loaded& s, bool dark, const ContextFor& context)
{
    const QueueV2Groups groups = s.groups();
    Structure structure = structureOf(groups, s, dark, locale());
    // The order of the tests matters: swapChangedCards() changes cards as it goes and relies on
    // the structure being the same.
    if (content_ && structure == structure_ && swapChangedCards(groups, s, dark, context))
        return;
    structure_ = std::move(structure);
    const AppLocalizations& l10n = queuePageBodyV2Texts(this);
    const Qv2Palette p(dark);
    // The scroll area is made once and kept for the list states that follow, so a new state does
    // not throw away the scroll position.
    if (!content_) {
        content_ = new QWidget(this);
        column_->addWidget(content_);
        auto* column = new QVBoxLayout(content_);
        column->setContentsMargins(0, 0, 0, 0);
        scroll_ = new QScrollArea(content_);
        scroll_->setObjectName(QStringLiteral("queueList"));
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setAutoFillBackground(false);
        scroll_->viewport()->setAutoFillBackground(false);
        list_ = new QWidget(scroll_);
        listColumn_ = new QueueListColumn(list_);
        listColumn_->setContentsMargins(28, 0, 28, 0);
        // A screen reader finds every entry, its card built when it is
        // reached off the view.
        nameByText(list_, [this] { return queuePageBodyV2Texts(this).queuePageTitle(); });
        // Indexes here are those of the layout, so headers and gaps count too. A row held by a
        // blank widget answers null unless `make` is set, and then its card is built on the spot.
        exposeListRows(list_, {[this] { return listColumn_->count(); },
                               [this](int index, bool make) -> QWidget* {
                                   QLayoutItem* item = index >= 0 && index < listColumn_->count()
                                                           ? listColumn_->itemAt(index)
                                                           : nullptr;
                                   QWidget* w = item ? item->widget() : nullptr;
                                   for (const std::shared_ptr<Row>& row : std::as_const(rows_))
                                       if (w && row->stand == w && !row->card) {
                                           if (!make)
                                               return nullptr;
                                           buildCard(*row);
                                           return row->card.data();
                                       }
                                   return w;
                               }});
        scroll_->setWidget(list_);
        list_->setAutoFillBackground(false);
        // Once laid out, and as the view changes, the cards near the view
        // are built and those far from it let go.
        list_->installEventFilter(this);
        scroll_->viewport()->installEventFilter(this);
        column->addWidget(scroll_);
        connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { onScrolled(); });
        content_->show();
    }

    // Take the old rows out; their rows and cards may come back.
    while (QLayoutItem* item = listColumn_->takeAt(0))
        delete item;
    for (QWidget* w : std::as_const(transient_)) {
        w->hide();
        w->deleteLater();
    }
    transient_.clear();
    // Both pointed into the footer, which has just been let go with the transient widgets.
    spinner_ = nullptr;
    retry_ = nullptr;
    QHash<qint64, std::shared_ptr<Row>> previous = std::move(rowById_);
    // A hash that was moved from has no promised content, so it is cleared before being filled
    // again.
    rowById_.clear();
    rows_.clear();

    // For widgets made anew at every full layout: headers, empty messages and the footer. Being
    // listed in transient_ is what gets them removed next time.
    const auto addTransient = [this](QWidget* w) {
        transient_ << w;
        listColumn_->addWidget(w);
    };
    // Every row is followed by its own gap of 12, the last of a group included.
    const auto addRow = [this](Row* row) {
        QWidget* w = rowWidget(*row);
        listColumn_->addWidget(w);
        listColumn_->addSpacing(12);
        w->show();
    };

    const QList<const QueueEntry*>& active = groups.active;
    const QList<const QueueEntry*>& waiting = groups.waiting;
    const QList<const QueueEntry*>& done = groups.done;

    // `offset` makes the numbers run on from group to group: with two patients at the doctor, the
    // three waiting ones are 3, 4 and 5. `reorderable` becomes the row's waiting flag and so
    // decides which cards can be dragged.
    const auto group = [&](const QString& title, const QString& emptyText, QueueGroupAccentV2 accent,
                           const QList<const QueueEntry*>& entries, int offset, bool first, bool reorderable) {
        addTransient(makeQueueGroupHeaderV2(title, entries.size(), dark, accent, first ? 6 : 10, list_));
        if (entries.isEmpty()) {
            addTransient(emptyGroupMessage(emptyText, dark, list_));
            return;
        }
        for (int i = 0; i < entries.size(); ++i) {
            const QueueEntry& e = *entries.at(i);
            addRow(rowFor(e, offset + i + 1, s.mutatingIds.contains(e.id), false, reorderable, context(e), previous));
        }
    };
    group(l10n.queueGroupWithDoctor(), l10n.queueGroupWithDoctorEmpty(), QueueGroupAccentV2::mint, active, 0, true,
          false);
    group(l10n.queueGroupWaiting(), l10n.queueGroupWaitingEmpty(), QueueGroupAccentV2::amber, waiting,
          int(active.size()), false, true);

    if (!done.isEmpty()) {
        const bool expanded = s.isCompletedExpanded;
        // Theme and language together: when either changes, the kept header is replaced by a new
        // one.
        const QString look = QString::number(dark) + locale().name();
        if (completedRow_ && completedLook_ != look) {
            completedRow_->hide();
            completedRow_->deleteLater();
            completedRow_ = nullptr;
        }
        if (!completedRow_)
            buildCompletedHeader(expanded, dark);
        completedLook_ = look;
        completedCount_->setCount(done.size());
        // The chevron turns as the group opens or closes.
        chevronTurn_->animateTo(expanded ? 1 : 0);
        // Not a transient widget: the same header goes back into the layout each time, which lets
        // its animation run on.
        listColumn_->addWidget(completedRow_);
        completedRow_->show();
        if (expanded) {
            const int offset = int(active.size() + waiting.size());
            for (int i = 0; i < done.size(); ++i) {
                const QueueEntry& e = *done.at(i);
                addRow(rowFor(e, offset + i + 1, s.mutatingIds.contains(e.id), true, false, context(e), previous));
            }
        }
    }

    // The last completed entry is gone, so the header goes too, along with the pointers to its
    // parts.
    if (done.isEmpty() && completedRow_) {
        completedRow_->hide();
        completedRow_->deleteLater();
        completedRow_ = nullptr;
        completedHeader_ = nullptr;
        completedCount_ = nullptr;
        chevronTurn_ = nullptr;
    }

    // The footer: nothing at the end, the retry line after a failed page,
    // else the spinner while more pages exist.
    if (s.loadMoreError) {
        auto* footer = new QWidget(list_);
        auto* row = new QHBoxLayout(footer);
        row->setContentsMargins(0, 8, 0, 8);
        row->addStretch(1);
        auto* label = styledLabel(l10n.queueLoadMoreError(), qv2Text(this, {.size = 13, .color = p.pillRed().fg}), footer);
        label->setObjectName(QStringLiteral("queueLoadMoreError"));
        row->addWidget(label);
        const QString retryText = l10n.queueLoadMoreRetry();
        auto* retry = new Qv2HoverBox([this, retryText](QPainter& painter, const QRect& r, bool hovered, bool) {
            painter.setFont(qv2Text(this, {.size = 13, .weight = weight::semibold}).font());
            painter.setPen(QColor::fromRgba(hovered ? brand::primaryDark : brand::primary));
            painter.drawText(r, Qt::AlignCenter, retryText);
        }, footer);
        retry->setObjectName(QStringLiteral("queueLoadMoreRetry"));
        // The text's width plus 10 on each side.
        retry->setFixedSize(QFontMetrics(qv2Text(this, {.size = 13, .weight = weight::semibold}).font())
                                    .horizontalAdvance(retryText) + 20,
                            30);
        retry->setOnTap([send = send_] {
            if (send)
                send(QueueV2NextPageRequested{});
        });
        retry_ = retry;
        row->addWidget(retry);
        row->addStretch(1);
        addTransient(footer);
    } else if (!s.hasReachedEnd) {
        auto* footer = new QWidget(list_);
        auto* row = new QHBoxLayout(footer);
        row->setContentsMargins(0, 8, 0, 8);
        auto* spinner = new Qv2Spinner(18, 2, footer);
        spinner->setColor(QColor::fromRgba(brand::primaryDark));
        spinner->setObjectName(QStringLiteral("queueLoadMoreSpinner"));
        row->addWidget(spinner, 0, Qt::AlignCenter);
        spinner_ = spinner;
        addTransient(footer);
    }
    listColumn_->addSpacing(30);
    // Takes the height left over, so a short list stays at the top of the view.
    listColumn_->addStretch();

    // A hold or drag goes on while its card stays in the waiting group.
    if (QueueCardV2* held = dragged_ ? dragged_.data() : pressed_.data()) {
        // New entries may have moved the card within its group, so a drag goes on from the index
        // the card has now. A card that was replaced has ended its hold already.
        const int index = waitingIndexOf(held);
        if (index < 0)
            cancelHold();
        else if (dragged_)
            dragFrom_ = index;
    }
    // These rows were not asked for by this state: their entries are gone, or belong to a
    // completed group that was just closed.
    for (const std::shared_ptr<Row>& gone : std::as_const(previous))
        dropRow(*gone);
    buildCardsNearTop();
}

double QueuePageBodyV2::chevronTurn() const { return chevronTurn_ ? chevronTurn_->value() : 0; }

// Counts all waiting rows, built or not, which is also how drop() lists their middles. Gives -1
// for a card that is not in the waiting group.
int QueuePageBodyV2::waitingIndexOf(const QueueCardV2* card) const
{
    int index = 0;
    for (const std::shared_ptr<Row>& row : rows_) {
        if (!row->waiting)
            continue;
        if (row->card == card)
            return index;
        ++index;
    }
    return -1;
}

// Built cards only, so a position in this list can differ from waitingIndexOf().
QList<QueueCardV2*> QueuePageBodyV2::waitingCards() const
{
    QList<QueueCardV2*> out;
    for (const std::shared_ptr<Row>& row : rows_)
        if (row->waiting && row->card)
            out << row->card;
    return out;
}

// The view's height and top, and the stretch around it whose cards are built.
struct QueuePageBodyV2::Window {
    int top;
    int height;
    // One view height above and one below the view: with top 1000 and height 600, rows touching
    // 400 to 2200 get their cards.
    bool near(int from, int to) const { return to >= top - height && from <= top + 2 * height; }
    // Wider than near() by one more height on each side, here below -200 or beyond 2800. Rows in
    // between keep what they have, so scrolling back and forth does not build and release the same
    // cards.
    bool far(int from, int to) const { return to < top - 2 * height || from > top + 3 * height; }
};

QueuePageBodyV2::Window QueuePageBodyV2::viewWindow() const
{
    const int shown = scroll_->viewport()->height();
    // Before the first layout the view has no height yet: take a window's.
    return {scroll_->verticalScrollBar()->value(), shown > 50 ? shown : std::max(height(), 900)};
}

// Runs right after a full layout, when the rows have no usable geometry yet, so it adds up the
// item heights itself to estimate where each row will be.
void QueuePageBodyV2::buildCardsNearTop()
{
    if (!listColumn_)
        return;
    const Window view = viewWindow();
    int y = listColumn_->contentsMargins().top();
    qsizetype next = 0;
    for (int i = 0; i < listColumn_->count(); ++i) {
        QLayoutItem* item = listColumn_->itemAt(i);
        QWidget* w = item->widget();
        int h = item->sizeHint().height();
        // Moves on in rows_ only when the item is that row's widget, so headers, gaps and the
        // footer are passed over.
        Row* row = next < rows_.size() && w && w == rowWidget(*rows_.at(next)) ? rows_.at(next++).get() : nullptr;
        if (row && row->card && row->card->height() > 0)
            h = row->card->height();
        if (row && !row->card && view.near(y, y + h))
            buildCard(*row);
        y += h;
    }
}

// Builds the cards near the view and lets go of those far from it, using the places the layout
// gave them.
void QueuePageBodyV2::syncCards()
{
    if (syncing_ || !scroll_ || !list_ || kind_ != Kind::list)
        return;
    // Until the scroll area has given the list its new height the rows lie
    // squeezed together, all of them seemingly near the view; the resize
    // that follows brings this back.
    const int hfw = list_->heightForWidth(list_->width());
    if (list_->height() < (hfw >= 0 ? hfw : list_->minimumSizeHint().height()))
        return;
    // Swapping cards changes the layout, whose events may lead back here through eventFilter();
    // the flag turns such nested calls away.
    syncing_ = true;
    const Window view = viewWindow();
    for (const std::shared_ptr<Row>& row : std::as_const(rows_)) {
        const QRect g = rowWidget(*row)->geometry();
        // Each built card teaches its height for its shape, so blank rows made later come closer
        // to the real size.
        if (row->card && row->card->height() > 0)
            heights_.insert(shapeOf(*row), row->card->height());
        if (view.near(g.top(), g.bottom()))
            buildCard(*row);
        else if (view.far(g.top(), g.bottom()))
            releaseCard(*row);
    }
    syncing_ = false;
}

// Scrolls an entry into view and answers with its card, or null when the id is not in the list.
QueueCardV2* QueuePageBodyV2::showEntry(qint64 id)
{
    const std::shared_ptr<Row> row = rowById_.value(id);
    if (!row || !scroll_)
        return nullptr;
    // Lays out anything still pending, so the scroll goes to the row's present place.
    listColumn_->activate();
    scroll_->ensureWidgetVisible(rowWidget(*row), 0, 0);
    // Asked for directly, since syncCards() may return early and leave the row without its card.
    buildCard(*row);
    syncCards();
    return row->card;
}

void QueuePageBodyV2::onScrolled()
{
    if (!scroll_)
        return;
    syncCards();
    QScrollBar* bar = scroll_->verticalScrollBar();
    const int remaining = std::max(0, bar->maximum() - bar->value());
    // Asks for the next page once less than one view height remains: with a maximum of 2000, value
    // 1500 and a view of 600, 500 is left and the request goes out. It is sent at every scroll
    // step in that range, so the receiver has to cope with repeats.
    if (remaining < scroll_->viewport()->height() && send_)
        send_(QueueV2NextPageRequested{});
}

// ---- reordering ---------------------------------------------------------------

bool QueuePageBodyV2::eventFilter(QObject* watched, QEvent* e)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    if (widget == list_ || (scroll_ && widget == scroll_->viewport())) {
        // The list's layout has already placed its rows by now.
        if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Resize)
            syncCards();
        return false;
    }
    switch (e->type()) {
    // The second press of a double click arrives as its own event type and has to start a hold as
    // well.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() != Qt::LeftButton)
            return false;
        // The press may have landed on a label, so the card is looked for among its parents.
        QWidget* w = widget;
        while (w && !qobject_cast<QueueCardV2*>(w))
            w = w->parentWidget();
        if (auto* card = qobject_cast<QueueCardV2*>(w))
            beginHold(card, me->globalPosition().toPoint());
        // The press is not consumed, so the card's own controls still work.
        return false;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (dragged_) {
            moveDrag(me->globalPosition().toPoint());
            return true;
        }
        // Moving before the hold has run out means it is no hold. The distance is summed over both
        // axes: with a limit of 10, moving 6 across and 5 down ends it.
        if (pressed_ && (me->globalPosition().toPoint() - pressPos_).manhattanLength() >
                            QApplication::startDragDistance())
            cancelHold();
        return false;
    }
    case QEvent::MouseButtonRelease: {
        // Consumed, so the widget under the pointer does not see the release that ends a drag.
        if (dragged_) {
            drop();
            return true;
        }
        cancelHold();
        return false;
    }
    default:
        return false;
    }
}

void QueuePageBodyV2::beginHold(QueueCardV2* card, QPoint globalPos)
{
    // A press that a label ignores goes on to its card and comes here a second time; the hold then
    // just starts afresh.
    cancelHold();
    pressed_ = card;
    pressPos_ = globalPos;
    holdTimer_ = std::make_unique<ScopedTimer>(*timers_);
    holdTimer_->start(kHoldDelay, [this] { lift(); });
}

// Ends a hold or a drag from any stage and may be called when there is neither. It sends nothing;
// only drop() reports a move.
void QueuePageBodyV2::cancelHold()
{
    holdTimer_.reset();
    pressed_ = nullptr;
    if (dragged_) {
        // Qt deletes the opacity effect with this, and the card can be seen again in its place.
        dragged_->setGraphicsEffect(nullptr);
        dragged_ = nullptr;
    }
    if (ghost_) {
        ghost_->deleteLater();
        ghost_ = nullptr;
    }
    dragFrom_ = -1;
}

// The lifted look: a copy of the card growing a little and rising on a mint
// shadow, following the pointer; the card itself leaves its place empty.
void QueuePageBodyV2::lift()
{
    holdTimer_.reset();
    QueueCardV2* card = pressed_;
    pressed_ = nullptr;
    if (!card || !list_)
        return;
    dragFrom_ = waitingIndexOf(card);
    // The card left the waiting group while it was held, so there is nothing to lift.
    if (dragFrom_ < 0)
        return;
    dragged_ = card;
    // The picture is taken before the card is made transparent below, or the ghost would be blank.
    ghost_ = new QueueDragGhostV2(card->grab(), card->size(), list_);
    const QRect g = card->geometry();
    ghost_->move(g.center().x() - ghost_->width() / 2, g.center().y() - ghost_->height() / 2);
    // How far below the ghost's top the press was, so the ghost does not jump under the pointer:
    // pressed at 340 with the ghost at 300 gives 40, and a move to 400 puts it at 360.
    dragOffset_ = list_->mapFromGlobal(pressPos_).y() - ghost_->y();
    ghost_->show();
    ghost_->raise();
    // Full transparency instead of hide(): a hidden card would give up its place and the rows
    // below would close the gap.
    auto* hide = new QGraphicsOpacityEffect(card);
    hide->setOpacity(0.0);
    card->setGraphicsEffect(hide);
}

void QueuePageBodyV2::moveDrag(QPoint globalPos)
{
    if (!ghost_ || !list_)
        return;
    // Only the height follows the pointer; the ghost stays in its column.
    ghost_->move(ghost_->x(), list_->mapFromGlobal(globalPos).y() - dragOffset_);
}

// Works out the new index from the ghost's middle and sends it if it differs from the old one.
// Ghost and rows are children of the same list, so their coordinates compare directly.
void QueuePageBodyV2::drop()
{
    const int from = dragFrom_;
    QList<int> middles;
    for (const std::shared_ptr<Row>& row : std::as_const(rows_))
        if (row->waiting)
            middles << rowWidget(*row)->geometry().center().y();
    const int to = ghost_ ? queueDropIndex(middles, from, ghost_->geometry().center().y()) : from;
    // Clears dragFrom_ and the ghost, which is why both are read before. It also comes before the
    // send, so a new state arriving from it meets no drag in progress.
    cancelHold();
    if (from >= 0 && to != from && send_)
        send_(QueueV2WaitingReordered{from, to});
}

// ---- the lifted copy ------------------------------------------------------------

QueueDragGhostV2::QueueDragGhostV2(const QPixmap& shot, QSize cardSize, QWidget* parent)
    : QWidget(parent), shot_(shot), card_(cardSize)
{
    setObjectName(QStringLiteral("queueDragGhost"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Has its full grown size from the start; the growing is done in painting, so no frame resizes
    // the widget.
    setFixedSize(qRound(cardSize.width() * kScale), qRound(cardSize.height() * kScale));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    QColor mint = QColor::fromRgba(brand::primary);
    mint.setAlphaF(0.3);
    shadow->setColor(mint);
    setGraphicsEffect(shadow);
    anim_ = new AnimatedValue(this, 0.0, QueuePageBodyV2::kLiftMs, QEasingCurve::InOutQuad,
                              [this](double t) { apply(t); });
    // Sets the shadow flat before the animation begins to raise it.
    apply(0);
    anim_->animateTo(1.0);
}

double QueueDragGhostV2::lift() const { return anim_->value(); }

bool QueueDragGhostV2::lifting() const { return anim_->running(); }

// One step of the lift, with t from 0 to 1: the shadow's drop grows with t and its blur is three
// times the drop.
void QueueDragGhostV2::apply(double t)
{
    if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect())) {
        const double e = kElevation * t;
        shadow->setBlurRadius(3 * e);
        shadow->setOffset(0, e);
    }
    update();
}

void QueueDragGhostV2::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double s = scale();
    const QSizeF size(card_.width() * s, card_.height() * s);
    // Keeps the growing picture centred: with the ghost 210 wide and the picture 204 at this
    // moment, it starts at x = 3.
    const QRectF target(QPointF(width() - size.width(), height() - size.height()) / 2, size);
    QPainterPath corners;
    corners.addRoundedRect(target, 16 * s, 16 * s);
    // Cuts off the square corners of the grabbed picture, with a radius that grows along with it.
    painter.setClipPath(corners);
    // The source is the whole picture in its own pixels, which can be more than the card's size on
    // a high-density screen.
    painter.drawPixmap(target, shot_, QRectF(shot_.rect()));
}

} // namespace orv
