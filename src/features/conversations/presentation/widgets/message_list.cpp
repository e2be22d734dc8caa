/*
 * Shows a chat thread in one scrolling surface that paints its messages itself instead of holding
 * a widget for each. setMessages() turns the messages into a flat run of entries, day pills and
 * message indexes, and relayout() stacks their heights into tops_, which painting and mouse
 * handling search to find an entry. MessageBubble works out its geometry once, relative to the top
 * of its entry, and is cached by message id until the message's look, the list's width or the
 * style changes. The scroll position is kept as a distance from the bottom, so older messages can
 * be added above without moving what is being read.
 */
#include "features/conversations/presentation/widgets/message_list.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "features/conversations/presentation/widgets/wa_chat_colors.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/l10n/text_direction.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <cmath>

namespace orv {

namespace {
constexpr double kMessageListPadX = 9;
constexpr double kPadTop = 6;
constexpr double kPadBottom = 7;
constexpr double kMetaHeight = 16;
constexpr double kTickGap = 4;
constexpr double kEntryGap = 2;
constexpr double kFailureLine = 18;
constexpr double kDayPill = 24;
constexpr double kDaySpace = 10;
constexpr double kMessageListListPad = 8;
constexpr double kRingSpace = 12;
const QString kSeparator = QStringLiteral("  ·  ");

// Walks clockwise from the end of the top-left corner. Qt counts angles anticlockwise from three
// o'clock, so the arcs start at 90, 0, 270 and 180 and each sweeps -90. Each arc's box is twice
// its radius wide, so two radii on one side must fit into that side.
QPainterPath bubblePath(const QRectF& r, MessageBubble::Corners c)
{
    QPainterPath path;
    path.moveTo(r.left() + c.topLeft, r.top());
    path.lineTo(r.right() - c.topRight, r.top());
    path.arcTo(QRectF(r.right() - 2 * c.topRight, r.top(), 2 * c.topRight, 2 * c.topRight), 90, -90);
    path.lineTo(r.right(), r.bottom() - c.bottomRight);
    path.arcTo(QRectF(r.right() - 2 * c.bottomRight, r.bottom() - 2 * c.bottomRight, 2 * c.bottomRight,
                      2 * c.bottomRight),
               0, -90);
    path.lineTo(r.left() + c.bottomLeft, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * c.bottomLeft, 2 * c.bottomLeft, 2 * c.bottomLeft), 270, -90);
    path.lineTo(r.left(), r.top() + c.topLeft);
    path.arcTo(QRectF(r.left(), r.top(), 2 * c.topLeft, 2 * c.topLeft), 180, -90);
    path.closeSubpath();
    return path;
}

// The bubble's shadow: one pixel down, softened by a second pass.
void paintShadowed(QPainter& p, const QPainterPath& path, QColor fill, QColor shadow)
{
    p.setPen(Qt::NoPen);
    QColor soft = shadow;
    soft.setAlphaF(shadow.alphaF() / 2);
    p.setBrush(soft);
    p.drawPath(path.translated(0, 1.5));
    p.setBrush(shadow);
    p.drawPath(path.translated(0, 1));
    p.setBrush(fill);
    p.drawPath(path);
}

// What a bubble is laid out from; another value means a new layout.
bool sameLook(const ConversationMessage& a, const ConversationMessage& b)
{
    return a.status == b.status && a.isLocal == b.isLocal && a.createdAt == b.createdAt && a.body == b.body &&
           a.failureReason == b.failureReason && a.direction == b.direction;
}
} // namespace

