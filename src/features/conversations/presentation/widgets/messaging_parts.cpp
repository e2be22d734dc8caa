/*
 * Works out a conversation's short texts (initial, preview line, reply-window hint) and paints two
 * small widgets, a round avatar and a chat-state pill. The text functions keep no state and take
 * what they need as arguments. The widgets store their inputs and look up colours, fonts and
 * wording again at each paint, so nothing of the theme or locale is cached in them. Their setters
 * return early when the stored values would not change.
 */
#include "features/conversations/presentation/widgets/messaging_parts.h"

#include "features/conversations/presentation/widgets/wa_chat_colors.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <cmath>

namespace orv {

namespace {
constexpr double kBadgeDot = 6;
constexpr double kBadgeGap = 6;
constexpr double kBadgePadX = 8;
constexpr double kBadgeLabelSize = 11;
} // namespace

QString avatarInitial(const std::optional<QString>& name)
{
    if (!name)
        return {};
    const QString trimmed = name->trimmed();
    if (trimmed.isEmpty())
        return {};
    // Cutting by grapheme keeps a base letter with its combining marks, or a surrogate pair, in
    // one piece, where left(1) could split it.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = finder.toNextBoundary();
    // Without a boundary the finder returns -1, and the whole trimmed name is used. Upper-casing
    // can lengthen the result, as "ß" becomes "SS".
    return (end > 0 ? trimmed.left(end) : trimmed).toUpper();
}

QString conversationPreviewText(const Conversation& conversation, const AppLocalizations& l)
{
    if (!conversation.lastMessage)
        return l.conversationsNoMessagesYet();
    const ConversationMessage& m = *conversation.lastMessage;
    // An absent body and one of only whitespace both end up empty here, so both get a substitute
    // text below.
    QString text = m.body.value_or(QString()).trimmed();
    // A template carries no body; media and anything else without text get
    // a neutral word.
    if (text.isEmpty())
        text = m.type == MessageType::Template ? l.conversationsTemplateMessage() : l.conversationsNoTextMessage();
    // The prefix goes on after the substitute is chosen, so an outbound template without text
    // carries it too.
    if (m.direction == MessageDirection::Outbound)
        return l.conversationsYouPrefix() + text;
    return text;
}

std::optional<QString> windowLeftHint(const QLocale& locale, const AppLocalizations& l,
                                      const Conversation& conversation, const QDateTime& now)
{
    // The state alone is not enough: a conversation can still be marked free-form when its closing
    // time is missing or past, so both are checked below.
    if (conversation.chatState != ChatState::Freeform)
        return std::nullopt;
    const auto closesAt = conversation.windowClosesAt();
    if (!closesAt)
        return std::nullopt;
    const auto left = *closesAt - wireInstantFrom(now);
    if (left.count() < 0)
        return std::nullopt;
    // Seconds are dropped first, then minutes are rounded up to hours: 90 minutes give (90 + 59) /
    // 60 = 2, and 60 minutes give 1. With 30 seconds left the division gives 0, which the clamp
    // lifts to 1.
    const qint64 minutes = std::chrono::duration_cast<std::chrono::minutes>(left).count();
    const qint64 hours = std::clamp<qint64>((minutes + 59) / 60, 1, 24);
    return StringLocalization::toLocalized(l.conversationsWindowLeftHint(int(hours)), locale);
}

ConversationAvatar::ConversationAvatar(std::optional<QString> name, QString phone, int diameter, QWidget* parent)
    : QWidget(parent), initial_(avatarInitial(name)), phone_(std::move(phone)), diameter_(diameter)
{
    setFixedSize(diameter, diameter);
}

void ConversationAvatar::setPerson(const std::optional<QString>& name, const QString& phone)
{
    // The initial is compared, not the name, since the name itself is never drawn: going from
    // "Sara" to "Sami" with the same phone needs no repaint.
    QString initial = avatarInitial(name);
    if (initial == initial_ && phone == phone_)
        return;
    initial_ = std::move(initial);
    phone_ = phone;
    update();
}

QColor ConversationAvatar::fill() const
{
    // The same test picks the icon in paintEvent(), so the phone's colour goes with a letter and
    // the card colour with the icon.
    if (initial_.isEmpty())
        return Qv2Palette::of(this).card();
    return WaChatColors::of(this).avatarFillForPhone(phone_);
}

void ConversationAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill());
    p.drawEllipse(QRectF(rect()));
    if (initial_.isEmpty()) {
        // The icon's box is centred: at a diameter of 38 its side is 23.56, leaving 7.22 on each
        // side.
        const double side = 0.62 * diameter_;
        const QRectF box((diameter_ - side) / 2, (diameter_ - side) / 2, side, side);
        paintIcon(p, QStringLiteral("user"), box, Qv2Palette::of(this).mutedLight());
        return;
    }
    p.setFont(qv2Text(this, {.size = 0.42 * diameter_, .weight = weight::bold}).font(font()));
    p.setPen(Qt::white);
    p.drawText(QRectF(rect()), Qt::AlignCenter, initial_);
}

