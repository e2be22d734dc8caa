/*
 * Exercises the queue card widget by building it from hand-made queue entries and checking what it
 * shows and which actions it reports. A fixture supplies a virtual clock, a parent window and a
 * list that the card's callback appends to, so hover delays and wait labels depend on no real
 * time. The tests send synthetic enter, leave and click events, advance the clock, then compare
 * labels, pills, tones or recorded actions. Animation is off during a test unless the test turns
 * it on. The last test instead lays out whole pages in both themes and both languages and passes
 * them to shared layout and accessibility checks.
 */
#include "features/queue/presentation/widgets/queue_card_v2.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "core/theme/motion.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "support/virtual_time.h"

#include "support/accessibility_sweep.h"
#include "support/layout_check.h"

#include <QApplication>
#include <QDir>
#include <QVBoxLayout>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono;

// Builds the smallest entry a card can show; fields not set here, such as the arrival time, the
// vitals flag and the payment-read flags, keep their defaults until a test changes them.
QueueEntry entryIn(QueueEntryState state, std::optional<qint64> patient, std::optional<Payment> payment)
{
    QueueEntry e;
    e.id = 3;
    e.state = state;
    e.patientId = patient;
    // The markup in the name is deliberate: a label that guessed its text format could render it
    // as italics, and the plain-text check on the name label guards against that.
    e.fullName = QStringLiteral("Mona <i>Adel</i>");
    e.phone = QStringLiteral("+9647701234567");
    e.payment = payment;
    e.createdAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
    return e;
}

// Member order matters here. Members are destroyed in reverse, so the window, along with any card
// still parented to it, goes before the clock whose address those cards were given.
class QueueCardTest : public ::testing::Test {
protected:
    // The motion switch is static, so it outlives the fixture. It is turned off so the quiet row
    // need not animate, and turned back on in TearDown so later tests in the same process start
    // with motion enabled.
    void SetUp() override { Motion::setEnabled(false); }
    void TearDown() override { Motion::setEnabled(true); }
    // The context is taken by value so the fixture can point it at the virtual clock without
    // touching the caller's copy. A caller may set its own "now"; an invalid one is replaced by
    // the clock's current time.
    QueueCardV2* card(const QueueEntry& e, bool busy = false, QueueCardContext context = {})
    {
        context.timers = &time;
        if (!context.now.isValid())
            context.now = time.now();
        // The card is a child of the fixture window, which makes it inherit the window's locale.
        // Tests delete it themselves when done, and the window cleans up if one returns early, as
        // a failed ASSERT does.
        auto* c = new QueueCardV2(e, 4, false, [this](QueueCardActionV2 a) { actions << a; }, busy, false, context,
                                  &window);
        c->resize(760, 120);
        c->show();
        return c;
    }
    // Sends the enter event straight to the card, so no real cursor is involved, then moves the
    // clock by the full delay so the hover has taken effect when this returns.
    void hover(QueueCardV2* c)
    {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(c, &enter);
        time.advance(QueueCardV2::kHoverDelay);
    }
    // Clicks the centre of the widget, computed from its current size, so it must already have
    // been laid out.
    static void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2)); }

    test::VirtualTime time;
    QWidget window;
    QList<QueueCardActionV2> actions;
};