// Computes all rectangles up front, with y counted from the top of the entry, so the caller has to
// add the entry's position. The text is measured first, then the bubble is sized around it and
// placed on its side, and the time and failure line are hung from the bubble's bottom edge.
MessageBubble::MessageBubble(const ConversationMessage& message, double listWidth, const Style& style)
    : message_(message)
{
    time_ = DateTimeLocalization::toLocalized(toLocalDateTime(message.createdAt), style.locale, u"HH:mm");
    const QFontMetricsF meta(style.meta);
    const double metaWidth = meta.horizontalAdvance(time_) + (outbound() ? kTickGap + MessageTicks::kSize : 0);
    // Leaves at least 40 free beside the bubble besides the side margins, but does not go below
    // 120 in a very narrow list.
    const double maxBubble = std::max(120.0, std::min(kMaxWidth, listWidth - 2 * kSideMargin - 40));
    const double maxText = maxBubble - 2 * kMessageListPadX;
    // Room kept after the last line of text for the time, with more for outbound messages, which
    // also carry ticks.
    const double trailing = outbound() ? 60 : 42;

    // These values stand when there is no body: the bubble then holds just the time and is 6 + 16
    // + 7 = 29 high.
    double contentWidth = metaWidth;
    double contentHeight = kMetaHeight;
    const QString body = message.body.value_or(QString());
    if (!body.isEmpty()) {
        QString text = body;
        // QTextLayout handles a single paragraph and does not break at a newline character, but
        // does at a line separator.
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        text_ = std::make_shared<QTextLayout>(text, style.body);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // The message reads in its own direction (an English question keeps
        // its "?" at its end in an Arabic thread); its lines keep to the
        // screen's start side, so the free space for the time is at the
        // screen's end of the last line in either language.
        option.setTextDirection(paragraphDirection(text, style.rtl ? Qt::RightToLeft : Qt::LeftToRight));
        option.setAlignment(Qt::AlignAbsolute | (style.rtl ? Qt::AlignRight : Qt::AlignLeft));
        text_->setTextOption(option);
        // Breaks the text at the given width and returns the widest line, the width of the last
        // line and the total height. It can be run again on the same layout, as beginLayout()
        // discards the earlier lines.
        const auto layOut = [this](double width) {
            double y = 0;
            double widest = 0;
            double last = 0;
            text_->beginLayout();
            for (QTextLine line = text_->createLine(); line.isValid(); line = text_->createLine()) {
                line.setLineWidth(width);
                line.setPosition(QPointF(0, y));
                y += line.height();
                widest = std::max(widest, line.naturalTextWidth());
                last = line.naturalTextWidth();
            }
            text_->endLayout();
            return std::tuple{widest, last, y};
        };
        const auto [widest, last, textHeight] = layOut(maxText);
        // With maxText 200 in an outbound message, a last line of 130 needs 190 and shares its
        // line with the time. One of 150 would need 210, so the time gets a line of its own and
        // the bubble grows by 16.
        const bool metaOnLastLine = last + trailing <= maxText;
        // Rounded up so that the widest line still fits when the text is laid out again at this
        // width; the height below comes from the first pass and relies on the same line breaks.
        contentWidth = std::min(maxText, std::ceil(metaOnLastLine ? std::max(widest, last + trailing)
                                                                  : std::max(widest, metaWidth)));
        // Right-to-left lines align to the bubble's own edge: laid out again
        // at its width (left-to-right ones start at 0 whatever the width).
        if (style.rtl)
            layOut(contentWidth);
        contentHeight = textHeight + (metaOnLastLine ? 0 : kMetaHeight);
    }
    const double bubbleWidth = contentWidth + 2 * kMessageListPadX;
    const double bubbleHeight = kPadTop + contentHeight + kPadBottom;
    // Outbound at the end side, inbound at the start.
    const bool atRight = outbound() != style.rtl;
    const double x = atRight ? listWidth - kSideMargin - bubbleWidth : kSideMargin;
    bubble_ = QRectF(x, kEntryGap, bubbleWidth, bubbleHeight);
    textAt_ = QPointF(x + kMessageListPadX, kEntryGap + kPadTop);
    const double metaX = style.rtl ? x + kMessageListPadX : bubble_.right() - kMessageListPadX - metaWidth;
    // Sits 3 lower than the content area, reaching into the bottom padding and ending 4 above the
    // bubble's edge.
    meta_ = QRectF(metaX, bubble_.bottom() - kPadBottom - kMetaHeight + 3, metaWidth, kMetaHeight);
    height_ = bubble_.bottom() + kEntryGap;
    if (message.status == MessageStatus::Failed) {
        QFont bold = style.failure;
        bold.setWeight(QFont::Bold);
        // Measured wholly in bold although paint() may set part or all of the line in the lighter
        // font, so that the click area has room for either. paint() measures the actual pieces
        // again.
        const double width = QFontMetricsF(bold).horizontalAdvance(failureText(*style.texts)) + 2;
        const double fx = atRight ? bubble_.right() - width : bubble_.left();
        failure_ = QRectF(fx, bubble_.bottom() + 2, width, kFailureLine);
        // Replaces the height set above: the gap of 2, the line of 18 and the closing gap make a
        // failed entry 20 taller.
        height_ = failure_.bottom() + kEntryGap;
    }
}

