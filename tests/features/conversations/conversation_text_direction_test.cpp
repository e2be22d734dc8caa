// English and Arabic texts of a thread and its inbox as the screen lays them
// out: each reads in its own direction at the screen's start side.
#include "features/conversations/presentation/widgets/inbox_view.h"
#include "features/conversations/presentation/widgets/message_list.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"

#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace Qt::StringLiterals;

const QLocale kConvTextArabic(QLocale::Arabic);
const QLocale kConvTextEnglish(QLocale::English);

MessageBubble::Style bubbleStyle(bool rtl)
{
    const QLocale& locale = rtl ? kConvTextArabic : kConvTextEnglish;
    QFont body;
    body.setPixelSize(14);
    return {.body = body, .meta = body, .failure = body, .rtl = rtl, .locale = locale,
            .texts = &AppLocalizations::of(locale)};
}

ConversationMessage inboundMessage(const QString& body)
{
    ConversationMessage m;
    m.id = 1;
    m.direction = MessageDirection::Inbound;
    m.status = MessageStatus::Delivered;
    m.body = body;
    m.createdAt = WireInstant(std::chrono::seconds(1'797'400'000));
    return m;
}

// Where the body's first and last characters are drawn, and the edges of its
// first line within the bubble.
struct BodyPlace {
    double first;
    double last;
    double lineLeft;
    double lineRight;
};

BodyPlace bodyPlace(const MessageBubble& bubble)
{
    const QTextLayout* layout = bubble.textLayout();
    const QTextLine line = layout->lineAt(0);
    const qsizetype end = layout->text().size();
    return {line.cursorToX(0), line.cursorToX(int(end)), line.naturalTextRect().left(), line.naturalTextRect().right()};
}

TEST(ConversationTextDirectionTest, AMessageReadsInItsOwnDirectionAtTheThreadsStartSide)
{
    const struct {
        const char* name;
        bool rtlThread;
        QString body;
        bool readsLeftToRight;
    } cases[] = {
        // The "?" stays at the end of an English question in an Arabic thread.
        {"english in arabic", true, u"Can I come tomorrow at 5?"_s, true},
        {"arabic in arabic", true, u"هل يمكنني الحضور غدًا؟"_s, false},
        {"arabic in english", false, u"هل يمكنني الحضور غدًا؟"_s, false},
        {"english in english", false, u"Can I come tomorrow at 5?"_s, true},
        // No letter: the thread's own direction.
        {"digits in arabic", true, u"12:30 ?"_s, false},
    };
    for (const auto& c : cases) {
        const MessageBubble bubble(inboundMessage(c.body), 600, bubbleStyle(c.rtlThread));
        ASSERT_NE(bubble.textLayout(), nullptr) << c.name;
        const BodyPlace at = bodyPlace(bubble);
        EXPECT_EQ(at.first < at.last, c.readsLeftToRight) << c.name;
        // A one-line body fills its bubble's text width: its start side is
        // where the thread reads from.
        const double width = bubble.bubbleRect().width() - 2 * (bubble.textOrigin().x() - bubble.bubbleRect().left());
        if (c.rtlThread)
            EXPECT_NEAR(at.lineRight, width, 1.5) << c.name;
        else
            EXPECT_NEAR(at.lineLeft, 0, 1.5) << c.name;
    }
}

// The vertical extent of the ink in a few columns at one end of a row: a
// letter is tall, an ellipsis only a few dots high.
int inkHeightAtEnd(const QImage& image, const QRect& row, bool leftEnd)
{
    int from = -1;
    int to = -1;
    for (int x = row.left(); x <= row.right(); ++x)
        for (int y = row.top(); y <= row.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 200) {
                from = from < 0 ? x : from;
                to = x;
            }
    if (from < 0)
        return -1;
    const int x0 = leftEnd ? from : to - 5;
    const int x1 = leftEnd ? from + 5 : to;
    int top = row.bottom();
    int bottom = row.top();
    for (int x = x0; x <= x1; ++x)
        for (int y = row.top(); y <= row.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 200) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom - top + 1;
}

TEST(ConversationTextDirectionTest, AnElidedEnglishPreviewEndsInItsEllipsisOnAnArabicInbox)
{
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        ConversationListTile tile;
        tile.setLocale(direction == Qt::RightToLeft ? kConvTextArabic : kConvTextEnglish);
        tile.setLayoutDirection(direction);
        tile.setPalette(QPalette(Qt::black, Qt::white));
        tile.resize(360, ConversationListTile::kHeight);
        Conversation conversation;
        conversation.id = 4;
        conversation.patientName = u"Sara Ahmed"_s;
        conversation.patientPhone = u"+9647701234567"_s;
        conversation.lastMessage = inboundMessage(
            u"Hello doctor, I wanted to ask whether the appointment can move to the afternoon"_s);
        tile.setConversation(conversation, false, u"10:05"_s);
        QImage image(tile.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        tile.render(&image, {}, {}, QWidget::DrawWindowBackground);
        // The preview's line, between the avatar and the time column.
        const QRect row(70, ConversationListTile::kHeight / 2 + 1, 360 - 2 * 70, 20);
        const int atLeft = inkHeightAtEnd(image, row, true);
        const int atRight = inkHeightAtEnd(image, row, false);
        ASSERT_GT(atLeft, 0);
        // The text reads left to right in both: its first letter at the left,
        // the ellipsis at the right.
        EXPECT_GT(atLeft, 2 * atRight) << (direction == Qt::RightToLeft ? "arabic" : "english") << " " << atLeft
                                       << " " << atRight;
    }
}

} // namespace
} // namespace orv
