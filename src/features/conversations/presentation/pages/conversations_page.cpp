/*
 * Shows the inbox alone or beside a detail area, depending on the page's width. In the wide layout
 * a tapped row becomes a selection event, the inbox state comes back through onInboxState, and
 * showDetail swaps in a DetailPane or a SelectPrompt. In the narrow layout the row goes to the
 * openThreadPage callback instead. Crossing the breakpoint rebuilds the whole layout, while the
 * inbox bloc and its selection survive. Each DetailPane owns a thread bloc and reports chat state
 * changes back to the inbox.
 */
#include "features/conversations/presentation/pages/conversations_page.h"

#include "features/conversations/presentation/widgets/thread_header.h"
#include "features/conversations/presentation/widgets/thread_view.h"
#include "features/conversations/presentation/widgets/wa_chat_background.h"
#include "features/conversations/presentation/widgets/wa_chat_colors.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orv {

namespace {
constexpr int kInboxWidth = 348;
}

namespace conversations_detail {

DetailPane::DetailPane(const Conversation& conversation, std::shared_ptr<ConversationThreadBloc> thread,
                       ConversationsInboxBloc& inbox, const Clock& clock, QWidget* parent)
    : QWidget(parent), id_(conversation.id), thread_(std::move(thread)), inbox_(&inbox)
{
    setObjectName(QStringLiteral("detailPane"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new ThreadHeader(*thread_, clock, this);
    column->addWidget(header_);
    view_ = new ThreadView(*thread_, clock, this);
    column->addWidget(view_, 1);

    // chatState_ starts empty, so the first state that carries a conversation already counts as a
    // change and is reported. Later states are reported when the chat state differs from the last
    // one seen, not for each new message.
    connect(thread_.get(), &StateHolderBase::stateChanged, this, [this] {
        const auto& c = thread_->state().conversation;
        const std::optional<ChatState> now = c ? std::optional(c->chatState) : std::nullopt;
        const bool changed = now != chatState_;
        chatState_ = now;
        if (changed && c && inbox_)
            inbox_->add(ConversationsInboxConversationTouched{*c});
    });
    // Added after the connection above, so the state that opening produces is seen by it.
    thread_->add(ThreadOpened{conversation});
}

DetailPane::~DetailPane()
{
    thread_->close();
}

SelectPrompt::SelectPrompt(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("selectPrompt"));
    // Created without a parent because it is handed to the wallpaper widget below.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(8);
    column->addStretch(1);
    icon_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        paintIcon(p, icons::chat(), QRectF(r), WaChatColors::of(this).avatarFg());
    }, content);
    icon_->setFixedSize(56, 56);
    // The hover box is used here as a plain icon painter, so it must not react to the mouse.
    icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(icon_, 0, Qt::AlignHCenter);
    title_ = new QLabel(content);
    title_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_);
    body_ = new QLabel(content);
    body_->setAlignment(Qt::AlignCenter);
    body_->setWordWrap(true);
    column->addWidget(body_);
    column->addStretch(1);
    const WaChatColors chat = WaChatColors::of(this);
    wallpaper_ = new WaChatBackground(chat.threadBg(), chat.threadDoodle(), content, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(wallpaper_);
    restyle();
}

QString SelectPrompt::titleText() const
{
    return title_->text();
}

// Sets colours, texts and styles together, so the constructor and a later theme or language change
// take the same path.
void SelectPrompt::restyle()
{
    const WaChatColors chat = WaChatColors::of(this);
    const AppLocalizations& l = AppLocalizations::of(locale());
    wallpaper_->setColors(chat.threadBg(), chat.threadDoodle());
    title_->setText(l.conversationsSelectTitle());
    applyTextStyle(title_, qv2Text(this, {.size = 18, .weight = weight::extraBold, .color = &Qv2Palette::heading}));
    body_->setText(l.conversationsSelectBody());
    applyTextStyle(body_, qv2Text(this, {.size = 13.5, .weight = weight::medium, .color = &Qv2Palette::muted}));
    icon_->update();
}

void SelectPrompt::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        restyle();
}

} // namespace conversations_detail

using conversations_detail::DetailPane;
using conversations_detail::SelectPrompt;