// Has to give the same wording that paint() puts together from pieces, since the constructor sizes
// the failure line from this text. A local message offers a resend; another failed one adds its
// reason if there is a localized text for it.
QString MessageBubble::failureText(const AppLocalizations& l) const
{
    if (message_.status != MessageStatus::Failed)
        return {};
    if (message_.isLocal)
        return l.conversationsNotSent() + kSeparator + l.conversationsResend();
    if (const auto reason = localizedDeliveryFailure(l, message_.failureReason))
        return l.conversationsNotSent() + kSeparator + *reason;
    return l.conversationsNotSent();
}

// The origin is the top left of the entry in the viewport. The style should be the one the bubble
// was built with, because the stored rectangles and line breaks are not worked out again here.
void MessageBubble::paint(QPainter& p, QPointF origin, const Style& style, const AppLocalizations& l) const
{
    const Qv2Palette palette(style.dark);
    const WaChatColors chat(style.dark);
    p.save();
    p.translate(origin);
    p.setRenderHint(QPainter::Antialiasing);
    paintShadowed(p, bubblePath(bubble_, cornersFor(outbound())), outbound() ? chat.outBubble() : chat.inBubble(),
                  chat.bubbleShadow());
    if (text_) {
        p.setPen(palette.text());
        text_->draw(&p, textAt_);
    }
    p.setFont(style.meta);
    p.setPen(palette.chatMeta());
    const double timeWidth = QFontMetricsF(style.meta).horizontalAdvance(time_);
    QRectF timeBox(meta_.left(), meta_.top(), timeWidth, meta_.height());
    QRectF ticksBox(meta_.right() - MessageTicks::kSize, meta_.top() + 1, MessageTicks::kSize, MessageTicks::kSize);
    if (style.rtl && outbound()) {
        // Right to left the ticks come first from the right: time, gap, ticks read from the right.
        ticksBox.moveLeft(meta_.left());
        timeBox.moveLeft(meta_.right() - timeWidth);
    }
    p.drawText(timeBox, int(Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter), time_);
    if (outbound())
        paintMessageTicks(p, message_.status, ticksBox, style.dark);

    if (message_.status == MessageStatus::Failed) {
        const QColor red = palette.pillRed().fg;
        QFont bold = style.failure;
        bold.setWeight(QFont::Bold);
        QString first = l.conversationsNotSent();
        QString second;
        QColor secondColor = red;
        if (message_.isLocal) {
            second = l.conversationsResend();
            secondColor = chat.accent();
        } else if (const auto reason = localizedDeliveryFailure(l, message_.failureReason)) {
            second = *reason;
        }
        const QFontMetricsF plain(style.failure);
        const QFontMetricsF strong(bold);
        // The second piece is bold only when it is the resend action, so its width has to be
        // measured with the matching font.
        const QFontMetricsF& tail = message_.isLocal ? strong : plain;
        const double width = plain.horizontalAdvance(first) +
                             (second.isEmpty() ? 0 : tail.horizontalAdvance(kSeparator + second));
        const bool atRight = outbound() != style.rtl;
        // Pieces in reading order, placed from the line's own start.
        double x = atRight ? failure_.right() - width : failure_.left();
        // One run of the failure line with its own font and colour. The font is a pointer, so the
        // fonts above have to outlive the drawing loop.
        struct Piece {
            QString text;
            const QFont* font;
            QColor color;
            double width;
        };
        QList<Piece> pieces{{first, &style.failure, red, plain.horizontalAdvance(first)}};
        if (!second.isEmpty())
            pieces.append({kSeparator + second, message_.isLocal ? &bold : &style.failure, secondColor,
                           tail.horizontalAdvance(kSeparator + second)});
        // Drawing goes from left to right, so in a right-to-left layout the order is turned round
        // and "not sent" ends up rightmost, where reading begins.
        if (style.rtl)
            std::reverse(pieces.begin(), pieces.end());
        for (const Piece& piece : pieces) {
            p.setFont(*piece.font);
            p.setPen(piece.color);
            // The extra pixel keeps rounding from clipping the last letter; x moves on by the
            // exact width, so no gap builds up.
            p.drawText(QRectF(x, failure_.top(), piece.width + 1, failure_.height()),
                       int(Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter), piece.text);
            x += piece.width;
        }
    }
    p.restore();
}