// Each row of the table is one state and payment pairing with the primary label, whether a second
// button exists, the quiet actions in order and the pills in order.
TEST_F(QueueCardTest, ButtonsQuietActionsAndPillsFollowStateAndPayment)
{
    struct Case {
        const char* name;
        QueueEntryState state;
        std::optional<qint64> patient;
        std::optional<Payment> payment;
        const char* primary;
        bool viewVisit;
        QStringList quiet;
        QStringList pills;
    };
    // The first number is the amount collected and the second the amount refunded: 25000 and 25000
    // gives both the "Paid" and the "Refunded: 25,000" pill, while a refund of 0 adds no second
    // pill.
    const Payment paidNoRefund{25000, 0, PaymentMethod::cash};
    const Payment fullyRefunded{25000, 25000, PaymentMethod::card};
    // The rows are chosen for their differences. Without a patient only "Remove" is left; a
    // payment of zero counts as unpaid and offers no refund; a payment already refunded in full
    // offers none either; and a visit in progress cannot be removed.
    const QList<Case> cases{
        {"pending, no patient", QueueEntryState::pending, std::nullopt, std::nullopt, "Arrive", false,
         {QStringLiteral("Remove")}, {QStringLiteral("Unpaid")}},
        {"present and paid", QueueEntryState::present, 9, paidNoRefund, "Pay for visit", false,
         {QStringLiteral("Edit"), QStringLiteral("Upload document"), QStringLiteral("Refund"), QStringLiteral("Remove")},
         {QStringLiteral("Paid")}},
        {"waiting, zero collected", QueueEntryState::waiting, 9, Payment{0, 0, std::nullopt}, "Start visit", true,
         {QStringLiteral("Edit"), QStringLiteral("Upload document"), QStringLiteral("Remove")}, {QStringLiteral("Unpaid")}},
        {"in progress, fully refunded", QueueEntryState::inProgress, 9, fullyRefunded, "End visit", true,
         {QStringLiteral("Edit"), QStringLiteral("Upload document")},
         {QStringLiteral("Paid"), QStringLiteral("Refunded: 25,000")}},
    };
    for (const Case& c : cases) {
        auto* view = card(entryIn(c.state, c.patient, c.payment));
        EXPECT_EQ(view->primaryButton()->label(), QString::fromLatin1(c.primary)) << c.name;
        EXPECT_EQ(bool(view->secondaryButton()), c.viewVisit) << c.name;
        EXPECT_EQ(view->pillTexts(), c.pills) << c.name;
        // Before the hover the card has no quiet buttons at all, rather than hidden ones.
        EXPECT_TRUE(view->quietButtons().isEmpty()) << c.name;
        hover(view);
        // The expected labels are checked against the list of actions computed for the same entry
        // and locale, and the card's own buttons are then tied to that list by their number.
        EXPECT_EQ(queueQuietActions(view->entry(), AppLocalizations::of(view->locale())).size(), c.quiet.size());
        QStringList labels;
        for (const QueueQuietActionV2& q : queueQuietActions(view->entry(), AppLocalizations::of(view->locale())))
            labels << q.label;
        EXPECT_EQ(labels, c.quiet) << c.name;
        EXPECT_EQ(view->quietButtons().size(), c.quiet.size()) << c.name;
        // The name is plain text.
        EXPECT_EQ(view->nameLabel()->textFormat(), Qt::PlainText);
        delete view;
    }
}

// A language switch reaches a card already built: its buttons, pills, digits
// and wait follow, in both directions.
TEST_F(QueueCardTest, ALanguageSwitchReachesABuiltCard)
{
    // Runs both ways because a card that handled only one direction would pass a single switch.
    for (const bool toArabic : {true, false}) {
        SCOPED_TRACE(toArabic ? "to Arabic" : "to English");
        const QLocale from(toArabic ? QLocale::English : QLocale::Arabic);
        const QLocale to(toArabic ? QLocale::Arabic : QLocale::English);
        window.setLocale(from);
        QueueEntry e = entryIn(QueueEntryState::waiting, 9, Payment{25000, 5000, PaymentMethod::cash});
        e.arrivedAt = time.now().addSecs(-22 * 60);
        auto* switched = card(e);
        // Setting the locale on the parent passes it down to the existing card, which has no
        // locale of its own; the card is not rebuilt by the test.
        window.setLocale(to);
        QWidget fresh;
        fresh.setLocale(to);
        // A second card built directly in the target language serves as the expected result, so no
        // translated strings are repeated here. The clock does not move in between, so both cards
        // count the same 22 minutes.
        auto* built = new QueueCardV2(e, 4, false, {}, false, false, QueueCardContext{time.now(), {}, false, false, &time},
                                      &fresh);
        EXPECT_EQ(switched->primaryButton()->label(), built->primaryButton()->label());
        EXPECT_EQ(switched->pillTexts(), built->pillTexts());
        EXPECT_EQ(switched->timeText(), built->timeText());
        EXPECT_EQ(switched->phoneLabel()->text(), built->phoneLabel()->text());
        delete switched;
    }
}