ChatStateBadge::ChatStateBadge(ChatState state, QWidget* parent) : QWidget(parent), state_(state)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChatStateBadge::setState(ChatState state)
{
    if (state == state_)
        return;
    state_ = state;
    // The new label may have another width, so the layout has to ask sizeHint() again; update() is
    // still needed for the colours when the size stays the same.
    updateGeometry();
    update();
}

QString ChatStateBadge::label() const
{
    const AppLocalizations& l = AppLocalizations::of(locale());
    switch (state_) {
    case ChatState::Freeform:
        return l.conversationsChatActive();
    case ChatState::TemplateOnly:
        return l.conversationsChatWindowClosed();
    // Leaves the switch for the return below it, so the function returns a label for any value.
    case ChatState::OneWay:
        break;
    }
    return l.conversationsChatOneWay();
}

ChatStateBadge::Look ChatStateBadge::look() const
{
    const Qv2Palette palette = Qv2Palette::of(this);
    const WaChatColors chat = WaChatColors::of(this);
    switch (state_) {
    case ChatState::Freeform:
        return {chat.accentBg(), chat.accent(), chat.accent()};
    case ChatState::TemplateOnly:
        return {palette.pillAmber().bg, palette.pillAmber().fg, palette.amberDot()};
    case ChatState::OneWay:
        break;
    }
    return {palette.pillNeutral().bg, palette.pillNeutral().fg, palette.mutedLight()};
}

QSize ChatStateBadge::sizeHint() const
{
    const QFont f = qv2Text(this, {.size = kBadgeLabelSize, .weight = weight::bold}).font(font());
    const QFontMetricsF m(f);
    // These widths must match those in paintEvent(): 8 + 6 + 6 + 8 = 28 plus the label's advance.
    // Rounding up keeps a fractional advance from being cut.
    return {int(std::ceil(2 * kBadgePadX + kBadgeDot + kBadgeGap + m.horizontalAdvance(label()))),
            int(std::ceil(m.height() + 6))};
}

void ChatStateBadge::paintEvent(QPaintEvent*)
{
    const Look colours = look();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colours.background);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In right to left the dot mirrors to the far end: at a width of 100 it starts at 86 and the
    // label's box runs from 8 to 80, against 20 to 92 in left to right.
    const double dotX = rtl ? width() - kBadgePadX - kBadgeDot : kBadgePadX;
    p.setBrush(colours.dot);
    p.drawEllipse(QRectF(dotX, (height() - kBadgeDot) / 2, kBadgeDot, kBadgeDot));
    p.setFont(qv2Text(this, {.size = kBadgeLabelSize, .weight = weight::bold}).font(font()));
    p.setPen(colours.label);
    const double textX = kBadgePadX + kBadgeDot + kBadgeGap;
    const QRectF text = rtl ? QRectF(kBadgePadX, 0, width() - textX - kBadgePadX, height())
                            : QRectF(textX, 0, width() - textX - kBadgePadX, height());
    // The side is already chosen by hand, and AlignAbsolute stops Qt from mirroring it a second
    // time in right to left.
    p.drawText(text, int(Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)), label());
}

void ChatStateBadge::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // label() follows the widget's locale, so a new language can change the width that sizeHint()
    // reports.
    if (e->type() == QEvent::LocaleChange)
        updateGeometry();
}

} // namespace orv