MessageListView::MessageListView(QWidget* parent) : QAbstractScrollArea(parent), ring_(new Qv2Spinner(kOlderRing, 2, this))
{
    setAccessibleRoleOf(this, QAccessible::List);
    nameByText(this, [this] { return AppLocalizations::of(locale()).conversationsMessagesName(); });
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, move events would come only while a button is held, and the cursor could
    // not change over the resend line.
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(40);
    ring_->setParent(viewport());
    ring_->hide();
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // relayout() changes the range and the value itself. Without this check, the bar's passing
        // values would overwrite fromBottom_ just before it is used to restore the position.
        if (adjusting_)
            return;
        fromBottom_ = verticalScrollBar()->maximum() - value;
        if (onScroll_)
            onScroll_();
    });
}

// Built on first use and kept until changeEvent() drops it, so laying out many bubbles does not
// look up the fonts each time.
MessageBubble::Style MessageListView::style() const
{
    if (!style_) {
        style_ = MessageBubble::Style{
            .body = qv2Text(this, {.size = 14.5, .weight = weight::medium}).font(font()),
            .meta = qv2Text(this, {.size = 11, .weight = weight::medium}).font(font()),
            .failure = qv2Text(this, {.size = 12, .weight = weight::semibold}).font(font()),
            .dark = Qv2Palette::of(this).isDark(),
            .rtl = layoutDirection() == Qt::RightToLeft,
            .locale = locale(),
            .texts = &AppLocalizations::of(locale()),
        };
    }
    return *style_;
}

// Each cached item pairs the bubble with a copy of the message it was made from; a different look
// replaces it. The reference points into the cache, so it must not be kept across anything that
// adds to or clears bubbles_.
const MessageBubble& MessageListView::bubble(qsizetype messageIndex) const
{
    const ConversationMessage& m = messages_[messageIndex];
    auto it = bubbles_.find(m.id);
    if (it == bubbles_.end() || !sameLook(it->first, m))
        it = bubbles_.insert(m.id, {m, MessageBubble(m, viewport()->width(), style())});
    return it->second;
}

void MessageListView::setMessages(const QList<ConversationMessage>& messages, bool loadingOlder, QDate today)
{
    messages_ = messages;
    loadingOlder_ = loadingOlder;
    if (today != today_)
        days_.clear();
    today_ = today;
    entries_.clear();
    entries_.reserve(messages_.size() + messages_.size() / 8 + 1);
    // The same grouping as threadEntries, with each message's local day
    // worked out once: the zone conversion is the costly part.
    std::optional<QDate> previous;
    for (qsizetype i = 0; i < messages_.size(); ++i) {
        const ConversationMessage& m = messages_[i];
        auto day = days_.find(m.createdAt.time_since_epoch().count());
        if (day == days_.end())
            day = days_.insert(m.createdAt.time_since_epoch().count(), toLocalDateTime(m.createdAt).date());
        // A pill goes in wherever the day differs from that of the message before. Two messages on
        // Monday and one on Tuesday give pill, 0, 1, pill, 2. The messages therefore need to come
        // in time order, or a day would get several pills.
        if (!previous || *previous != *day)
            entries_.append({*day, -1});
        previous = *day;
        entries_.append({std::nullopt, i});
    }
    // Bubbles of messages no longer listed go.
    if (bubbles_.size() > messages_.size() * 2)
        bubbles_.clear();
    relayout();
}

