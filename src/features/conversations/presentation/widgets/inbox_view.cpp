/*
 * Shows the inbox as one of four bodies (skeleton, error, empty notice or list) chosen in onState
 * from the holder's status and rows. The list draws many conversations with few widgets: it keeps
 * a pool of tiles, just enough to cover the viewport, and on each scroll or resize gives them new
 * rows and positions. Pulling past the top by wheel or drag ends in InboxView::refresh, which
 * shows the ring, starts a time limit and asks the holder to refresh. The ring goes when a state
 * without isRefreshing arrives or the limit runs out.
 */
#include "features/conversations/presentation/widgets/inbox_view.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "features/conversations/presentation/widgets/conversation_list_skeleton.h"
#include "features/conversations/presentation/widgets/wa_chat_colors.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/relative_time.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "core/util/iraqi_phone.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"
#include "core/widgets/shared_controls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace orv {

namespace {
constexpr int kPadX = 14;
constexpr int kAvatar = 46;
constexpr int kGap = 12;
constexpr int kListPad = 6;
constexpr int kHeaderHeight = 60;

// Must fall back in the same order as the holder's sort key, or the times shown would not match
// the order of the rows.
QDateTime rowTime(const Conversation& c)
{
    if (c.lastMessage)
        return toLocalDateTime(c.lastMessage->createdAt);
    if (c.lastInboundAt)
        return toLocalDateTime(*c.lastInboundAt);
    return toLocalDateTime(c.createdAt);
}

// A left-to-right rectangle placed from the start edge of a width.
QRect fromStart(QRect r, int width, bool rtl)
{
    // QRect::right() is x plus width minus one, hence the extra 1: at width 348 a box at 14 of
    // width 46 has its right at 59 and is mirrored to 348 - 59 - 1 = 288.
    return rtl ? QRect(width - r.right() - 1, r.top(), r.width(), r.height()) : r;
}
} // namespace

ConversationListTile::ConversationListTile(QWidget* parent)
    : Qv2Hover(parent), avatar_(new ConversationAvatar(std::nullopt, QString(), kAvatar, this)),
      badge_(new ChatStateBadge(ChatState::OneWay, this))
{
    setFixedHeight(kHeight);
    setTapCursor(Qt::PointingHandCursor);
    setAccessibleRole(QAccessible::ListItem);
    // The two child widgets let the mouse through, so hover and taps reach the tile wherever the
    // pointer is.
    avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Tiles are reused for other rows while scrolling, so everything that depends on the conversation
// is set again here. The badge is placed anew because its size hint may differ with its state.
void ConversationListTile::setConversation(const Conversation& conversation, bool selected, QString time)
{
    conversation_ = conversation;
    selected_ = selected;
    time_ = std::move(time);
    avatar_->setPerson(conversation.patientName, conversation.patientPhone);
    badge_->setState(conversation.chatState);
    place();
    update();
}

QString ConversationListTile::nameText() const
{
    if (conversation_.patientName)
        return *conversation_.patientName;
    return LocalizedPhoneDisplay::toLocalizedPhone(conversation_.patientPhone, locale());
}

QString ConversationListTile::previewText() const
{
    return conversationPreviewText(conversation_, AppLocalizations::of(locale()));
}

QColor ConversationListTile::background() const
{
    // Selection wins over hover; the transparent result makes paintEvent skip the fill.
    if (selected_)
        return WaChatColors::of(this).accentBg();
    if (hovered())
        return Qv2Palette::of(this).hover();
    return Qt::transparent;
}

void ConversationListTile::place()
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Both boxes are written as on a left-to-right page and mirrored by fromStart, so the
    // right-to-left case needs no numbers of its own.
    avatar_->setGeometry(fromStart(QRect(kPadX, (height() - kAvatar) / 2, kAvatar, kAvatar), width(), rtl));
    const QSize badge = badge_->sizeHint();
    badge_->setGeometry(fromStart(QRect(width() - kPadX - badge.width(), height() / 2 + 2, badge.width(),
                                        badge.height()),
                                  width(), rtl));
}

void ConversationListTile::resizeEvent(QResizeEvent*)
{
    place();
}

void ConversationListTile::changeEvent(QEvent* e)
{
    Qv2Hover::changeEvent(e);
    if (e->type() == QEvent::LayoutDirectionChange || e->type() == QEvent::LocaleChange)
        place();
}

