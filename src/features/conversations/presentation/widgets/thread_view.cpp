/*
 * Shows one conversation by mirroring the bloc's state into child widgets, and sends the user's
 * actions back to the bloc as events. Each state change runs onState, which picks the placeholder,
 * list or error and sets up the composer. One-off effects, a send error or a restored draft, run
 * only when the effect tick has moved. The skeleton lays out its own bubbles and repeats that on
 * each resize.
 */
#include "features/conversations/presentation/widgets/thread_view.h"

#include "features/conversations/presentation/widgets/message_composer.h"
#include "features/conversations/presentation/widgets/message_list.h"
#include "features/conversations/presentation/widgets/thread_parts.h"
#include "features/conversations/presentation/widgets/wa_chat_background.h"
#include "features/conversations/presentation/widgets/wa_chat_colors.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/time/clock.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/page_body.h"
#include "core/widgets/shared_controls.h"

#include <QEvent>
#include <QVBoxLayout>

namespace orv {

namespace {
// Widths and heights of the placeholder bubbles, inbound first.
constexpr std::array<std::pair<double, double>, ConversationThreadSkeleton::kBubbles> kBubbleSizes{{
    {220, 44}, {160, 36}, {280, 60}, {120, 36}, {240, 44}, {200, 52}, {150, 36}, {260, 44},
}};
} // namespace

ConversationThreadSkeleton::ConversationThreadSkeleton(QWidget* parent)
    : Qv2Shimmer(WaChatColors::of(parent).shimmerBase(), WaChatColors::of(parent).shimmerHighlight(), parent)
{
    layoutShapes();
}

// Replaces the full set of shapes, since outbound bubbles hang from the right edge and so depend
// on the width. At width 600 the second bubble, 160 wide, starts at x = 600 - 16 - 160 = 424 and y
// = 16 + 44 + 12 = 72.
void ConversationThreadSkeleton::layoutShapes()
{
    QList<Shape> shapes;
    double y = 16;
    for (int i = 0; i < kBubbles; ++i) {
        const auto [w, h] = kBubbleSizes[std::size_t(i)];
        const bool inbound = i % 2 == 0;
        const QRectF bubble(inbound ? 16 : width() - 16 - w, y, w, h);
        shapes.append({bubble, 10});
        // The corner by the sender's edge is sharper, as on real bubbles.
        shapes.append({QRectF(inbound ? bubble.left() : bubble.right() - 12, bubble.top(), 12, 12), 3});
        y += h + 12;
    }
    setShapes(std::move(shapes));
}

void ConversationThreadSkeleton::resizeEvent(QResizeEvent* e)
{
    Qv2Shimmer::resizeEvent(e);
    layoutShapes();
}

void ConversationThreadSkeleton::changeEvent(QEvent* e)
{
    Qv2Shimmer::changeEvent(e);
    if (e->type() == QEvent::PaletteChange) {
        // The shimmer was handed fixed colours at construction, so a theme change has to pass new
        // ones.
        const WaChatColors colors = WaChatColors::of(this);
        setColors(colors.shimmerBase(), colors.shimmerHighlight());
    }
}

ThreadView::ThreadView(ConversationThreadBloc& bloc, const Clock& clock, QWidget* parent)
    : QWidget(parent), bloc_(&bloc), clock_(&clock)
{
    setObjectName(QStringLiteral("threadView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* body = new PageBody;
    body_ = body;
    skeleton_ = new ConversationThreadSkeleton(body);
    // The shimmer runs on through every change, and the list keeps its place.
    body->setLoadingView(skeleton_);
    // Retry opens the conversation held in the state again; without one there is nothing to open
    // and the click does nothing.
    connect(body, &PageBody::retryRequested, this, [this] {
        if (bloc_ && bloc_->state().conversation)
            bloc_->add(ThreadOpened{*bloc_->state().conversation});
    });
    list_ = new MessageListView(body);
    list_->setOnResend([this](qint64 id) {
        if (bloc_)
            bloc_->add(ThreadResendRequested{id});
    });
    list_->setOnScroll([this] { onScroll(); });
    list_->hide();
    const WaChatColors chat = WaChatColors::of(this);
    wallpaper_ = new WaChatBackground(chat.threadBg(), chat.threadDoodle(), body, this);
    column->addWidget(wallpaper_, 1);

    composer_ = new MessageComposer([this](const QString& text) {
        if (bloc_)
            bloc_->add(ThreadSendRequested{text});
    }, this);
    column->addWidget(composer_);

    // The signal reports only later changes, so onState is called once by hand for the present
    // state. The tick is copied first, so that an effect from before this view existed is not
    // shown again. All child widgets must exist by now, because onState uses them.
    connect(&bloc, &StateHolderBase::stateChanged, this, &ThreadView::onState);
    previousTick_ = bloc.state().effectTick;
    onState();
}

Qv2ErrorState* ThreadView::errorState() const
{
    // error_ turns null when its widget is destroyed, and an error widget that is no longer the
    // current one is not reported either.
    return body_->current() == error_ ? error_.data() : nullptr;
}

void ThreadView::onState()
{
    // The bloc is not owned here and may be destroyed before the view; the guarded pointer is then
    // null.
    if (!bloc_)
        return;
    const ConversationThreadState& state = bloc_->state();
    shown_ = state.status;
    switch (state.status) {
    case ThreadStatus::loading:
        body_->showLoading();
        break;
    case ThreadStatus::loaded:
        // The list gets its messages before it is shown. Today is read from the clock at each
        // state, so the day labels follow it when the next state arrives.
        list_->setMessages(state.messages, state.isLoadingOlder, localToday(*clock_));
        body_->showLoaded(list_);
        break;
    case ThreadStatus::error: {
        const AppLocalizations& l = AppLocalizations::of(locale());
        error_ = body_->showError(l.conversationsThreadLoadError(),
                                  state.error ? FailureResolver::toMessage(*state.error, l) : QString());
        error_->setObjectName(QStringLiteral("threadError"));
        break;
    }
    }
    // Depends on the conversation alone, not on the status, so the composer can stay in view
    // during loading or after a load error.
    composer_->setVisible(state.conversation.has_value());
    if (state.conversation)
        composer_->setSendingEnabled(state.canSend(),
                                     disabledComposerMessage(AppLocalizations::of(locale()), state.conversation->chatState));
    // The same state can be rendered more than once, for instance on a language change; an unmoved
    // tick keeps its error from popping up again.
    if (state.effectTick != previousTick_)
        handleEffects(state);
    previousTick_ = state.effectTick;
}

void ThreadView::handleEffects(const ConversationThreadState& state)
{
    if (state.effectTick == lastTick_)
        return;
    // Stored before the effects run, so a nested onState with the same tick returns above instead
    // of repeating them.
    lastTick_ = state.effectTick;
    if (state.sendError)
        AppSnackbar::error(this, FailureResolver::toMessage(*state.sendError, AppLocalizations::of(locale())));
    if (state.restoredDraft)
        composer_->restoreDraft(*state.restoredDraft);
}

void ThreadView::onScroll()
{
    // The oldest messages lie at the far end of the scroll range. With a maximum of 2000, loading
    // starts from offset 1760; a list shorter than the edge meets the condition at every scroll.
    if (bloc_ && list_->scrollOffset() >= list_->maxScrollOffset() - kOlderEdge)
        bloc_->add(ThreadLoadOlder{});
}

void ThreadView::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange) {
        const WaChatColors chat = WaChatColors::of(this);
        wallpaper_->setColors(chat.threadBg(), chat.threadDoodle());
    }
    // Renders the current state again to fetch its texts in the new language.
    if (e->type() == QEvent::LocaleChange)
        onState();
}

} // namespace orv
