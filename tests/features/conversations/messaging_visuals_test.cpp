/*
 * Checks what the conversation screens show: avatar fills and initials, the wallpaper, list
 * previews and placeholders, the reply hint, day dividers, delivery ticks and their contrast. Many
 * cases sit in tables of input and expected text or colour, with one loop running the same calls
 * over each row. The text functions get their locale and strings as arguments, and where a result
 * depends on the present, that moment or day is passed in too, so the expectations hold on
 * whatever date the tests run. Widgets are built, given a locale or palette where it matters, and
 * asked for the values they show. Grouping messages by day depends on the process time zone, so
 * those checks set one first.
 */
#include "features/conversations/presentation/widgets/wa_chat_background.h"
#include "features/conversations/presentation/widgets/conversation_list_skeleton.h"
#include "features/conversations/presentation/widgets/messaging_parts.h"
#include "features/conversations/presentation/widgets/thread_parts.h"
#include "features/conversations/presentation/widgets/wa_chat_colors.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "support/local_day_edges.h"
#include "support/scoped_time_zone.h"

#include <QLinearGradient>

#include <gtest/gtest.h>

#include <cmath>

using namespace orv;

// The index must stay stable, since a changed hash would give known contacts another colour. An
// empty phone is valid input and lands on index 0.
TEST(MessagingVisualsTest, APhoneAlwaysGetsTheFillOfItsHash)
{
    const struct {
        const char* phone;
        int index;
    } cases[] = {
        {"", 0}, {"0", 0}, {"1", 1}, {"123", 2},
        // Long enough for the hash to pass 31 bits many times over.
        {"+9647701112233", 5}, {"+9647802223344", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WaChatColors::avatarIndexForPhone(QString::fromLatin1(c.phone)), c.index) << c.phone;
    // "123" has index 2 in the table above, and the two themes hold different shades at that same
    // index.
    EXPECT_EQ(WaChatColors(false).avatarFillForPhone(QStringLiteral("123")), QColor::fromRgba(0xFF7C5AC4));
    EXPECT_EQ(WaChatColors(true).avatarFillForPhone(QStringLiteral("123")), QColor::fromRgba(0xFF6F51B0));
}

// The layout comes as one flat list, row after row, so the cell in row r and column c sits at r *
// columns + c.
TEST(MessagingVisualsTest, TheWallpaperGridOverhangsAndShiftsOddRows)
{
    // 92 x 92: two rows of two, the second shifted half a cell.
    const auto small = doodleLayout(QSizeF(92, 92));
    ASSERT_EQ(small.size(), 4);
    // Cells are 92 apart and the first centre is half a cell in, at 46. The second row adds
    // another 46 to x: 46 becomes 92 and 138 becomes 184. The last cell of each row lies outside
    // the 92 wide area, which leaves no gap at the left-out edge of a shifted row.
    const QPointF centres[] = {{46, 46}, {138, 46}, {92, 138}, {184, 138}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(small[i].centre, centres[i]) << i;

    // 400 x 200: columns 0..5, rows 0..3; a row shares one tilt, a column one glyph.
    const auto cells = doodleLayout(QSizeF(400, 200));
    // Five columns of 92 cover 400 and three rows cover 200; one more of each overhangs, which
    // gives 6 by 4.
    ASSERT_EQ(cells.size(), 6 * 4);
    const double rowTilt[] = {-0.18, 0.06, -0.12, 0.12};
    // The values follow 3 * column mod 5: column 2 gives 6 mod 5 = 1 and column 5 gives 15 mod 5 =
    // 0, where the sequence starts again.
    const int columnGlyph[] = {0, 3, 1, 4, 2, 0};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 6; ++c) {
            const DoodleCell& cell = cells[r * 6 + c];
            EXPECT_NEAR(cell.tilt, rowTilt[r], 1e-9) << r << "," << c;
            EXPECT_EQ(cell.glyph, columnGlyph[c]) << r << "," << c;
        }
    }
}