void ConversationListTile::paintEvent(QPaintEvent*)
{
    const Qv2Palette palette = Qv2Palette::of(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = background();
    if (fill.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(4, 2, -4, -2), 12, 12);
    }
    const QFont timeFont = qv2Text(this, {.size = 11.5, .weight = weight::medium}).font(font());
    const QFontMetrics timeMetrics(timeFont);
    const int timeWidth = timeMetrics.horizontalAdvance(time_);
    // Time and badge share the end edge, one above the other, so the text stops before the wider
    // one. At width 348 with a time of 40 and a badge of 64, the text gets 348 - 72 - 14 - 64 - 10
    // = 188. A very narrow tile gives 0, not a negative width.
    const int endWidth = std::max(timeWidth, badge_->sizeHint().width());
    const int textX = kPadX + kAvatar + kGap;
    const int textWidth = std::max(0, width() - textX - kPadX - endWidth - 10);
    // AlignAbsolute stops Qt from mirroring the alignment a second time; the side is already
    // chosen from the direction.
    const int align = int(Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    const Qt::LayoutDirection page = layoutDirection();

    const QFont nameFont = qv2Text(this, {.size = 14.5, .weight = weight::bold}).font(font());
    p.setFont(nameFont);
    p.setPen(palette.heading());
    const QRect nameBox = fromStart(QRect(textX, height() / 2 - 22, textWidth, 22), width(), rtl);
    const QString name = QFontMetrics(nameFont).elidedText(nameText(), Qt::ElideRight, textWidth);
    p.drawText(nameBox, startEdgeTextFlags(page, name), name);

    const QFont previewFont = qv2Text(this, {.size = 13, .weight = weight::medium}).font(font());
    p.setFont(previewFont);
    p.setPen(palette.muted());
    // One line: line breaks of the body are shown as spaces.
    QString preview = previewText();
    preview.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QRect previewBox = fromStart(QRect(textX, height() / 2 + 1, textWidth, 20), width(), rtl);
    // Read in its own direction, so the ellipsis of an English preview
    // stands at its end on an Arabic page too.
    const QString shownPreview = QFontMetrics(previewFont).elidedText(preview, Qt::ElideRight, textWidth);
    p.drawText(previewBox, startEdgeTextFlags(page, shownPreview), shownPreview);

    p.setFont(timeFont);
    p.setPen(palette.mutedLight());
    const QRect timeBox = fromStart(QRect(width() - kPadX - timeWidth, height() / 2 - 20, timeWidth, 18), width(), rtl);
    p.drawText(timeBox, align, time_);
}

// The ring is a child of the scroll area and not of the viewport, so it stays in place above the
// tiles while they move.
ConversationListView::ConversationListView(const Clock& clock, QWidget* parent)
    : QAbstractScrollArea(parent), clock_(&clock), ring_(new Qv2Spinner(22, 2.5, this))
{
    setAccessibleRoleOf(this, QAccessible::List);
    nameByText(this, [this] { return AppLocalizations::of(locale()).conversationsInboxTitle(); });
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
    ring_->hide();
}

void ConversationListView::setConversations(const QList<Conversation>& conversations,
                                            std::optional<qint64> selectedId)
{
    // The rows are stored before the range is set, because a shorter range can move the scroll bar
    // and so run layoutTiles at once. The tiles are laid out last, from a scroll value that fits
    // the new count.
    conversations_ = conversations;
    selectedId_ = selectedId;
    updateRange();
    layoutTiles();
}

void ConversationListView::setRefreshing(bool refreshing)
{
    // Also the guard that pulled() checks, so a further pull asks for nothing while the ring is
    // shown.
    refreshing_ = refreshing;
    ring_->setColor(WaChatColors::of(this).accent());
    ring_->move((width() - ring_->width()) / 2, 10);
    ring_->setVisible(refreshing);
    ring_->raise();
}

// Spare tiles stay hidden in the pool and are left out. isVisibleTo asks relative to the viewport,
// so this also works before the window is shown.
QList<ConversationListTile*> ConversationListView::visibleTiles() const
{
    QList<ConversationListTile*> out;
    for (auto* t : pool_)
        if (t->isVisibleTo(viewport()))
            out.append(t);
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    return out;
}

// Null when the row is scrolled out of view, even if the conversation is in the list. The tile may
// stand for another conversation after the next layout, so the pointer should not be kept.
ConversationListTile* ConversationListView::tileFor(qint64 conversationId) const
{
    for (auto* t : pool_)
        if (t->isVisibleTo(viewport()) && t->conversation().id == conversationId)
            return t;
    return nullptr;
}

void ConversationListView::updateRange()
{
    const int content = rowCount() * ConversationListTile::kHeight + 2 * kListPad;
    verticalScrollBar()->setPageStep(viewport()->height());
    // Content shorter than the viewport gives the range 0 to 0. If rows were 66 high, ten of them
    // would make 672 with both pads, and a viewport of 400 would scroll up to 272.
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
}

void ConversationListView::layoutTiles()
{
    const int top = verticalScrollBar()->value();
    const int h = viewport()->height();
    // The range covers partly visible rows too. If rows were 66 high, a scroll of 200 in a
    // viewport of 400 would give first 194 / 66 = 2 and last 594 / 66 = 9, so eight tiles. An
    // empty list gives last = -1 and needs none.
    const int first = std::max(0, (top - kListPad) / ConversationListTile::kHeight);
    const int last = std::min(rowCount() - 1, (top + h - kListPad) / ConversationListTile::kHeight);
    const int needed = std::max(0, last - first + 1);
    // The pool grows to the largest number needed so far and does not shrink; surplus tiles are
    // hidden below.
    while (pool_.size() < needed) {
        auto* tile = new ConversationListTile(viewport());
        // Mouse events on a tile go to the tile first, so the filter is what lets a pull begin on
        // a row.
        tile->installEventFilter(this);
        // The conversation is read from the tile at the tap, since the row it stands for changes
        // with scrolling.
        tile->setOnTap([this, tile] {
            if (onOpen_)
                onOpen_(tile->conversation());
        });
        pool_.append(tile);
    }
    // Read once, so all rows of one layout are measured against the same moment. The relative
    // times are worked out again only when a layout runs.
    const QDateTime now = clock_->now().toLocalTime();
    const AppLocalizations& l = AppLocalizations::of(locale());
    for (int i = 0; i < pool_.size(); ++i) {
        ConversationListTile* tile = pool_[i];
        if (i >= needed) {
            tile->hide();
            continue;
        }
        const Conversation& c = conversations_[first + i];
        tile->setGeometry(0, kListPad + (first + i) * ConversationListTile::kHeight - top, viewport()->width(),
                          ConversationListTile::kHeight);
        tile->setConversation(c, selectedId_ && *selectedId_ == c.id,
                              formatRelativeTime(locale(), l, rowTime(c), now));
        tile->show();
    }
}

void ConversationListView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateRange();
    layoutTiles();
    ring_->move((width() - ring_->width()) / 2, 10);
}

