/*
 * Shows the payments page in a real window and checks what it displays as summary loads start,
 * succeed and fail. Tests enter a tab with enterShellTab(), answer the scripted request and then
 * look at which of the placeholder, receipt or error state is present. The date picker is replaced
 * by a stub that records its limits and answers at once. Labels are compared in English and
 * Arabic, and the final test checks how many dashes and dots fit a given width.
 */
#include "features/payments/presentation/state/payment_summary_cubit.h"
#include "features/payments/presentation/widgets/payment_summary_receipt.h"
#include "features/payments/presentation/pages/payments_windows_page.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/platform/url_launcher.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/shared_controls.h"
#include "core/widgets/windows/shell_tab.h"

#include "scripted_summaries.h"
#include "support/scoped_time_zone.h"
#include "support/virtual_time.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

using namespace orv;

namespace {

// 01:30 on 11 March in Baghdad, still the 10th in UTC.
const QDateTime kPaymentsPageStart(QDate(2026, 3, 10), QTime(22, 30), Qt::UTC);
// The left-to-right mark, which is invisible but part of the label text. Comparisons fail if it is
// left out of an expected value.
const QString kLrm = QStringLiteral("\u200E");

struct PickerCall {
    QDate first, last, initial;
};

// `window` is declared after the sources, launcher and clock, so it is destroyed before them, and
// the page never outlives what it points to.
class PaymentsPageTest : public ::testing::Test {
public:
    test::ScopedTimeZone zone{"Asia/Baghdad"};
    test::VirtualTime time{kPaymentsPageStart};
    std::shared_ptr<test::ScriptedSummaries> summaries = std::make_shared<test::ScriptedSummaries>();
    RecordingUrlLauncher launcher;
    QList<PickerCall> pickerCalls;
    // Empty means the picker was cancelled. It is read when the date chip is clicked, so a test
    // sets it beforehand.
    std::optional<QDate> pickerAnswer;
    std::unique_ptr<QWidget> window;
    // Owned by `window`. Each open() replaces it, so a pointer kept from an earlier page must not
    // be used.
    PaymentsWindowsPage* page = nullptr;