double MessageListView::entryHeight(int index) const
{
    const Entry& e = entries_[index];
    if (e.day)
        return 2 * kDaySpace + kDayPill;
    return bubble(e.message).height();
}

// Needed after each change to the entries, the bubbles or the viewport's size. It asks every entry
// for its height, which builds missing bubbles, and leaves tops_ in ascending order, as the search
// in indexAt() requires.
void MessageListView::relayout()
{
    const double ring = loadingOlder_ ? 2 * kRingSpace + kOlderRing : 0;
    tops_.resize(entries_.size());
    double y = kMessageListListPad + ring;
    for (int i = 0; i < entries_.size(); ++i) {
        tops_[i] = y;
        y += entryHeight(i);
    }
    total_ = y + kMessageListListPad;
    const int viewH = viewport()->height();
    const int max = std::max(0, int(std::ceil(total_)) - viewH);
    adjusting_ = true;
    verticalScrollBar()->setPageStep(viewH);
    verticalScrollBar()->setRange(0, max);
    // Keeps the place when the content changes above: at 100 from the bottom with a maximum of
    // 1000 the value is 900, and with 500 more added on top it becomes 1400, showing the same
    // messages. The clamp covers content that has become shorter.
    fromBottom_ = std::clamp(fromBottom_, 0, max);
    verticalScrollBar()->setValue(max - fromBottom_);
    adjusting_ = false;
    placeRing();
    viewport()->update();
}

// Counted from the bottom: 0 is the newest end of the thread and maxScrollOffset() the oldest.
int MessageListView::scrollOffset() const
{
    return fromBottom_;
}

int MessageListView::maxScrollOffset() const
{
    return verticalScrollBar()->maximum();
}

// Goes through the scroll bar, which limits the value to its range. A real change comes back by
// valueChanged, where fromBottom_ is updated and onScroll_ is called.
void MessageListView::setScrollOffset(int offset)
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum() - offset);
}

// The y in the viewport at which the content begins. A short thread rests on the bottom edge:
// content of 300 in a view of 500 starts at 200. Otherwise the value is zero or negative.
double MessageListView::contentTop() const
{
    const double viewH = viewport()->height();
    if (total_ < viewH)
        return viewH - total_;
    return -verticalScrollBar()->value();
}

// Finds the last entry starting at or above the given height. With tops 8, 52 and 90, a y of 60
// gives 1. Positions above the first entry give 0 and those below the last give the last, so a hit
// still has to be checked against a rectangle. An empty list also gives 0, so callers test for
// that first.
int MessageListView::indexAt(double contentY) const
{
    const auto it = std::upper_bound(tops_.begin(), tops_.end(), contentY);
    return std::max(0, int(it - tops_.begin()) - 1);
}

QRectF MessageListView::entryRect(int index) const
{
    return QRectF(0, contentTop() + tops_[index], viewport()->width(), entryHeight(index));
}

QRectF MessageListView::bubbleRect(int index) const
{
    const Entry& e = entries_[index];
    const QRectF entry = entryRect(index);
    if (e.day) {
        const QFontMetricsF f(qv2Text(this, {.size = 12, .weight = weight::semibold}).font(font()));
        // Leaves 12 on either side of the label.
        const double w = f.horizontalAdvance(dayLabel(index)) + 24;
        return QRectF(entry.center().x() - w / 2, entry.top() + kDaySpace, w, kDayPill);
    }
    return bubble(e.message).bubbleRect().translated(0, entry.top());
}

QString MessageListView::dayLabel(int index) const
{
    const Entry& e = entries_[index];
    if (!e.day)
        return {};
    return dayDividerLabel(locale(), AppLocalizations::of(locale()), *e.day, today_);
}