void ConversationListView::scrollContentsBy(int, int)
{
    // Leaving the top ends a wheel pull, so its distance does not count towards a later one. The
    // deltas are not needed: layoutTiles places the tiles from the scroll bar's value.
    if (verticalScrollBar()->value() > 0)
        overscroll_ = 0;
    layoutTiles();
}

// Common end of wheel and drag pulls. The collected distance is cleared before the callback, so
// the next wheel pull starts from zero.
void ConversationListView::pulled(double distance)
{
    if (distance < kPullDistance || refreshing_)
        return;
    overscroll_ = 0;
    if (onPull_)
        onPull_();
}

void ConversationListView::wheelEvent(QWheelEvent* e)
{
    // Past the top: the wheel keeps pulling the list down.
    if (verticalScrollBar()->value() == 0 && e->angleDelta().y() > 0) {
        // A usual wheel notch reports 120, which counts here as 40 pixels of pull.
        overscroll_ += e->angleDelta().y() / 3.0;
        pulled(overscroll_);
        e->accept();
        return;
    }
    overscroll_ = 0;
    QAbstractScrollArea::wheelEvent(e);
}

bool ConversationListView::viewportEvent(QEvent* e)
{
    // A drag on the empty part of the list pulls it like one on a row.
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseMove ||
        e->type() == QEvent::MouseButtonRelease)
        eventFilter(viewport(), e);
    return QAbstractScrollArea::viewportEvent(e);
}