    void open(QLocale::Language language = QLocale::English, bool dark = false)
    {
        // Assigning a new window deletes the one before, together with its page. That lets one
        // test open the page in several languages in turn.
        window = std::make_unique<QWidget>();
        const bool arabic = language == QLocale::Arabic;
        window->setLocale(arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
        // The direction is set apart from the locale, because setting a locale on a widget does
        // not turn its layout round.
        window->setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        window->resize(1200, 800);
        auto* col = new QVBoxLayout(window.get());
        col->setContentsMargins(0, 0, 0, 0);
        PaymentsPageDeps deps;
        // A factory, so each page gets a new cubit in its initial state, while all of them send
        // their requests to the same `summaries`.
        deps.cubit = [this] { return std::make_shared<PaymentSummaryCubit>(summaries, time); };
        deps.help = HelpSupportDeps{QStringLiteral("+9647700000000"), QString(), &launcher, &time};
        deps.pickDate = [this](QWidget*, QDate first, QDate last, QDate initial, DayPicked done) {
            pickerCalls << PickerCall{first, last, initial};
            // Calls back before the click handler returns, so the tests need no waiting after
            // clicking the chip.
            done(pickerAnswer);
        };
        // The deleter does nothing because the fixture owns `time`. A normal shared pointer would
        // try to delete a member.
        deps.clock = std::shared_ptr<const Clock>(&time, [](const Clock*) {});
        page = new PaymentsWindowsPage(dark, std::move(deps), window.get());
        col->addWidget(page);
        window->show();
        QCoreApplication::processEvents();
    }

    void loadedWith(const PaymentSummary& summary)
    {
        enterShellTab(ShellTab::payments);
        summaries->answerLast(summary);
        // Lets the page finish swapping the placeholder for the receipt before the pointer is
        // checked.
        QCoreApplication::processEvents();
        ASSERT_NE(page->receipt(), nullptr);
    }
};

TEST_F(PaymentsPageTest, ThePlaceholderShowsUntilTheFirstEntryLoadsTheReceiptOfToday)
{
    open();
    EXPECT_NE(page->skeleton(), nullptr);
    EXPECT_EQ(page->receipt(), nullptr);
    enterShellTab(ShellTab::queue);
    EXPECT_TRUE(summaries->calls.isEmpty());

    enterShellTab(ShellTab::payments);
    ASSERT_EQ(summaries->calls.size(), 1);
    // It is 01:30 on the 11th in Baghdad but still the 10th in UTC, so this shows that the local
    // day is asked for.
    EXPECT_EQ(summaries->calls.at(0).day, QStringLiteral("2026-03-11"));
    EXPECT_NE(page->skeleton(), nullptr);
    summaries->answerLast(test::summaryOf(25000));
    QCoreApplication::processEvents();
    ASSERT_NE(page->receipt(), nullptr);
    EXPECT_EQ(page->skeleton(), nullptr);
    EXPECT_EQ(page->dateChip()->text(), QStringLiteral("Today"));
    EXPECT_EQ(page->receipt()->dayLabel()->text(), QStringLiteral("Today"));

    // At most 420 wide, centred.
    EXPECT_EQ(page->receipt()->width(), PaymentsWindowsPage::kBodyMaxWidth);
    const int left = page->receipt()->mapTo(page, QPoint(0, 0)).x();
    // The page fills the 1200 wide window, so the ideal left edge is (1200 - 420) / 2 = 390, and
    // 382 to 398 is accepted.
    EXPECT_LE(std::abs(left - (page->width() - PaymentsWindowsPage::kBodyMaxWidth) / 2), 8);

    // Choosing the tab again keeps the receipt while the button spins.
    QPointer<PaymentSummaryReceipt> shown = page->receipt();
    enterShellTab(ShellTab::payments);
    EXPECT_TRUE(page->refreshButton()->isLoading());
    EXPECT_EQ(page->receipt(), shown.data());
    summaries->answerLast(test::summaryOf(30000));
    EXPECT_FALSE(page->refreshButton()->isLoading());

    // The refresh button loads in full, with the placeholder.
    QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
    // The first entry, the second entry and this click. The click differs from the second entry in
    // that the receipt gives way to the placeholder.
    EXPECT_EQ(summaries->calls.size(), 3);
    EXPECT_NE(page->skeleton(), nullptr);
}

TEST_F(PaymentsPageTest, AFailedLoadShowsTheErrorStateAndItsRetryLoadsAgain)
{
    open();
    enterShellTab(ShellTab::payments);
    summaries->answerLast(fail(Failure::invalidResponse()));
    QCoreApplication::processEvents();
    ASSERT_NE(page->errorState(), nullptr);
    EXPECT_EQ(page->receipt(), nullptr);
    EXPECT_EQ(page->errorState()->titleLabel()->text(), QStringLiteral("Couldn't load payment summary"));
    const auto& l10n = AppLocalizations::of(QLocale(QLocale::English));
    EXPECT_EQ(page->errorState()->messageLabel()->text(), FailureResolver::toMessage(Failure::invalidResponse(), l10n));

    QTest::mouseClick(page->errorState()->retryButton(), Qt::LeftButton);
    ASSERT_EQ(summaries->calls.size(), 2);
    // The request has already gone out by now; the event loop is needed for the error state to be
    // replaced on the page.
    QCoreApplication::processEvents();
    EXPECT_EQ(page->errorState(), nullptr);
    EXPECT_NE(page->skeleton(), nullptr);
    summaries->answerLast(test::summaryOf(1000));
    EXPECT_NE(page->receipt(), nullptr);
}

TEST_F(PaymentsPageTest, EachFailedQuietRefreshShowsOneSnackbarAndKeepsTheReceipt)
{
    open();
    loadedWith(test::summaryOf(25000));
    QPointer<PaymentSummaryReceipt> receipt = page->receipt();

    enterShellTab(ShellTab::payments);
    summaries->answerLast(fail(Failure::network()));
    // Guarded, because the second failure below deletes this card and the test has to notice that.
    QPointer<AppSnackbarCard> first = AppSnackbar::current();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->variant(), AppSnackbarVariant::error);
    EXPECT_EQ(first->message(),
              FailureResolver::toMessage(Failure::network(), AppLocalizations::of(QLocale(QLocale::English))));
    EXPECT_EQ(page->receipt(), receipt.data());