// The label and the tone are checked as plain functions first, over the edges of each range, and
// then once through a real card.
TEST_F(QueueCardTest, WaitLabelsAndTonesInBothLanguages)
{
    struct Case {
        milliseconds waited;
        bool inProgress;
        const char* en;
        const char* ar;
        QueueWaitTone tone;
    };
    // The wait and the arrival time are passed separately, so this fixed date has no effect on the
    // minute and hour labels. It matters from 24 hours on, where the label names the arrival day.
    const QDateTime arrived(QDate(2026, 12, 14), QTime(9, 0), Qt::LocalTime);
    // Minutes are rounded down, so 19min 59s reads "19 minutes" and stays neutral; amber starts at
    // exactly 20 minutes and red at exactly 30. A negative wait, as when the arrival lies ahead of
    // the clock, reads "Just added". The Arabic rows cover the separate forms for one, two, a few
    // and many.
    const QList<Case> cases{
        {-5min, false, "Just added", "أُضيف للتو", QueueWaitTone::neutral},
        {59s, false, "Just added", "أُضيف للتو", QueueWaitTone::neutral},
        {1min, false, "Waited 1 minute", "انتظر دقيقة", QueueWaitTone::neutral},
        {2min, false, "Waited 2 minutes", "انتظر دقيقتين", QueueWaitTone::neutral},
        {5min, true, "Elapsed 5 minutes", "مضت ٥ دقائق", QueueWaitTone::neutral},
        {11min, false, "Waited 11 minutes", "انتظر ١١ دقيقة", QueueWaitTone::neutral},
        {19min + 59s, false, "Waited 19 minutes", "انتظر ١٩ دقيقة", QueueWaitTone::neutral},
        {20min, false, "Waited 20 minutes", "انتظر ٢٠ دقيقة", QueueWaitTone::amber},
        {30min, false, "Waited 30 minutes", "انتظر ٣٠ دقيقة", QueueWaitTone::red},
        {60min, false, "Waited 1 hour", "انتظر ساعة", QueueWaitTone::red},
        {61min, false, "Waited 1 hour 1 minute", "انتظر ساعة ودقيقة", QueueWaitTone::red},
        {23h + 59min, true, "Elapsed 23 hours 59 minutes", "مضت ٢٣ ساعة و٥٩ دقيقة", QueueWaitTone::red},
    };
    const QLocale en(QLocale::English), ar(QLocale::Arabic);
    for (const Case& c : cases) {
        EXPECT_EQ(formatQueueWaitLabel(en, AppLocalizations::of(en), c.waited, arrived, c.inProgress),
                  QString::fromUtf8(c.en));
        // The Arabic text comes isolated by direction marks.
        EXPECT_EQ(formatQueueWaitLabel(ar, AppLocalizations::of(ar), c.waited, arrived, c.inProgress)
                      .remove(QChar(0x200E)),
                  QString::fromUtf8(c.ar));
        EXPECT_EQ(queueWaitTone(c.waited), c.tone) << c.en;
    }
    // From 24 hours on, the day it was added.
    EXPECT_EQ(formatQueueWaitLabel(en, AppLocalizations::of(en), 24h, arrived, false), QStringLiteral("Added Dec 14"));
    // Only the opening words are compared here, so the way the Arabic date itself is written is
    // left open.
    EXPECT_TRUE(formatQueueWaitLabel(ar, AppLocalizations::of(ar), 30h, arrived, false)
                    .remove(QChar(0x200E))
                    .startsWith(QStringLiteral("أُضيف بتاريخ ")));

    // On the card: "Not arrived yet" without an arrival, else the label at this build's "now".
    auto* pending = card(entryIn(QueueEntryState::pending, std::nullopt, std::nullopt));
    EXPECT_EQ(pending->timeText(), QStringLiteral("Not arrived yet"));
    QueueEntry waiting = entryIn(QueueEntryState::waiting, 9, std::nullopt);
    // 25 minutes falls between the 20 and 30 minute limits, hence amber. The helper takes "now"
    // from the same clock, so the difference is exact.
    waiting.arrivedAt = time.now().addSecs(-25 * 60);
    auto* view = card(waiting);
    EXPECT_EQ(view->timeText(), QStringLiteral("Waited 25 minutes"));
    EXPECT_EQ(view->tone(), QueueWaitTone::amber);
    delete pending;
    delete view;
}