bool ConversationListView::eventFilter(QObject* watched, QEvent* e)
{
    if (!qobject_cast<QWidget*>(watched))
        return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        dragged_ = false;
        // A pull can only begin with the left button and the list at its top; otherwise dragFrom_
        // is not set here and a drag from there does not refresh.
        if (verticalScrollBar()->value() == 0 && m->button() == Qt::LeftButton)
            dragFrom_ = m->globalPosition().y();
        break;
    }
    case QEvent::MouseMove:
        // Small movements remain a click: pressed at 300, the pointer may go to 308, and 309 makes
        // it a drag. Global positions are used because the events come from different widgets,
        // each with its own coordinates.
        if (dragFrom_ && static_cast<QMouseEvent*>(e)->globalPosition().y() - *dragFrom_ > 8)
            dragged_ = true;
        break;
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        // The gesture is copied and its fields reset before pulled() runs the callback, so the
        // next press starts clean. The distance is taken at the release, so dragging back up
        // before letting go cancels the refresh.
        const bool wasDrag = dragged_;
        const double distance = dragFrom_ ? m->globalPosition().y() - *dragFrom_ : 0;
        dragFrom_.reset();
        dragged_ = false;
        if (wasDrag) {
            pulled(distance);
            // A pull is not a click on the row it started on.
            return watched != viewport();
        }
        break;
    }
    default:
        break;
    }
    return false;
}

