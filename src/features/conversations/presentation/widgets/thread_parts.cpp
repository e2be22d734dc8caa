/*
 * Turns conversation data into what a thread shows: messages into rows with day dividers, dates
 * and chat states into localized text, and a message status into an icon and a colour. The free
 * functions keep no state and take the day, language or theme as arguments. The list and the
 * MessageTicks widget draw ticks through the same function, so both look alike.
 */
#include "features/conversations/presentation/widgets/thread_parts.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"

#include <QPainter>

namespace orv {

QList<ThreadEntry> threadEntries(const QList<ConversationMessage>& messages)
{
    QList<ThreadEntry> entries;
    std::optional<QDate> previous;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        // The sender's timestamp is turned into local time before its date is taken, so the
        // dividers follow the reader's midnight.
        const QDate day = toLocalDateTime(messages[i].createdAt).date();
        // Compares with the message just before only, so the input has to be in time order.
        // Messages of 3, 3 and 4 May give: 3 May, 0, 1, 4 May, 2.
        if (!previous || *previous != day)
            entries.append({day, -1});
        previous = day;
        entries.append({std::nullopt, i});
    }
    return entries;
}

QString dayDividerLabel(const QLocale& locale, const AppLocalizations& l, QDate day, QDate today)
{
    // Negative for the past: with today 10 May, 9 May gives -1. A day in the future gets the full
    // date.
    const qint64 days = today.daysTo(day);
    if (days == 0)
        return l.conversationsToday();
    if (days == -1)
        return l.conversationsYesterday();
    return DateTimeLocalization::toLocalized(day, locale, u"MMMM d, yyyy");
}

std::optional<QString> localizedDeliveryFailure(const AppLocalizations& l, const std::optional<QString>& reason)
{
    if (!reason)
        return std::nullopt;
    const QString trimmed = reason->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Matches the word anywhere in any letter case, as in "User BLOCKED"; other reasons give no
    // text.
    if (trimmed.toLower().contains(QLatin1String("block")))
        return l.conversationsRecipientBlocked();
    return std::nullopt;
}

QString disabledComposerMessage(const AppLocalizations& l, ChatState state)
{
    switch (state) {
    case ChatState::Freeform:
        return {};
    case ChatState::TemplateOnly:
        return l.conversationsWindowClosedComposer();
    // Leaves the switch for the shared return, which also covers a value outside the enum.
    case ChatState::OneWay:
        break;
    }
    return l.conversationsOneWayComposer();
}

MessageTicks::MessageTicks(MessageStatus status, QWidget* parent) : QWidget(parent), status_(status)
{
    setFixedSize(kSize, kSize);
}

QString MessageTicks::iconFor(MessageStatus status)
{
    switch (status) {
    case MessageStatus::Pending:
        return icons::clock();
    case MessageStatus::Sent:
        return icons::check();
    // Delivered and read share one icon; only colorFor tells them apart.
    case MessageStatus::Delivered:
    case MessageStatus::Read:
        return QStringLiteral("check-check");
    case MessageStatus::Failed:
        break;
    }
    return icons::warning();
}

QColor MessageTicks::colorFor(MessageStatus status, bool dark)
{
    const Qv2Palette palette(dark);
    if (status == MessageStatus::Read)
        return palette.chatReadTicks();
    if (status == MessageStatus::Failed)
        return palette.chatFailedTicks();
    return palette.chatMeta();
}

QColor MessageTicks::color() const
{
    return colorFor(status_, Qv2Palette::of(this).isDark());
}

void paintMessageTicks(QPainter& p, MessageStatus status, const QRectF& box, bool dark)
{
    paintIcon(p, MessageTicks::iconFor(status), box, MessageTicks::colorFor(status, dark));
}

void MessageTicks::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintMessageTicks(p, status_, QRectF(rect()), Qv2Palette::of(this).isDark());
}

} // namespace orv