// Drives the events by hand instead of using the hover helper, because it needs to stop one
// millisecond short of the delay.
TEST_F(QueueCardTest, QuietActionsShowAfterTheHoverDelayAndGoAtOnce)
{
    auto* view = card(entryIn(QueueEntryState::waiting, 9, std::nullopt));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(view, &enter);
    time.advance(QueueCardV2::kHoverDelay - 1ms);
    EXPECT_FALSE(view->hovered());
    // Leaving and entering again starts the wait anew.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view, &leave);
    QApplication::sendEvent(view, &enter);
    // If leaving had not cancelled the first wait, the two advances together would exceed the
    // delay and the card would already count as hovered here.
    time.advance(QueueCardV2::kHoverDelay - 1ms);
    EXPECT_FALSE(view->hovered());
    time.advance(1ms);
    EXPECT_TRUE(view->hovered());
    EXPECT_FALSE(view->quietButtons().isEmpty());
    QApplication::sendEvent(view, &leave);
    EXPECT_FALSE(view->hovered());
    EXPECT_TRUE(view->quietButtons().isEmpty());
    EXPECT_FALSE(view->quietRow()->isVisible());
    // With motion the row opens from nothing, and on leave its actions go at
    // once while the row closes.
    Motion::setEnabled(true);
    QApplication::sendEvent(view, &enter);
    time.advance(QueueCardV2::kHoverDelay);
    EXPECT_FALSE(view->quietButtons().isEmpty());
    // The clock has only just reached the delay, so the row is still at the start of its opening
    // and lower than its full height, although its buttons already exist.
    EXPECT_LT(view->quietRow()->height(), view->quietRow()->sizeHint().height());
    QApplication::sendEvent(view, &leave);
    EXPECT_TRUE(view->quietButtons().isEmpty());
    Motion::setEnabled(false);
    delete view;
}

// Busy blocks the primary and quiet actions, while opening the visit and calling the phone number
// remain available.
TEST_F(QueueCardTest, ABusyCardRefusesItsPrimaryAndQuietActionsButNotTheOthers)
{
    auto* view = card(entryIn(QueueEntryState::waiting, 9, Payment{25000, 0, PaymentMethod::cash}), true);
    hover(view);
    EXPECT_TRUE(view->primaryButton()->isBusy());
    tap(view->primaryButton());
    // The quiet buttons still appear on a busy card, so each can be clicked to show that it
    // reports nothing.
    for (Qv2Hover* q : view->quietButtons())
        tap(q);
    EXPECT_TRUE(actions.isEmpty());
    tap(view->secondaryButton());
    tap(view->phoneIcon());
    // Comparing the whole list also proves that the earlier refused clicks were not merely
    // delayed.
    EXPECT_EQ(actions, (QList<QueueCardActionV2>{QueueCardActionV2::viewVisit, QueueCardActionV2::call}));
    delete view;

    // The list is shared by all cards of the fixture, so it must be emptied before the idle card
    // is checked.
    actions.clear();
    auto* idle = card(entryIn(QueueEntryState::present, 9, std::nullopt));
    tap(idle->primaryButton());
    hover(idle);
    // "Remove" comes last in the quiet actions of a present entry, which is why the last button is
    // expected to report it.
    tap(idle->quietButtons().last());
    EXPECT_EQ(actions, (QList<QueueCardActionV2>{QueueCardActionV2::pay, QueueCardActionV2::remove}));
    delete idle;
}