// refreshLimit_ is built from deps_, not from the moved parameter, so deps_ has to be declared
// before it in the class.
InboxView::InboxView(ConversationsInboxBloc& bloc, InboxViewDeps deps, std::function<void(const Conversation&)> onOpen,
                     QWidget* parent)
    : QWidget(parent), bloc_(&bloc), deps_(std::move(deps)), refreshLimit_(*deps_.timers)
{
    setObjectName(QStringLiteral("inboxView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new QWidget(this);
    header_->setFixedHeight(kHeaderHeight);
    auto* row = new QHBoxLayout(header_);
    // The bottom margin of 1 leaves room for the border line that paintEvent draws in the header's
    // last pixel row.
    row->setContentsMargins(18, 0, 10, 1);
    title_ = new QLabel(header_);
    title_->setTextFormat(Qt::PlainText);
    row->addWidget(title_, 1);
    row->addWidget(new HelpSupportIconButton(44, deps_.help, header_), 0, Qt::AlignVCenter);
    column->addWidget(header_);

    auto* body = new QWidget(this);
    stack_ = new QStackedLayout(body);
    skeleton_ = new ConversationListSkeleton(7, body);
    auto* skeletonHost = new QWidget(body);
    auto* skeletonColumn = new QVBoxLayout(skeletonHost);
    skeletonColumn->setContentsMargins(0, kListPad, 0, 0);
    skeletonColumn->addWidget(skeleton_);
    skeletonColumn->addStretch(1);
    // Must be added first, because onState picks the skeleton by index 0 and the other bodies by
    // their widget.
    stack_->addWidget(skeletonHost);

    empty_ = new QWidget(body);
    empty_->setObjectName(QStringLiteral("inboxEmpty"));
    stack_->addWidget(empty_);

    list_ = new ConversationListView(*deps_.clock, body);
    list_->setOnOpen(std::move(onOpen));
    list_->setOnPull([this] { refresh(); });
    stack_->addWidget(list_);
    column->addWidget(body, 1);

    // Fills the title and the empty notice before any body is shown. The signal reports only later
    // changes, so the current state is applied by hand after connecting.
    restyle();
    connect(&bloc, &StateHolderBase::stateChanged, this, &InboxView::onState);
    onState();
}

QString InboxView::titleText() const
{
    return title_->text();
}

void InboxView::setSelectedId(std::optional<qint64> id)
{
    // The view marks the row from its own copy of the selection, not from the state's selectedId.
    // When another body is showing, onState passes the copy on once the list returns.
    selectedId_ = id;
    if (bloc_ && body_ == Body::list)
        list_->setConversations(bloc_->state().conversations, selectedId_);
}

void InboxView::refresh()
{
    // A second call while one is waiting would restart the limit and ask for another reconnection.
    if (!bloc_ || awaitingRefresh_)
        return;
    awaitingRefresh_ = true;
    list_->setRefreshing(true);
    // Without the limit the ring would turn for as long as no answer comes. Flag, ring and limit
    // are all set before the event is added, so a state that follows it finds them in place.
    refreshLimit_.start(kRefreshLimit, [this] { endRefresh(); });
    bloc_->add(ConversationsInboxRefreshed{});
}

// Reached from the time limit and from onState. It changes only the view's side of the refresh, so
// an answer that comes after the limit still updates the list.
void InboxView::endRefresh()
{
    awaitingRefresh_ = false;
    refreshLimit_.stop();
    list_->setRefreshing(false);
}

void InboxView::onState()
{
    if (!bloc_)
        return;
    const ConversationsInboxState& state = bloc_->state();
    if (awaitingRefresh_ && !state.isRefreshing)
        endRefresh();
    // Rows win over status: loading and error take the body only while there is nothing to list.
    // With no rows the remaining statuses, initial included, show the empty notice.
    const bool none = state.conversations.isEmpty();
    if (state.status == InboxStatus::loading && none) {
        body_ = Body::skeleton;
        stack_->setCurrentIndex(0);
    } else if (state.status == InboxStatus::error && none) {
        body_ = Body::error;
        const AppLocalizations& l = AppLocalizations::of(locale());
        // The guarded pointer turns the retry into a no-op once the holder is gone. The retry adds
        // the event directly, so it starts neither the ring nor the time limit.
        QPointer<ConversationsInboxBloc> holder = bloc_;
        auto* error = new Qv2ErrorState(std::nullopt, l.conversationsLoadError(),
                                        state.error ? FailureResolver::toMessage(*state.error, l) : QString(), [holder] {
                                            if (holder)
                                                holder->add(ConversationsInboxRefreshed{});
                                        });
        error->setObjectName(QStringLiteral("inboxError"));
        if (error_) {
            stack_->removeWidget(error_);
            // Deleted later, not at once, because the state that replaces this widget may come
            // from a tap on its own retry button.
            error_->deleteLater();
        }
        error_ = error;
        stack_->addWidget(error_);
        stack_->setCurrentWidget(error_);
    } else if (none) {
        body_ = Body::empty;
        stack_->setCurrentWidget(empty_);
    } else {
        body_ = Body::list;
        list_->setConversations(state.conversations, selectedId_);
        stack_->setCurrentWidget(list_);
    }
}

void InboxView::restyle()
{
    const Qv2Palette palette = Qv2Palette::of(this);
    const AppLocalizations& l = AppLocalizations::of(locale());
    title_->setText(l.conversationsInboxTitle());
    applyTextStyle(title_, qv2Text(this, {.size = 22, .weight = weight::extraBold, .color = &Qv2Palette::heading}));

    // The empty notice: an icon over two centred lines.
    delete empty_->layout();
    for (auto* child : empty_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    auto* column = new QVBoxLayout(empty_);
    column->setContentsMargins(24, 0, 24, 0);
    column->setSpacing(8);
    column->addStretch(1);
    // The colour is captured by value when the icon is built, so a new palette reaches it only
    // through this rebuild.
    auto* icon = new Qv2HoverBox([color = palette.mutedLight()](QPainter& p, const QRect& r, bool, bool) {
        paintIcon(p, icons::chat(), QRectF(r), color);
    }, empty_);
    icon->setFixedSize(44, 44);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = styledLabel(l.conversationsEmptyTitle(),
                              qv2Text(this, {.size = 16, .weight = weight::bold, .color = &Qv2Palette::heading}), empty_);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* line = styledLabel(l.conversationsEmptyBody(), qv2Text(this, {.size = 13.5, .color = &Qv2Palette::muted}), empty_);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    column->addWidget(line);
    column->addStretch(1);
}

void InboxView::paintEvent(QPaintEvent*)
{
    const Qv2Palette palette = Qv2Palette::of(this);
    QPainter p(this);
    p.fillRect(rect(), palette.card());
    p.fillRect(QRect(0, kHeaderHeight - 1, width(), 1), palette.border());
}

void InboxView::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange) {
        restyle();
        // Runs the body choice again after the restyle, so the error text is built anew and the
        // rows' relative times are written in the new language.
        onState();
    }
}

} // namespace orv
