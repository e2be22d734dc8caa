/*
 * Shows who a thread is with, as an avatar with two lines of text, and places that in a
 * fixed-height bar beside the chat-state pill. Both widgets listen to the same bloc and refill
 * themselves from its whole current state at each change, so no partial updates have to be kept in
 * step. The title's texts are first worked out in full by static functions, then kept, and adapted
 * to the layout direction only when handed to the labels. The clock is held as a plain pointer and
 * must outlive the title.
 */
#include "features/conversations/presentation/widgets/thread_header.h"

#include "features/conversations/presentation/widgets/messaging_parts.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "core/util/iraqi_phone.h"
#include "core/widgets/qv2_widgets/elided_label.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orv {

namespace {
const QString kThreadHeaderSeparator = QStringLiteral("  ·  ");
}

ThreadTitle::ThreadTitle(ConversationThreadBloc& bloc, const Clock& clock, int avatarSize, QWidget* parent)
    : QWidget(parent), bloc_(&bloc), clock_(&clock),
      avatar_(new ConversationAvatar(std::nullopt, QString(), avatarSize, this)),
      title_(elidedLabel(QString(), {}, this)), subtitle_(elidedLabel(QString(), {}, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(avatar_, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    // Equal stretches above and below centre the lines, so the title moves to the middle when the
    // subtitle is hidden.
    column->addStretch(1);
    column->addWidget(title_);
    column->addWidget(subtitle_);
    column->addStretch(1);
    row->addLayout(column, 1);
    // With an ignored width the labels' text does not set a minimum for the bar; they take the
    // space that is left and shorten their text to it.
    for (QLabel* l : {title_, subtitle_})
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The signal reports later changes only, so the direct call fills the widget from the state
    // the bloc already holds.
    connect(&bloc, &StateHolderBase::stateChanged, this, &ThreadTitle::onState);
    onState();
}

QString ThreadTitle::title(const ConversationThreadState& state, const QLocale& locale)
{
    if (!state.conversation)
        return {};
    if (state.headerName)
        return *state.headerName;
    return LocalizedPhoneDisplay::toLocalizedPhone(state.conversation->patientPhone, locale);
}

QString ThreadTitle::subtitle(const ConversationThreadState& state, const QLocale& locale, const QDateTime& now)
{
    if (!state.conversation)
        return {};
    QStringList parts;
    // The phone is added only when title() shows the name, as it would otherwise appear twice.
    // Without a name and without a hint the result is empty, and onState() hides the line.
    if (state.headerName)
        parts << LocalizedPhoneDisplay::toLocalizedPhone(state.conversation->patientPhone, locale);
    if (const auto hint = windowLeftHint(locale, AppLocalizations::of(locale), *state.conversation, now))
        parts << *hint;
    return parts.join(kThreadHeaderSeparator);
}

QString ThreadTitle::titleText() const
{
    return fullTitle_;
}

QString ThreadTitle::subtitleText() const
{
    // isVisibleTo() asks whether the line would show once this widget does, so the answer is right
    // even before the window is on screen.
    return subtitle_->isVisibleTo(this) ? fullSubtitle_ : QString();
}

void ThreadTitle::onState()
{
    // The QPointer turns null once the bloc is destroyed, and changeEvent() can still call this
    // afterwards.
    if (!bloc_)
        return;
    const ConversationThreadState& state = bloc_->state();
    avatar_->setVisible(state.conversation.has_value());
    // The avatar takes patientName while title() reads headerName, so the two are separate inputs.
    // Without a conversation the avatar is hidden and keeps its last person.
    if (state.conversation)
        avatar_->setPerson(state.conversation->patientName, state.conversation->patientPhone);
    fullTitle_ = title(state, locale());
    fullSubtitle_ = subtitle(state, locale(), clock_->now().toLocalTime());
    applyTextStyle(title_, qv2Text(this, {.size = 15.5, .weight = weight::bold, .color = &Qv2Palette::heading}));
    applyTextStyle(subtitle_, qv2Text(this, {.size = 12, .weight = weight::medium, .color = &Qv2Palette::muted}));
    title_->setVisible(state.conversation.has_value());
    subtitle_->setVisible(!fullSubtitle_.isEmpty());
    showTexts();
}

void ThreadTitle::showTexts()
{
    // Names and numbers carry their own direction; the lines keep to the
    // start side of the screen's, cut at their end when the bar is narrow.
    title_->setFullText(fullTitle_);
    // The parts' own left-to-right marks would reorder the line around the
    // separator, so in Arabic it is shown without them.
    QString shown = fullSubtitle_;
    // Stays empty in left to right, where the subtitle is shown unchanged.
    QString mark;
    if (layoutDirection() == Qt::RightToLeft) {
        // U+200E is the left-to-right mark. Only the shown copy loses it; fullSubtitle_, which
        // subtitleText() returns, keeps it.
        shown.remove(QChar(0x200E));
        // U+200F in front makes the first strong character a right-to-left one, so the line takes
        // that direction even when it begins with a phone number.
        mark = QChar(0x200F);
    }
    subtitle_->setFullText(mark + shown);
}

void ThreadTitle::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Wording and digits depend on the locale, colours on the palette and the marks on the
    // direction, so each of these changes reruns the whole update.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange
        || e->type() == QEvent::LayoutDirectionChange)
        onState();
}

// The badge's initial state is a placeholder: onState() hides the badge or gives it the real state
// before the constructor ends.
ThreadHeader::ThreadHeader(ConversationThreadBloc& bloc, const Clock& clock, QWidget* parent)
    : QWidget(parent), bloc_(&bloc), title_(new ThreadTitle(bloc, clock, 38, this)),
      badge_(new ChatStateBadge(ChatState::OneWay, this))
{
    setObjectName(QStringLiteral("threadHeader"));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    // The bottom margin of 1 keeps the children off the border row that paintEvent() draws,
    // leaving them 59 of the 60 pixels.
    row->setContentsMargins(16, 0, 16, 1);
    row->setSpacing(12);
    row->addWidget(title_, 1);
    row->addWidget(badge_, 0, Qt::AlignVCenter);
    connect(&bloc, &StateHolderBase::stateChanged, this, &ThreadHeader::onState);
    onState();
}

void ThreadHeader::onState()
{
    if (!bloc_)
        return;
    const auto& conversation = bloc_->state().conversation;
    badge_->setVisible(conversation.has_value());
    if (conversation)
        badge_->setState(conversation->chatState);
}

void ThreadHeader::paintEvent(QPaintEvent*)
{
    const Qv2Palette palette = Qv2Palette::of(this);
    QPainter p(this);
    p.fillRect(rect(), palette.card());
    // Drawn after the card fill, which covers the full area and would otherwise hide this last
    // row.
    p.fillRect(QRect(0, height() - 1, width(), 1), palette.border());
}

} // namespace orv