// The channel named the entry but its payment is not read yet: neither paid
// nor unpaid, and no payment dialog that could take a second payment.
TEST_F(QueueCardTest, APaymentNotYetReadShowsNeitherPaidNorUnpaidAndOffersNoPayment)
{
    QueueEntry unread = entryIn(QueueEntryState::present, 9, std::nullopt);
    // The payment is empty just as for an unpaid entry; this flag alone keeps the card from
    // treating it as unpaid.
    unread.paymentRead = false;
    auto* view = card(unread);
    EXPECT_EQ(view->pillTexts(), QStringList{QStringLiteral("Checking payment…")});
    EXPECT_TRUE(view->primaryButton()->isBusy());
    tap(view->primaryButton());
    EXPECT_TRUE(actions.isEmpty());
    delete view;

    // A failed read says so, and still takes no payment while it is retried.
    unread.paymentReadFailed = true;
    auto* failed = card(unread);
    EXPECT_EQ(failed->pillTexts(), QStringList{QStringLiteral("Payment not checked, retrying…")});
    EXPECT_TRUE(failed->primaryButton()->isBusy());
    tap(failed->primaryButton());
    EXPECT_TRUE(actions.isEmpty());
    delete failed;
    unread.paymentReadFailed = false;

    // The unread payment holds back the primary button only while that button takes payment. For a
    // waiting entry it starts the visit, so it stays usable.
    unread.state = QueueEntryState::waiting;
    auto* waiting = card(unread);
    EXPECT_FALSE(waiting->primaryButton()->isBusy());
    tap(waiting->primaryButton());
    EXPECT_EQ(actions, QList<QueueCardActionV2>{QueueCardActionV2::startVisit});
    delete waiting;
}

// With no attention scope, a waiting entry that needs vitals gets the vitals marker beside "View
// visit". With the scope, the marker goes and the second button becomes the check-in button,
// labelled with the text from the context.
TEST_F(QueueCardTest, TheClinicalScopeDecidesBetweenTheVitalsMarkerAndTheCheckInButton)
{
    QueueEntry e = entryIn(QueueEntryState::waiting, 9, std::nullopt);
    e.requiresVitals = true;
    auto* bare = card(e);
    ASSERT_TRUE(bare->vitalsButton());
    EXPECT_EQ(bare->secondaryButton()->label(), QStringLiteral("View visit"));
    delete bare;

    QueueCardContext scoped;
    scoped.hasAttentionScope = true;
    scoped.checkInLabel = QStringLiteral("Triage");
    auto* marked = card(e, false, scoped);
    EXPECT_FALSE(marked->vitalsButton());
    ASSERT_TRUE(marked->secondaryButton());
    EXPECT_EQ(marked->secondaryButton()->label(), QStringLiteral("Triage"));
    tap(marked->secondaryButton());
    // The label comes from the caller, so the action is checked too: the button must report a
    // check-in and not the visit it would otherwise open.
    EXPECT_EQ(actions, QList<QueueCardActionV2>{QueueCardActionV2::checkIn});
    delete marked;

    // Without a patient: neither, and no uploading chip.
    scoped.uploading = true;
    // The scope and the uploading flag are both set, so the missing patient is what suppresses the
    // check-in button and the chip.
    auto* noPatient = card(entryIn(QueueEntryState::present, std::nullopt, std::nullopt), false, scoped);
    EXPECT_FALSE(noPatient->vitalsButton());
    EXPECT_FALSE(noPatient->secondaryButton());
    EXPECT_FALSE(noPatient->uploadingChip());
    delete noPatient;
}