    // A refresh that succeeds shows nothing new.
    enterShellTab(ShellTab::payments);
    summaries->answerLast(test::summaryOf(25000));
    // The same card is still up, so a successful refresh neither adds a snackbar nor takes the old
    // one away.
    EXPECT_EQ(AppSnackbar::current(), first.data());

    enterShellTab(ShellTab::payments);
    summaries->answerLast(fail(Failure::network()));
    // The first card is gone as soon as the second failure shows its own, so failures replace each
    // other and do not pile up.
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(AppSnackbar::current(), nullptr);
    EXPECT_NE(page->receipt(), nullptr);
}

TEST_F(PaymentsPageTest, TheReceiptReadsInTheUiLanguage)
{
    // Chosen so that one refund is above 0 and the other is exactly 0, which the colour checks
    // below need.
    const PaymentSummary summary{.cashCollected = 125000, .cardCollected = 50000, .cashRefunded = 5000,
                                 .cardRefunded = 0, .net = 170000, .entryCount = 14, .freeVisits = 2};
    auto u = [](const char* text) -> QString { return QString::fromUtf8(text); };
    // Wraps the digits in a mark on both sides, so they keep their order inside right-to-left
    // text. The minus sign and the currency stay outside: -5,000 is "-", mark, digits, mark, then
    // the currency.
    auto ar = [&](const char* digits) -> QString { return kLrm + u(digits) + kLrm; };
    const QString dinar = u(" د.ع");
    struct Case {
        QLocale::Language language;
        QStringList labels;
        QStringList values;
        QString heading, net, netValue, today, pastDay;
    };
    const Case cases[] = {
        {QLocale::English,
         {u("Cash Collected"), u("Card Collected"), u("Cash Refunded"), u("Card Refunded"), u("Visits"),
          u("Free Visits")},
         {u("125,000 IQD"), u("50,000 IQD"), u("-5,000 IQD"), u("0 IQD"), u("14"), u("2")},
         u("PAYMENT SUMMARY"), u("NET"), u("170,000 IQD"), u("Today"), u("Mar 2, 2026")},
        {QLocale::Arabic,
         {u("تحصيل نقدي"), u("تحصيل بالبطاقة"), u("استرداد نقدي"), u("استرداد بالبطاقة"), u("الزيارات"),
          u("زيارات مجانية")},
         {ar("١٢٥,٠٠٠") + dinar, ar("٥٠,٠٠٠") + dinar, u("-") + ar("٥,٠٠٠") + dinar, ar("٠") + dinar, ar("١٤"),
          ar("٢")},
         u("ملخص المدفوعات"), u("الصافي"), ar("١٧٠,٠٠٠") + dinar, u("اليوم"), ar("٢ مارس ٢٠٢٦")},
    };
    for (const Case& c : cases) {
        // Forgets the requests of the page before, so the answer can only go to the one opened
        // next.
        summaries->calls.clear();
        open(c.language);
        loadedWith(summary);
        const PaymentSummaryReceipt* r = page->receipt();
        for (int i = 0; i < PaymentSummaryReceipt::kLineCount; ++i) {
            EXPECT_EQ(r->lineLabel(i)->text(), c.labels.at(i)) << i;
            EXPECT_EQ(r->lineValue(i)->text(), c.values.at(i)) << i;
            // Plain text keeps a label from reading its content as markup.
            EXPECT_EQ(r->lineValue(i)->textFormat(), Qt::PlainText) << i;
        }
        EXPECT_EQ(r->headingLabel()->text(), c.heading);
        EXPECT_EQ(r->netLabel()->text(), c.net);
        EXPECT_EQ(r->netValue()->text(), c.netValue);
        EXPECT_EQ(r->dayLabel()->text(), c.today);
        EXPECT_EQ(page->dateChip()->text(), c.today);
        // Only a refund above 0 is red.
        const Qv2Palette pal(false);
        EXPECT_EQ(r->lineValue(2)->palette().color(QPalette::WindowText), pal.pillRed().fg);
        EXPECT_EQ(r->lineValue(3)->palette().color(QPalette::WindowText), pal.heading());
        EXPECT_EQ(r->netValue()->palette().color(QPalette::WindowText), pal.greenChip().fg);

        // Goes to the cubit directly, as the picker has its own test. The new day must reach both
        // the receipt and the chip.
        page->cubit().changeDate(QDate(2026, 3, 2));
        summaries->answerLast(summary);
        QCoreApplication::processEvents();
        EXPECT_EQ(page->receipt()->dayLabel()->text(), c.pastDay);
        EXPECT_EQ(page->dateChip()->text(), c.pastDay);
    }
}

TEST_F(PaymentsPageTest, ThePickerOffersTheFirstOf2020ToTodayAndLoadsOnlyAPickedDay)
{
    open();
    loadedWith(test::summaryOf(25000));
    QTest::mouseClick(page->dateChip(), Qt::LeftButton);
    ASSERT_EQ(pickerCalls.size(), 1);
    // Today in Baghdad, a day ahead of UTC.
    EXPECT_EQ(pickerCalls.at(0).first, QDate(2020, 1, 1));
    EXPECT_EQ(pickerCalls.at(0).last, QDate(2026, 3, 11));
    EXPECT_EQ(pickerCalls.at(0).initial, QDate(2026, 3, 11));
    // The picker was opened but its answer was empty, so the only request is still the one from
    // the first entry.
    EXPECT_EQ(summaries->calls.size(), 1);

    pickerAnswer = QDate(2026, 3, 2);
    QTest::mouseClick(page->dateChip(), Qt::LeftButton);
    ASSERT_EQ(summaries->calls.size(), 2);
    EXPECT_EQ(summaries->calls.last().day, QStringLiteral("2026-03-02"));
    EXPECT_NE(page->skeleton(), nullptr);
    EXPECT_EQ(page->dateChip()->text(), QStringLiteral("Mar 2, 2026"));
    pickerAnswer.reset();
    QTest::mouseClick(page->dateChip(), Qt::LeftButton);
    // The picker opens at the day now shown, no longer at today. Its answer is empty again, so
    // this click changes nothing.
    EXPECT_EQ(pickerCalls.last().initial, QDate(2026, 3, 2));
}

TEST_F(PaymentsPageTest, DashesAndDotsFollowTheWidth)
{
    struct Case {
        double width;
        int dashes, dots;
    };
    // The figures fit one dash for every full 9 of width and one dot for every full 6.5. At 372
    // that is 41.3 and 57.2, rounded down to 41 and 57; at 6 neither fits.
    for (const Case c : {Case{0, 0, 0}, Case{6, 0, 0}, Case{7, 0, 1}, Case{9, 1, 1}, Case{13, 1, 2},
                         Case{372, 41, 57}}) {
        EXPECT_EQ(ReceiptDashedDivider::countFor(c.width), c.dashes) << c.width;
        EXPECT_EQ(ReceiptDotLeader::countFor(c.width), c.dots) << c.width;
    }
    // The rules span the card inside its padding.
    for (const auto& [width, dashes] : {std::pair(420, 41), std::pair(300, 28)}) {
        PaymentSummaryReceipt receipt(test::summaryOf(1), false, time.now(), time.now());
        receipt.resize(width, receipt.sizeHint().height());
        receipt.show();
        // Applies the layout at once, so the rules have their final width before they are counted.
        receipt.layout()->activate();
        const auto rules = receipt.findChildren<ReceiptDashedDivider*>();
        ASSERT_EQ(rules.size(), 2);
        for (const auto* rule : rules)
            EXPECT_EQ(rule->count(), dashes) << width;
        // Leaders share a line with a label and a value, so their width depends on the text. The
        // test only asks that some dots remain, even on the narrow card.
        for (const auto* leader : receipt.findChildren<ReceiptDotLeader*>())
            EXPECT_GT(leader->count(), 0) << width;
    }
}

} // namespace