// deps_ is declared before inbox_ and so initialised first; makeInbox must be called on the
// member, as the parameter has been moved from by then. Reordering the fields would break this.
ConversationsPage::ConversationsPage(int wideBreakpoint, ConversationsPageDeps deps, QWidget* parent)
    : QWidget(parent), breakpoint_(wideBreakpoint), deps_(std::move(deps)), inbox_(deps_.makeInbox())
{
    setObjectName(QStringLiteral("ConversationsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(inbox_.get(), &StateHolderBase::stateChanged, this, &ConversationsPage::onInboxState);
    inbox_->add(ConversationsInboxStarted{});
    chooseLayout();
}

ConversationsPage::~ConversationsPage()
{
    // The pane's thread goes before the inbox it reports to.
    delete layoutHost_;
    inbox_->close();
}

// Gives null while the prompt is shown, and also when detail_ is null, as in the narrow layout.
DetailPane* ConversationsPage::detailPane() const
{
    return qobject_cast<DetailPane*>(detail_);
}

SelectPrompt* ConversationsPage::selectPrompt() const
{
    return qobject_cast<SelectPrompt*>(detail_);
}

// The breakpoint itself counts as wide: with 900, a width of 900 is wide and 899 is narrow. built_
// is empty until the first call, so that call builds in either case; later ones return unless the
// side changed.
void ConversationsPage::chooseLayout()
{
    const bool wide = width() >= breakpoint_;
    if (built_ && *built_ == wide)
        return;
    built_ = wide;
    wide_ = wide;
    // Takes the inbox view and any detail pane with it, and that pane's destructor closes its
    // thread. The detail pointers are cleared at once because the narrow branch never sets them
    // again.
    delete layoutHost_;
    detail_ = nullptr;
    detailHost_ = nullptr;
    layoutHost_ = new QWidget(this);
    layout()->addWidget(layoutHost_);
    auto* row = new QHBoxLayout(layoutHost_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (!wide) {
        // The selection in the inbox bloc is left alone here, so a later wide layout shows what
        // was selected before.
        inboxView_ = new InboxView(*inbox_, deps_.inbox, [this](const Conversation& c) {
            if (deps_.openThreadPage)
                deps_.openThreadPage(c);
        }, layoutHost_);
        row->addWidget(inboxView_);
        return;
    }
    inboxView_ = new InboxView(*inbox_, deps_.inbox, [this](const Conversation& c) {
        inbox_->add(ConversationsInboxSelected{c.id});
    }, layoutHost_);
    inboxView_->setFixedWidth(kInboxWidth);
    row->addWidget(inboxView_);
    auto* divider = new QWidget(layoutHost_);
    divider->setObjectName(QStringLiteral("conversationsDivider"));
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    QPalette pal = divider->palette();
    pal.setColor(QPalette::Window, Qv2Palette::of(this).border());
    divider->setPalette(pal);
    row->addWidget(divider);
    detailHost_ = new QWidget(layoutHost_);
    auto* detailLayout = new QVBoxLayout(detailHost_);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(detailHost_, 1);
    lastList_ = {};
    lastSelected_.reset();
    // Filled from the current state at once, since no new inbox state need follow a resize.
    showDetail(inbox_->state());
}

// The narrow layout has no detail area to update. building_ stops the report of a pane under
// construction from entering showDetail again and building a second one.
void ConversationsPage::onInboxState()
{
    if (!wide_ || building_)
        return;
    const ConversationsInboxState& state = inbox_->state();
    // isSharedWith compares buffers, not rows, so the test stays cheap for a long list. lastList_
    // holds a reference to its buffer, which therefore cannot be freed and reused for another
    // list. An equal list in a buffer of its own counts as changed.
    if (state.selectedId == lastSelected_ && state.conversations.isSharedWith(lastList_) && detail_)
        return;
    showDetail(state);
}

void ConversationsPage::showDetail(const ConversationsInboxState& state)
{
    lastSelected_ = state.selectedId;
    // This copy also keeps the buffer alive that `selected` points into below, even if building
    // the pane replaces the inbox state.
    lastList_ = state.conversations;
    inboxView_->setSelectedId(state.selectedId);
    // Stays null when nothing is selected, and also when the selected id is not in the list; both
    // cases show the prompt.
    const Conversation* selected = nullptr;
    if (state.selectedId)
        for (const auto& c : state.conversations)
            if (c.id == *state.selectedId) {
                selected = &c;
                break;
            }
    // Keyed by the conversation: a new copy of the same one keeps its pane.
    if (selected && detailPane() && detailPane()->conversationId() == selected->id)
        return;
    if (!selected && selectPrompt())
        return;
    // The old pane goes first, closing its thread before the next one opens. detail_ is cleared
    // because detailPane() and selectPrompt() would otherwise cast a deleted widget.
    delete detail_;
    detail_ = nullptr;
    // A new pane's first state reaches the inbox before the pane is in place.
    building_ = true;
    QWidget* next = nullptr;
    if (selected)
        next = new DetailPane(*selected, deps_.makeThread(), *inbox_, *deps_.inbox.clock, detailHost_);
    else
        next = new SelectPrompt(detailHost_);
    building_ = false;
    detail_ = next;
    detailHost_->layout()->addWidget(detail_);
}

void ConversationsPage::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Cheap on ordinary resizes, since chooseLayout returns unless the breakpoint was crossed.
    chooseLayout();
}

void ConversationsPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qv2Palette::of(this).card());
}

} // namespace orv