// The cards, group pieces and empty state laid out whole in the four looks.
TEST_F(QueueCardTest, TheCardsLayOutInEveryLook)
{
    for (bool dark : {false, true}) {
        for (bool arabic : {false, true}) {
            // The theme is applied to the whole application, so it must be set before the page is
            // built and put back after the loops.
            AppTheme::apply(AppTheme::of(dark, QLocale(arabic ? QLocale::Arabic : QLocale::English)), qApp);
            QWidget page;
            page.setLocale(QLocale(arabic ? QLocale::Arabic : QLocale::English));
            // Setting a locale does not change a widget's layout direction, so right-to-left has
            // to be set as well.
            page.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
            page.resize(820, 900);
            auto* column = new QVBoxLayout(&page);
            QueueCardContext context;
            context.timers = &time;
            context.now = time.now();
            QueueEntry active = entryIn(QueueEntryState::inProgress, 9, Payment{25000, 5000, PaymentMethod::cash});
            active.arrivedAt = time.now().addSecs(-75 * 60);
            QueueEntry waiting = entryIn(QueueEntryState::waiting, 9, std::nullopt);
            // The waits are spread on purpose: 75 minutes gives a red tone, 22 minutes an amber
            // one, and the pending entry has no arrival at all, so the page holds several label
            // forms at once.
            waiting.arrivedAt = time.now().addSecs(-22 * 60);
            waiting.requiresVitals = true;
            QueueEntry pending = entryIn(QueueEntryState::pending, std::nullopt, std::nullopt);
            QueueEntry done = entryIn(QueueEntryState::done, 9, Payment{25000, 0, PaymentMethod::card});
            done.arrivedAt = time.now().addSecs(-3 * 3600);
            column->addWidget(makeQueueGroupHeaderV2(arabic ? QStringLiteral("عند الطبيب") : QStringLiteral("With Doctor"), 1,
                                                     dark, QueueGroupAccentV2::mint, 6, &page));
            column->addWidget(new QueueCardV2(active, 1, dark, {}, false, false, context, &page));
            column->addWidget(makeQueueGroupHeaderV2(arabic ? QStringLiteral("في الانتظار") : QStringLiteral("Waiting"), 2,
                                                     dark, QueueGroupAccentV2::amber, 10, &page));
            // Kept in a variable so it can be hovered once the page is shown; the page is then
            // checked with one card's quiet row open.
            auto* hovered = new QueueCardV2(waiting, 2, dark, {}, false, false, context, &page);
            column->addWidget(hovered);
            column->addWidget(new QueueCardV2(pending, 3, dark, {}, true, false, context, &page));
            column->addWidget(new QueueCardV2(done, 4, dark, {}, false, true, context, &page));
            column->addWidget(new QueueSkeletonCardV2(dark, &page));
            column->addStretch(1);
            page.show();
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(hovered, &enter);
            time.advance(QueueCardV2::kHoverDelay);
            // Opening the row posts layout requests, and handling those can post more in the
            // parents, so several rounds are run before the geometry is checked.
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
            // Gives each look its own name in the checks, for example "queue_cards_ar_dark".
            const QString look = QStringLiteral("%1_%2").arg(arabic ? QStringLiteral("ar") : QStringLiteral("en"),
                                                            dark ? QStringLiteral("dark") : QStringLiteral("light"));
            test::expectSoundLayout(page, QStringLiteral("queue_cards_") + look);
            test::expectEveryControlFound(page, QStringLiteral("queue_cards_") + look);
            // The empty state is a window of its own with no parent, so it inherits nothing from
            // the page and is given the locale and direction explicitly.
            QueueEmptyStateV2 empty(dark);
            empty.setLocale(page.locale());
            empty.setLayoutDirection(page.layoutDirection());
            empty.resize(820, 600);
            empty.show();
            QApplication::processEvents();
            test::expectSoundLayout(empty, QStringLiteral("queue_empty_") + look);
            test::expectEveryControlFound(empty, QStringLiteral("queue_empty_") + look);
        }
    }
    // Puts the light English theme back, since the last pass leaves the application dark and
    // Arabic for whatever test runs next.
    AppTheme::apply(AppTheme::lightTheme(QLocale(QLocale::English)), qApp);
}

} // namespace
} // namespace orv