// The draw count tells a reused doodle layer from a new one. Painting happens inside grab(), so
// each change is followed by a grab before the count is read.
TEST(MessagingVisualsTest, TheWallpaperIsDrawnAgainOnlyForANewColourOrSize)
{
    const WaChatColors light(false);
    WaChatBackground background(light.threadBg(), light.threadDoodle(), new QWidget);
    background.resize(300, 200);
    const QImage first = background.grab().toImage();
    // A second paint with nothing changed must not raise the count.
    background.grab();
    EXPECT_EQ(background.doodleDraws(), 1);
    // Doodles over the background colour: strokes around the first glyph's centre.
    int stroked = 0;
    // The square runs 26 pixels to each side of the first centre at (46, 46). Of its 2704 pixels
    // more than 30 must differ from the background, enough to show strokes without fixing the
    // glyph's exact shape.
    for (int y = 20; y < 72; ++y)
        for (int x = 20; x < 72; ++x)
            stroked += first.pixelColor(x, y).rgb() != light.threadBg().rgb();
    EXPECT_GT(stroked, 30);

    // Setting the colours already in use must keep the drawn doodles, so equal values don't count
    // as a change.
    background.setColors(light.threadBg(), light.threadDoodle());
    background.grab();
    EXPECT_EQ(background.doodleDraws(), 1);
    // The width alone changes here, from 300 to 320, and that is enough for a new drawing.
    background.resize(320, 200);
    background.grab();
    EXPECT_EQ(background.doodleDraws(), 2);
    const WaChatColors dark(true);
    background.setColors(dark.threadBg(), dark.threadDoodle());
    background.grab();
    EXPECT_EQ(background.doodleDraws(), 3);
}

namespace {
const QLocale kEnglish(QLocale::English);
const QLocale kArabic(QLocale::Arabic);

// Removes the left-to-right marks (U+200E), which are invisible but would make a comparison with
// typed text fail. The argument is taken by value, so the caller's string keeps its marks.
QString plain(QString text)
{
    return text.remove(QChar(0x200E));
}

// Sets just the fields the preview cases vary. A body of std::nullopt means the message has none,
// which is a different input from a blank one.
ConversationMessage lastMessage(MessageDirection direction, std::optional<QString> body,
                                MessageType type = MessageType::Freeform)
{
    ConversationMessage m;
    m.direction = direction;
    m.body = std::move(body);
    m.type = type;
    return m;
}
} // namespace

TEST(MessagingVisualsTest, ThePreviewNamesTheSenderAndStandsInForAnEmptyBodyByItsKind)
{
    const struct {
        std::optional<ConversationMessage> last;
        const char* en;
        const char* ar;
    } cases[] = {
        {std::nullopt, "No messages yet", "لا توجد رسائل بعد"},
        {lastMessage(MessageDirection::Outbound, std::nullopt, MessageType::Template), "You: Ready-made message ⭐",
         "أنت: رسالة جاهزة ⭐"},
        {lastMessage(MessageDirection::Inbound, std::nullopt, MessageType::Template), "Ready-made message ⭐",
         "رسالة جاهزة ⭐"},
        // A photo or a voice note has no body and is no template.
        {lastMessage(MessageDirection::Inbound, std::nullopt), "Message without text", "رسالة بلا نص"},
        {lastMessage(MessageDirection::Inbound, QStringLiteral("   ")), "Message without text", "رسالة بلا نص"},
        {lastMessage(MessageDirection::Outbound, std::nullopt), "You: Message without text", "أنت: رسالة بلا نص"},
        {lastMessage(MessageDirection::Inbound, QStringLiteral("  see you  ")), "see you", "see you"},
        {lastMessage(MessageDirection::Outbound, QStringLiteral("ok")), "You: ok", "أنت: ok"},
    };
    for (const auto& c : cases) {
        Conversation conversation;
        conversation.lastMessage = c.last;
        EXPECT_EQ(conversationPreviewText(conversation, AppLocalizations::of(kEnglish)), QString::fromUtf8(c.en));
        EXPECT_EQ(conversationPreviewText(conversation, AppLocalizations::of(kArabic)), QString::fromUtf8(c.ar));
    }
}

