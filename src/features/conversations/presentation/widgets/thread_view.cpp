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
#include "core/widgets/shared_controls.h"

#include <QEvent>
#include <QStackedLayout>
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

    auto* body = new QWidget;
    stack_ = new QStackedLayout(body);
    skeleton_ = new ConversationThreadSkeleton(body);
    stack_->addWidget(skeleton_);
    list_ = new MessageListView(body);
    list_->setOnResend([this](qint64 id) {
        if (bloc_)
            bloc_->add(ThreadResendRequested{id});
    });
    list_->setOnScroll([this] { onScroll(); });
    stack_->addWidget(list_);
    const WaChatColors chat = WaChatColors::of(this);
    wallpaper_ = new WaChatBackground(chat.threadBg(), chat.threadDoodle(), body, this);
    column->addWidget(wallpaper_, 1);

    composer_ = new MessageComposer([this](const QString& text) {
        if (bloc_)
            bloc_->add(ThreadSendRequested{text});
    }, this);
    column->addWidget(composer_);

    connect(&bloc, &StateHolderBase::stateChanged, this, &ThreadView::onState);
    previousTick_ = bloc.state().effectTick;
    onState();
}

void ThreadView::onState()
{
    if (!bloc_)
        return;
    const ConversationThreadState& state = bloc_->state();
    if (state.status != shown_ || (state.status == ThreadStatus::error)) {
        if (error_) {
            stack_->removeWidget(error_);
            error_->deleteLater();
            error_ = nullptr;
        }
    }
    shown_ = state.status;
    switch (state.status) {
    case ThreadStatus::loading:
        stack_->setCurrentWidget(skeleton_);
        break;
    case ThreadStatus::loaded:
        list_->setMessages(state.messages, state.isLoadingOlder, localToday(*clock_));
        stack_->setCurrentWidget(list_);
        break;
    case ThreadStatus::error: {
        const AppLocalizations& l = AppLocalizations::of(locale());
        QPointer<ConversationThreadBloc> holder = bloc_;
        error_ = new Qv2ErrorState(std::nullopt, l.conversationsThreadLoadError(),
                                   state.error ? FailureResolver::toMessage(*state.error, l) : QString(), [holder] {
                                       if (holder && holder->state().conversation)
                                           holder->add(ThreadOpened{*holder->state().conversation});
                                   });
        error_->setObjectName(QStringLiteral("threadError"));
        stack_->addWidget(error_);
        stack_->setCurrentWidget(error_);
        break;
    }
    }
    composer_->setVisible(state.conversation.has_value());
    if (state.conversation)
        composer_->setSendingEnabled(state.canSend(),
                                     disabledComposerMessage(AppLocalizations::of(locale()), state.conversation->chatState));
    if (state.effectTick != previousTick_)
        handleEffects(state);
    previousTick_ = state.effectTick;
}

void ThreadView::handleEffects(const ConversationThreadState& state)
{
    if (state.effectTick == lastTick_)
        return;
    lastTick_ = state.effectTick;
    if (state.sendError)
        AppSnackbar::error(this, FailureResolver::toMessage(*state.sendError, AppLocalizations::of(locale())));
    if (state.restoredDraft)
        composer_->restoreDraft(*state.restoredDraft);
}

void ThreadView::onScroll()
{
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
    if (e->type() == QEvent::LocaleChange)
        onState();
}

} // namespace orv