// Gives 0 for a day pill, which belongs to no message.
qint64 MessageListView::messageIdAt(int index) const
{
    const Entry& e = entries_[index];
    return e.day ? 0 : messages_[e.message].id;
}

const MessageBubble* MessageListView::bubbleAt(int index) const
{
    const Entry& e = entries_[index];
    return e.day ? nullptr : &bubble(e.message);
}

QRectF MessageListView::failureRect(qint64 messageId) const
{
    for (int i = 0; i < entries_.size(); ++i)
        if (!entries_[i].day && messages_[entries_[i].message].id == messageId)
            return bubble(entries_[i].message).failureRect().translated(0, entryRect(i).top());
    return {};
}

void MessageListView::placeRing()
{
    ring_->setColor(WaChatColors::of(this).accent());
    ring_->setVisible(loadingOlder_);
    // Uses the same paddings as the space relayout() reserves above the first entry, so the ring
    // stays within that space and scrolls with the content.
    if (loadingOlder_)
        ring_->move((viewport()->width() - kOlderRing) / 2, int(contentTop() + kMessageListListPad + kRingSpace));
}

void MessageListView::paintEvent(QPaintEvent*)
{
    if (entries_.isEmpty())
        return;
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const MessageBubble::Style look = style();
    const AppLocalizations& l = AppLocalizations::of(locale());
    const Qv2Palette palette(look.dark);
    const WaChatColors chat(look.dark);
    const double top = contentTop();
    const double viewH = viewport()->height();
    const QFont dayFont = qv2Text(this, {.size = 12, .weight = weight::semibold}).font(font());
    // -top is the upper edge of the view in content coordinates, so painting starts at the first
    // entry in view and stops at the first one below it.
    for (int i = indexAt(-top); i < entries_.size(); ++i) {
        const double y = top + tops_[i];
        if (y > viewH)
            break;
        const Entry& e = entries_[i];
        if (e.day) {
            const QRectF pill = bubbleRect(i);
            QPainterPath path;
            path.addRoundedRect(pill, 9, 9);
            paintShadowed(p, path, chat.inBubble(), chat.bubbleShadow());
            p.setFont(dayFont);
            p.setPen(palette.muted());
            p.drawText(pill, Qt::AlignCenter, dayLabel(i));
            continue;
        }
        bubble(e.message).paint(p, QPointF(0, y), look, l);
    }
}

void MessageListView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // Line breaks depend on the width alone. A change of height keeps the bubbles and only needs
    // the range and position set again.
    if (e->oldSize().width() != e->size().width())
        bubbles_.clear();
    relayout();
}

void MessageListView::scrollContentsBy(int, int)
{
    placeRing();
    viewport()->update();
}

void MessageListView::mouseMoveEvent(QMouseEvent* e)
{
    bool overResend = false;
    if (!entries_.isEmpty()) {
        const int i = indexAt(e->position().y() - contentTop());
        // A pill gives no bubble here. entryRect() looks up the same cached bubble again, so b
        // stays valid.
        if (const MessageBubble* b = bubbleAt(i); b && b->offersResend())
            overResend = b->failureRect().translated(0, entryRect(i).top()).contains(e->position());
    }
    viewport()->setCursor(overResend ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractScrollArea::mouseMoveEvent(e);
}

void MessageListView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && !entries_.isEmpty()) {
        const int i = indexAt(e->position().y() - contentTop());
        const MessageBubble* b = bubbleAt(i);
        if (b && b->offersResend() && b->failureRect().translated(0, entryRect(i).top()).contains(e->position()) &&
            onResend_) {
            // Nothing may use b after this call: the handler may change the messages, and that can
            // clear the cache b points into.
            onResend_(b->messageId());
            return;
        }
    }
    QAbstractScrollArea::mouseReleaseEvent(e);
}

void MessageListView::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange ||
        e->type() == QEvent::LayoutDirectionChange || e->type() == QEvent::FontChange) {
        // The style goes before relayout(), which builds new bubbles from it at once; otherwise
        // they would take the old fonts, direction and texts.
        style_.reset();
        bubbles_.clear();
        relayout();
    }
}

} // namespace orv