// A character here is what the reader sees as one, not one code unit. The health worker emoji is
// several code points joined together, and cutting after the first would show another picture.
// Leading spaces are skipped and a small letter is raised, so "  élodie" gives "É".
TEST(MessagingVisualsTest, TheAvatarShowsTheFirstCharacterAsSeenOnThePhonesFill)
{
    const struct {
        std::optional<QString> name;
        const char* initial;
    } cases[] = {
        {QStringLiteral("  élodie"), "É"},
        {QString::fromUtf8("👩‍⚕️ Sara"), "👩‍⚕️"},
        {QString::fromUtf8("زينب"), "ز"},
        {QStringLiteral("   "), ""},
        {std::nullopt, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(avatarInitial(c.name), QString::fromUtf8(c.initial)) << c.initial;

    const QString phone = QStringLiteral("+9647701112233");
    ConversationAvatar zainab(QStringLiteral("Zainab"), phone, 46);
    ConversationAvatar omar(QStringLiteral("Omar"), phone, 46);
    // The fill follows the phone and not the name, so renaming a contact keeps the colour.
    EXPECT_EQ(zainab.fill(), omar.fill());
    EXPECT_EQ(zainab.fill(), WaChatColors::of(&zainab).avatarFillForPhone(phone));
    ConversationAvatar nameless(std::nullopt, phone, 46);
    // Without a name the phone no longer decides the fill, although the number is the same.
    EXPECT_NE(nameless.fill(), zainab.fill());
}

TEST(MessagingVisualsTest, TheReplyHintRoundsTheHoursLeftUpWithinOneToTwentyFour)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
    // Works backwards from the wanted result: it gives the time of the last inbound message for
    // which exactly `left` remains of the reply window at `now`. A negative value stands for a
    // window that has already closed.
    const auto inboundFor = [&now](std::chrono::seconds left) {
        return wireInstantFrom(now) + left - Conversation::kReplyWindow;
    };
    using namespace std::chrono_literals;
    // Hours are rounded up, so 61 minutes read as 2h and 30 seconds still as 1h. The result is
    // capped, which turns 26 hours into 24h. Past the end there is no hint, and the two states
    // without free replies have none even with five hours left.
    const struct {
        std::chrono::seconds left;
        ChatState state;
        const char* en; // none: no hint
    } cases[] = {
        {30s, ChatState::Freeform, "1h left to reply"},
        {59min, ChatState::Freeform, "1h left to reply"},
        {61min, ChatState::Freeform, "2h left to reply"},
        {23h + 1min, ChatState::Freeform, "24h left to reply"},
        {26h, ChatState::Freeform, "24h left to reply"},
        {-1s, ChatState::Freeform, nullptr},
        {5h, ChatState::TemplateOnly, nullptr},
        {5h, ChatState::OneWay, nullptr},
    };
    for (const auto& c : cases) {
        Conversation conversation;
        conversation.chatState = c.state;
        conversation.lastInboundAt = inboundFor(c.left);
        const auto hint = windowLeftHint(kEnglish, AppLocalizations::of(kEnglish), conversation, now);
        // The hint is an optional. Comparing it with a string also fails when it is empty, so a
        // missing hint shows up as a failed row and not as a crash.
        if (c.en)
            EXPECT_EQ(hint, QString::fromUtf8(c.en)) << c.left.count();
        else
            EXPECT_FALSE(hint) << c.left.count();
    }
    Conversation open;
    open.chatState = ChatState::Freeform;
    open.lastInboundAt = inboundFor(61min);
    // The Arabic hint writes its number in Arabic-Indic digits. Marks around it are stripped
    // before the comparison.
    EXPECT_EQ(plain(windowLeftHint(kArabic, AppLocalizations::of(kArabic), open, now).value()),
              QString::fromUtf8("متبقٍ ٢ ساعة للرد"));
    // With no inbound message there is no window to count down, even in the free-form state.
    open.lastInboundAt.reset();
    EXPECT_FALSE(windowLeftHint(kEnglish, AppLocalizations::of(kEnglish), open, now));
}

TEST(MessagingVisualsTest, TheChatStateBadgeNamesAndColoursEachState)
{
    const WaChatColors chat(false);
    const Qv2Palette palette(false);
    const struct {
        ChatState state;
        const char* en;
        const char* ar;
        QColor background;
        QColor dot;
    } cases[] = {
        {ChatState::Freeform, "Active", "نشط", chat.accentBg(), chat.accent()},
        {ChatState::TemplateOnly, "Window closed", "النافذة مغلقة", palette.pillAmber().bg, QColor::fromRgba(0xFFD99016)},
        {ChatState::OneWay, "One-way", "اتجاه واحد", palette.pillNeutral().bg, palette.mutedLight()},
    };
    for (const auto& c : cases) {
        ChatStateBadge badge(c.state);
        // The expected colours come from the light palettes, so the badge gets a white window
        // colour of its own and doesn't depend on the desktop's theme.
        badge.setPalette(QPalette(Qt::black, Qt::white));
        badge.setLocale(kEnglish);
        EXPECT_EQ(badge.label(), QString::fromUtf8(c.en));
        EXPECT_EQ(badge.look().background, c.background) << c.en;
        EXPECT_EQ(badge.look().dot, c.dot) << c.en;
        // The same badge must follow a later change of locale, not just the one it was first shown
        // with.
        badge.setLocale(kArabic);
        EXPECT_EQ(badge.label(), QString::fromUtf8(c.ar));
    }
}

TEST(MessagingVisualsTest, TheListPlaceholderHasRowShapesUnderASweepingBand)
{
    ConversationListSkeleton skeleton(7);
    skeleton.resize(348, 7 * ConversationListSkeleton::kRowHeight);
    const auto shapes = skeleton.shapes();
    // Each row adds four shapes in a fixed order, so the first row is indexes 0 to 3.
    ASSERT_EQ(shapes.size(), 7 * 4);
    // Avatar square, name and preview bars, the end's bar; mirrored in Arabic.
    EXPECT_EQ(shapes[0].rect.size(), QSizeF(46, 46));
    EXPECT_EQ(shapes[0].radius, 14);
    EXPECT_EQ(shapes[1].rect.size(), QSizeF(150, 15));
    EXPECT_EQ(shapes[2].rect.size(), QSizeF(90, 12));
    EXPECT_EQ(shapes[3].rect.size(), QSizeF(64, 22));
    EXPECT_LT(shapes[0].rect.left(), shapes[3].rect.left());
    skeleton.setLayoutDirection(Qt::RightToLeft);
    EXPECT_GT(skeleton.shapes()[0].rect.left(), skeleton.shapes()[3].rect.left());
    // Right to left, the avatar keeps its 14 pixel margin but from the right edge: it spans 288 to
    // 334 of the 348. The rectangle is in floating point, where right() is left plus width with no
    // pixel taken off.
    EXPECT_EQ(skeleton.shapes()[0].rect.right(), 348 - 14);

    // The band's centre crosses from before the left edge to past the right one.
    const auto centre = [&skeleton](double phase) {
        skeleton.setPhase(phase);
        const auto* g = static_cast<const QLinearGradient*>(skeleton.brush().gradient());
        return (g->start().x() + g->finalStop().x()) / 2;
    };
    EXPECT_LT(centre(0.0), 0);
    // Halfway through the sweep the band is centred on the list: 348 / 2 = 174.
    EXPECT_NEAR(centre(0.5), 174, 1e-6);
    EXPECT_GT(centre(1.0), 348);
}

TEST(MessagingVisualsTest, DayDividersFollowLocalCalendarDaysAlsoAcrossADaylightSavingChange)
{
    // Messages of one UTC day on both sides of midnight in Baghdad.
    {
        // Baghdad is three hours ahead of UTC, so 20:59Z is 23:59 on the 10th and 21:01Z is 00:01
        // on the 11th. The block ends this zone's scope before the next one is set.
        test::ScopedTimeZone zone("Asia/Baghdad");
        QList<ConversationMessage> messages(3);
        messages[0].createdAt = parseServiceInstant(QStringLiteral("2026-03-10T20:59:00Z")).value();
        messages[1].createdAt = parseServiceInstant(QStringLiteral("2026-03-10T21:01:00Z")).value();
        messages[2].createdAt = parseServiceInstant(QStringLiteral("2026-03-10T22:00:00Z")).value();
        const auto entries = threadEntries(messages);
        // Three messages plus two dividers. The third message, at 01:00 local time, shares the
        // second one's day and adds no divider.
        ASSERT_EQ(entries.size(), 5);
        EXPECT_EQ(entries[0].day, QDate(2026, 3, 10));
        // An entry that stands for a message carries its position in the list passed in, not its
        // position among the entries.
        EXPECT_EQ(entries[1].messageIndex, 0);
        EXPECT_EQ(entries[2].day, QDate(2026, 3, 11));
        EXPECT_EQ(entries[3].messageIndex, 1);
        EXPECT_EQ(entries[4].messageIndex, 2);
    }
    {
        test::ScopedTimeZone zone(test::kLocalDayZone);
        for (const auto& edge : test::localDayEdges()) {
            SCOPED_TRACE(edge.wire);
            QList<ConversationMessage> one(1);
            one[0].createdAt = parseServiceInstant(QString::fromLatin1(edge.wire)).value();
            const auto entries = threadEntries(one);
            // Even a single message gets a divider above it, and the day on it must be the local
            // one for each edge.
            ASSERT_EQ(entries.size(), 2);
            EXPECT_EQ(entries[0].day, edge.day);
        }
    }

    const AppLocalizations& en = AppLocalizations::of(kEnglish);
    // The clocks go forward on 29 March: that day is 23 hours long.
    const QDate today(2026, 3, 30);
    EXPECT_EQ(dayDividerLabel(kEnglish, en, today, today), QStringLiteral("Today"));
    EXPECT_EQ(dayDividerLabel(kEnglish, en, today.addDays(-2), today), QStringLiteral("March 28, 2026"));
    EXPECT_EQ(dayDividerLabel(kArabic, AppLocalizations::of(kArabic), today.addDays(-1), today),
              QStringLiteral("أمس"));
    const QString arabicDate = dayDividerLabel(kArabic, AppLocalizations::of(kArabic), today.addDays(-2), today);
    // The year must appear in Arabic-Indic digits; the other parts of the date are left open.
    EXPECT_TRUE(plain(arabicDate).contains(QStringLiteral("٢٠٢٦"))) << arabicDate.toStdString();

    // Counted in whole 24-hour days from midnight, the short day would still
    // be "today"; it is yesterday.
    test::ScopedTimeZone berlin("Europe/Berlin");
    const QDateTime todayStart(today, QTime(0, 0));
    const QDateTime yesterdayStart(today.addDays(-1), QTime(0, 0));
    // Proves that the trap is really there. From midnight back to midnight is -82800 seconds, and
    // dividing by 86400 truncates to 0. In a zone without the change it would be -1 and the next
    // line would show nothing special.
    ASSERT_EQ(todayStart.secsTo(yesterdayStart) / 86400, 0);
    EXPECT_EQ(dayDividerLabel(kEnglish, en, today.addDays(-1), today), QStringLiteral("Yesterday"));
}

// A failure text is shown only for a reason that is recognised. Missing, blank and unknown reasons
// give no text, and the match ignores letter case and surrounding spaces.
TEST(MessagingVisualsTest, DeliveryStatesAndFailuresAsTheThreadShowsThem)
{
    const AppLocalizations& en = AppLocalizations::of(kEnglish);
    EXPECT_FALSE(localizedDeliveryFailure(en, std::nullopt));
    EXPECT_FALSE(localizedDeliveryFailure(en, QStringLiteral("   ")));
    EXPECT_FALSE(localizedDeliveryFailure(en, QStringLiteral("131026: message undeliverable")));
    EXPECT_EQ(localizedDeliveryFailure(en, QStringLiteral("  User BLOCKED the business ")),
              QStringLiteral("Recipient has blocked this number"));

    EXPECT_EQ(disabledComposerMessage(en, ChatState::Freeform), QString());
    EXPECT_TRUE(disabledComposerMessage(en, ChatState::TemplateOnly).startsWith(QStringLiteral("The 24-hour")));
    EXPECT_TRUE(disabledComposerMessage(en, ChatState::OneWay).startsWith(QStringLiteral("You can't send")));

    const Qv2Palette light(false);
    // Delivered and Read share one icon, so colour alone tells them apart. The failed icon string
    // holds two names joined by a bar, and hasIcon must accept it as it stands.
    const struct {
        MessageStatus status;
        const char* icon;
        QColor color;
    } ticks[] = {
        {MessageStatus::Pending, "clock", light.chatMeta()},
        {MessageStatus::Sent, "check", light.chatMeta()},
        {MessageStatus::Delivered, "check-check", light.chatMeta()},
        {MessageStatus::Read, "check-check", light.chatReadTicks()},
        {MessageStatus::Failed, "triangle-alert|alert-triangle", light.chatFailedTicks()},
    };
    for (const auto& t : ticks) {
        MessageTicks widget(t.status);
        widget.setPalette(QPalette(Qt::black, Qt::white));
        EXPECT_EQ(MessageTicks::iconFor(t.status), QString::fromLatin1(t.icon));
        EXPECT_EQ(widget.color(), t.color) << t.icon;
        EXPECT_TRUE(hasIcon(MessageTicks::iconFor(t.status))) << t.icon;
    }
}

// A bubble's time and ticks read on both bubbles in both themes: a WCAG
// contrast of at least 4.5:1.
TEST(MessagingVisualsTest, TheTimeAndTicksOfABubbleRead)
{
    // Relative luminance as WCAG defines it: each channel is first turned from its sRGB value into
    // linear light, then weighted, with green counting most. White gives 1 and black 0.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    // The lighter colour goes on top, so the order of the arguments doesn't matter and the ratio
    // is at least 1. Black on white gives 1.05 / 0.05 = 21.
    const auto contrast = [&](const QColor& a, const QColor& b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    for (const bool dark : {false, true}) {
        const Qv2Palette palette(dark);
        for (const QColor& bubble : {palette.chatInBubble(), palette.chatOutBubble()}) {
            EXPECT_GE(contrast(palette.chatMeta(), bubble), 4.5) << dark << " time on " << bubble.name().toStdString();
            // colorFor takes the theme as an argument, so both themes can be checked without
            // building a widget.
            for (const auto status : {MessageStatus::Pending, MessageStatus::Sent, MessageStatus::Delivered,
                                      MessageStatus::Read, MessageStatus::Failed})
                EXPECT_GE(contrast(MessageTicks::colorFor(status, dark), bubble), 4.5)
                    << dark << " ticks " << int(status) << " on " << bubble.name().toStdString();
        }
    }
}
