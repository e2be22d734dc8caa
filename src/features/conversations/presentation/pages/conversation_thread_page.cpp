/*
 * Builds a fixed bar above a stretching thread view, both fed by the same ConversationThreadBloc.
 * The children are made first, then ThreadOpened starts the loading. Destroying the page closes
 * the bloc, which ends its watch on the conversation channel.
 */
#include "features/conversations/presentation/pages/conversation_thread_page.h"

#include "features/conversations/presentation/widgets/thread_header.h"
#include "features/conversations/presentation/widgets/thread_view.h"

#include "core/theme/qv2_palette.h"
#include "core/widgets/shared_controls.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace orv {

namespace {
// Used for the bar's fixed height and for its painted border, which must agree: the line sits at y
// = 59, the bar's last pixel row.
constexpr int kBarHeight = 60;
}

ConversationThreadPage::ConversationThreadPage(const Conversation& conversation,
                                               std::shared_ptr<ConversationThreadBloc> thread, const Clock& clock,
                                               QWidget* parent)
    : QWidget(parent), thread_(std::move(thread))
{
    setObjectName(QStringLiteral("ConversationThreadPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new QWidget(this);
    bar_->setFixedHeight(kBarHeight);
    auto* row = new QHBoxLayout(bar_);
    // The bottom margin of 1 keeps the bar's contents off that border row.
    row->setContentsMargins(10, 0, 16, 1);
    row->setSpacing(8);
    row->addWidget(new AppBackButton({}, false, 20, 40, bar_), 0, Qt::AlignVCenter);
    title_ = new ThreadTitle(*thread_, clock, 38, bar_);
    row->addWidget(title_, 1);
    column->addWidget(bar_);
    view_ = new ThreadView(*thread_, clock, this);
    column->addWidget(view_, 1);
    thread_->add(ThreadOpened{conversation});
}

ConversationThreadPage::~ConversationThreadPage()
{
    // Closed explicitly because the pointer is shared: another owner could keep the bloc alive,
    // and with it the watch.
    thread_->close();
}

void ConversationThreadPage::paintEvent(QPaintEvent*)
{
    const Qv2Palette palette = Qv2Palette::of(this);
    QPainter p(this);
    p.fillRect(rect(), palette.card());
    p.fillRect(QRect(0, kBarHeight - 1, width(), 1), palette.border());
}

} // namespace orv
