/*
 * Drives the payment, refund, removal and check-in retry dialogs over a real bloc whose store
 * calls are recorded and answered by the test. A tap on Confirm goes from the dialog through the
 * bloc to a scripted call, which stays open until the test answers it, and the dialog then follows
 * the bloc's new state. Because busy flags and errors live in the bloc and not in the dialog, they
 * carry over from one dialog to the next. A test therefore answers or dismisses what it started
 * before it relies on a fresh dialog.
 */
#include "features/queue/presentation/widgets/arrive_retry_dialog.h"
#include "core/widgets/modal_kit/modal_actions.h"
#include "features/queue/presentation/widgets/queue_money_modals_v2.h"

#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/queue/presentation/state/queue_v2_bloc.h"
#include "features/queue/queue_bloc_doubles.h"
#include "features/reservations/domain/usecases/reservation_use_cases.h"

#include "core/theme/app_theme.h"
#include "core/theme/motion.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "support/virtual_time.h"

#include "support/accessibility_sweep.h"
#include "support/layout_check.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

// Builds a waiting entry whose patient id follows from its own, so entry 2 belongs to patient
// 7002. With nothing collected no payment is set at all, and the refunded amount and the method
// are ignored.
QueueEntry paidEntry(qint64 id, qint64 collected, qint64 refunded, std::optional<PaymentMethod> method)
{
    QueueEntry e;
    e.id = id;
    e.state = QueueEntryState::waiting;
    e.patientId = 7000 + id;
    e.fullName = QStringLiteral("Zainab Ali");
    e.callOrder = id;
    if (collected)
        e.payment = Payment{collected, refunded, method};
    return e;
}

// The dialogs over a real holder whose store and answers the test scripts.
class QueueMoneyModalsTest : public ::testing::Test {
protected:
    // Motion is switched off before any dialog is built, so no test has to wait for an animation.
    // The start event goes in before the first list, and the list is in place before a dialog asks
    // the bloc about an entry.
    void SetUp() override
    {
        Motion::setEnabled(false);
        bloc = test::makeScriptedBloc(queue, patients, bookings, std::make_shared<test::CapturingAnalytics>(), time);
        bloc->add(QueueV2Started{});
        queue->push(entries);
        window.resize(800, 700);
    }
    // The motion switch is shared by the whole process, so it is put back for the tests that run
    // after this one.
    void TearDown() override
    {
        bloc->close();
        Motion::setEnabled(true);
    }
    // Child widgets inherit locale and direction from the window. A test calls this before it
    // builds a dialog, so the dialog's first text and prefilled digits already come out in that
    // language.
    void setLanguage(bool arabic)
    {
        window.setLocale(QLocale(arabic ? QLocale::Arabic : QLocale::English));
        window.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    }
    // The window has no layout, so the dialog is stretched over it by hand. The window stays the
    // owner: a dialog that the test does not delete lives on beside later ones until the window
    // goes.
    template <typename Modal>
    Modal* show(Modal* modal)
    {
        modal->setGeometry(window.rect());
        window.show();
        modal->show();
        return modal;
    }
    static void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(10, 10)); }
    // Types each character as a key press carrying it, digits of any set included.
    static void type(QWidget* w, const QString& text)
    {
        for (const QChar c : text) {
            // The key code is 0 and the character travels as the event's text, because Arabic
            // digits have no key code of their own here. Unlike setText, this takes the path of
            // real typing, so the field's own filtering and length limit apply.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
    }

    // Calls that answer with an entry (pay, refund, link, arrive) are recorded in its entries, and
    // removals in its voids. The record grows through a test, so checks inside loops compare with
    // a size taken just before.
    std::shared_ptr<test::ScriptedQueue> queue = std::make_shared<test::ScriptedQueue>();
    std::shared_ptr<test::ScriptedPatients> patients = std::make_shared<test::ScriptedPatients>();
    std::shared_ptr<test::ScriptedBookings> bookings = std::make_shared<test::ScriptedBookings>();
    test::VirtualTime time;
    // Entry 1 has no payment. Entry 2 had 25000 collected by card and 5000 given back, which
    // leaves 20000.
    QList<QueueEntry> entries{paidEntry(1, 0, 0, std::nullopt), paidEntry(2, 25000, 5000, PaymentMethod::card)};
    std::unique_ptr<QueueV2Bloc> bloc;
    // Declared after the bloc and so destroyed before it. Dialogs still parented here hold a raw
    // pointer to the bloc, and this order removes them while that pointer is valid.
    QWidget window;
    // Both counters are raised by the callbacks that tests hand to their dialogs. Each test gets a
    // new fixture, so they start at 0.
    int closes = 0;
    int dones = 0;
};

TEST_F(QueueMoneyModalsTest, TheFeeTakesOnlyDigitsOfTheThreeSetsAndAnEmptyOrHugeOneIsRefused)
{
    struct Case {
        const char* typed;
        std::optional<qint64> sent; // none: refused with the message
    };
    for (bool arabic : {false, true}) {
        setLanguage(arabic);
        // In "12a b-3" the letters, the space and the minus are dropped, leaving 123. The two
        // escaped texts are 15000 in Arabic-Indic and in Extended Arabic-Indic digits, and both
        // are sent as the same number. A typed 0 is a valid fee, while an empty field is not. The
        // twenty nines do not fit a qint64, whose largest value has nineteen digits, so they are
        // refused and not cut short.
        for (const Case& c : {Case{"", std::nullopt}, Case{"12a b-3", 123}, Case{"\u0661\u0665\u0660\u0660\u0660", 15000},
                              Case{"\u06F1\u06F5\u06F0\u06F0\u06F0", 15000}, Case{"0", 0},
                              Case{"99999999999999999999", std::nullopt}}) {
            auto* modal = show(new PaymentModalV2(bloc.get(), entries[0], 0, false, {}, {}, &window));
            QLineEdit* fee = modal->form()->amountField();
            // A clinic without a default fee starts at 0, in the language's digits.
            EXPECT_EQ(fee->text(), arabic ? QStringLiteral("٠") : QStringLiteral("0"));
            // The prefilled 0 has to go first, or the typed digits would be added to it and the
            // empty case would not be empty.
            fee->clear();
            type(fee, QString::fromUtf8(c.typed));
            const auto before = queue->entries.size();
            tap(modal->form()->actions()->confirmButton());
            QLabel* error = modal->form()->amountBox()->errorLabel();
            if (c.sent) {
                EXPECT_FALSE(error) << c.typed;
                // Asserted and not just expected, since the next line reads the last recorded call
                // and would otherwise look at an earlier round's.
                ASSERT_EQ(queue->entries.size(), before + 1) << c.typed;
                EXPECT_EQ(queue->entries.lines().last(), QStringLiteral("pay 1 %1").arg(*c.sent));
                // Ends the request so that the bloc is idle again when the next round's dialog
                // opens.
                queue->entries.answerLast(entries[0]);
            } else {
                ASSERT_TRUE(error) << c.typed;
                EXPECT_EQ(error->text(), arabic ? QStringLiteral("يرجى إدخال رسم الزيارة")
                                                : QStringLiteral("Please enter the visit fee"));
                EXPECT_EQ(queue->entries.size(), before);
                // A digit typed clears the message.
                type(fee, QStringLiteral("5"));
                EXPECT_FALSE(modal->form()->amountBox()->errorLabel());
            }
            delete modal;
        }
    }
}

TEST_F(QueueMoneyModalsTest, RefundStartsAtTheRefundableRestWithThePaymentsMethodAndChecksItsBounds)
{
    auto* modal = show(new RefundModalV2(bloc.get(), entries[1], false, {}, {}, &window));
    QueueMoneyFormV2* form = modal->form();
    // 25000 collected less 5000 refunded gives 20000. The field holds plain digits, while the line
    // below it groups them.
    EXPECT_EQ(form->amountField()->text(), QStringLiteral("20000"));
    EXPECT_EQ(form->maxLine()->text(), QStringLiteral("Max refundable: 20,000"));
    EXPECT_EQ(form->methods()->method(), PaymentMethod::card);
    struct Case {
        const char* typed;
        const char* error; // null: sent
    };
    // Both edges are tried: 0 is refused, 20001 is one too many and 20000 is exactly allowed. The
    // accepted case comes last on the same dialog, so it also shows that the earlier error goes
    // away and the maximum line returns.
    for (const Case& c : {Case{"0", "Please enter the refund amount"}, Case{"20001", "Amount exceeds maximum refundable"},
                          Case{"20000", nullptr}}) {
        form->amountField()->setText(QString::fromLatin1(c.typed));
        tap(form->actions()->confirmButton());
        QLabel* error = form->amountBox()->errorLabel();
        if (c.error) {
            ASSERT_TRUE(error) << c.typed;
            EXPECT_EQ(error->text(), QString::fromLatin1(c.error));
            // The error takes the place of the maximum line. Visibility is asked relative to the
            // form, so the answer does not depend on whether the window itself is on screen.
            EXPECT_FALSE(form->maxLine()->isVisibleTo(form));
        } else {
            EXPECT_FALSE(error);
            EXPECT_TRUE(form->maxLine()->isVisibleTo(form));
            EXPECT_EQ(queue->entries.lines().last(), QStringLiteral("refund 2 20000"));
        }
    }
    // Without a payment: cash and nothing to refund.
    auto* none = show(new RefundModalV2(bloc.get(), entries[0], false, {}, {}, &window));
    EXPECT_EQ(none->form()->methods()->method(), PaymentMethod::cash);
    EXPECT_EQ(none->form()->amountField()->text(), QStringLiteral("0"));
}

TEST_F(QueueMoneyModalsTest, APaymentAfterOneTakenStartsAtTheBalanceAndAsksOnceBeforeTakingMore)
{
    struct Case {
        const char* name;
        QueueEntry entry;
        const char* prefilled;
        const char* paidLine; // null: no line
    };
    // With a fee of 25000 the prefilled amount is the fee less what the clinic still holds. For
    // the last case that is 25000 - (25000 - 5000) = 5000, and the paid line shows the net 20,000,
    // not the 25,000 once collected.
    const Case cases[] = {
        {"nothing collected", paidEntry(1, 0, 0, std::nullopt), "25000", nullptr},
        {"part collected", paidEntry(2, 10000, 0, PaymentMethod::cash), "15000", "Already paid: 10,000"},
        {"all collected", paidEntry(2, 25000, 0, PaymentMethod::cash), "0", "Already paid: 25,000"},
        {"collected, part refunded", paidEntry(2, 25000, 5000, PaymentMethod::cash), "5000", "Already paid: 20,000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* modal = show(new PaymentModalV2(bloc.get(), c.entry, 25000, false, {}, {}, &window));
        QueueMoneyFormV2* form = modal->form();
        EXPECT_EQ(form->amountField()->text(), QString::fromLatin1(c.prefilled));
        ASSERT_EQ(form->paidLine() != nullptr, c.paidLine != nullptr);
        if (c.paidLine) {
            EXPECT_EQ(form->paidLine()->text(), QString::fromLatin1(c.paidLine));
        }
        const QString pay = QStringLiteral("pay %1 ").arg(c.entry.id);

        // The balance goes at once.
        const auto before = queue->entries.size();
        // One tap is enough even when the balance is 0: the "all collected" case sends "pay 2 0"
        // without a question.
        tap(form->actions()->confirmButton());
        ASSERT_EQ(queue->entries.size(), before + 1);
        EXPECT_EQ(queue->entries.lines().last(), pay + QString::fromLatin1(c.prefilled));
        // The answer hands back the same entry, so the second dialog starts from the same amounts
        // as the first.
        queue->entries.answerLast(c.entry);
        delete modal;

        // The full fee again is asked about once when something was paid.
        modal = show(new PaymentModalV2(bloc.get(), c.entry, 25000, false, {}, {}, &window));
        form = modal->form();
        form->amountField()->setText(QStringLiteral("25000"));
        const auto asked = queue->entries.size();
        tap(form->actions()->confirmButton());
        // 25000 is above the balance in the three cases with a paid line (15000, 0 and 5000), so
        // the first tap shows the question and the second one sends. With nothing collected, 25000
        // is the balance itself and goes at once.
        if (c.paidLine) {
            EXPECT_EQ(queue->entries.size(), asked) << "nothing sent before the second confirm";
            ASSERT_TRUE(form->amountBox()->errorLabel());
            EXPECT_TRUE(form->amountBox()->errorLabel()->text().startsWith(u"This is more than the"));
            tap(form->actions()->confirmButton());
        }
        ASSERT_EQ(queue->entries.size(), asked + 1);
        EXPECT_EQ(queue->entries.lines().last(), pay + QStringLiteral("25000"));
        queue->entries.answerLast(c.entry);
        delete modal;
    }
}

TEST_F(QueueMoneyModalsTest, TheNoteStopsAtTwoHundredAndCountsInTheLanguagesDigits)
{
    setLanguage(true);
    auto* modal = show(new PaymentModalV2(bloc.get(), entries[0], 25000, false, {}, {}, &window));
    QLineEdit* note = modal->form()->noteField();
    // Fills the note exactly to its limit, so the one typed character is the 201st and must be
    // dropped.
    note->setText(QString(200, QLatin1Char('a')));
    type(note, QStringLiteral("b"));
    EXPECT_EQ(note->text().size(), 200);
    EXPECT_TRUE(modal->form()->counter()->text().contains(QStringLiteral("٢٠٠/٢٠٠")));
    EXPECT_EQ(modal->form()->amountField()->text(), QStringLiteral("٢٥٠٠٠"));
}

TEST_F(QueueMoneyModalsTest, BusyLocksTheDialogAndItFinishesOnceTheRequestEndsAlsoAcrossARebuild)
{
    auto* modal = show(new PaymentModalV2(bloc.get(), entries[0], 25000, false, [&] { ++closes; }, [&] { ++dones; },
                                          &window));
    // Nothing answers this payment yet, so the dialog stays busy through all the taps below.
    tap(modal->form()->actions()->confirmButton());
    ASSERT_TRUE(modal->busy());
    // Locked: a second Confirm, Cancel, the close button, the barrier and Escape do nothing.
    tap(modal->form()->actions()->confirmButton());
    tap(modal->form()->actions()->cancelButton());
    tap(modal->closeButton());
    // A point close to the dialog's corner lies on the barrier, outside the card.
    QTest::mouseClick(modal, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::keyClick(modal, Qt::Key_Escape);
    EXPECT_EQ(queue->entries.size(), 1);
    EXPECT_EQ(closes, 0);

    // Loaded and busy → error → the request ends → loaded and idle: done.
    queue->pushError(std::make_exception_ptr(Failure::network()));
    queue->entries.answerLast(entries[0]);
    EXPECT_EQ(dones, 0);
    queue->push(entries);
    EXPECT_EQ(dones, 1);

    // A refused payment keeps the dialog open with the message; closing it is then allowed.
    auto* again = show(new PaymentModalV2(bloc.get(), entries[0], 25000, false, [&] { ++closes; }, [&] { ++dones; },
                                          &window));
    tap(again->form()->actions()->confirmButton());
    queue->entries.answerLast(fail(Failure::network()));
    // Still 1: the refused payment does not count as done, and the first dialog, which is still
    // alive, does not report a second time.
    EXPECT_EQ(dones, 1);
    ASSERT_TRUE(again->form()->inlineError());
    EXPECT_FALSE(again->form()->inlineError()->label()->text().isEmpty());
    tap(again->closeButton());
    EXPECT_EQ(closes, 1);
}

TEST_F(QueueMoneyModalsTest, RemovalFinishesOnlyWhenTheEntryLeftTheList)
{
    auto* modal = show(new RemoveModalV2(bloc.get(), entries[1], false, [&] { ++closes; }, &window));
    tap(modal->actions()->confirmButton());
    EXPECT_EQ(queue->voids.lines().last(), QStringLiteral("remove 2"));
    EXPECT_TRUE(modal->actions()->busy());
    queue->voids.answerLast(fail(Failure::network()));
    EXPECT_EQ(closes, 0);
    ASSERT_TRUE(modal->inlineError());
    // Cancel clears the holder's error and closes.
    tap(modal->actions()->cancelButton());
    EXPECT_EQ(closes, 1);
    // The error is kept in the bloc, so if it stayed there the next removal dialog would open with
    // an old message.
    EXPECT_FALSE(std::get<QueueV2Loaded>(bloc->state()).removeError);
    delete modal;

    auto* next = show(new RemoveModalV2(bloc.get(), entries[1], false, [&] { ++closes; }, &window));
    tap(next->actions()->confirmButton());
    // An empty result is success. The count goes from 1 to 2 without a new list being pushed by
    // the test.
    queue->voids.answerLast({});
    EXPECT_EQ(closes, 2);
}

TEST_F(QueueMoneyModalsTest, TheCheckInRetryResolvesExactlyOnce)
{
    // A walk-in whose check-in failed leaves its retry on the page.
    const auto failedWalkIn = [&] {
        bloc->add(QueueV2NewPatientSubmitted{501, QStringLiteral("Omar Faisal"), QStringLiteral("+9647801112233"),
                                             QStringLiteral("male"), 9});
        QueueEntry booked = paidEntry(50, 0, 0, std::nullopt);
        booked.state = QueueEntryState::pending;
        booked.patientId.reset();
        bookings->creates.answerLast(booked);
        booked.patientId = 9;
        queue->entries.answerLast(booked);                  // linked
        queue->entries.answerLast(fail(Failure::network())); // check-in failed
        EXPECT_TRUE(std::get<QueueV2Loaded>(bloc->state()).arriveRetry);
        return booked;
    };
    QueueEntry booked = failedWalkIn();
    QStringList outcomes;
    // The three callbacks write into one list, so a second report or a wrong one shows up as an
    // extra or different word.
    auto* dialog = show(new ArriveRetryDialog(
        bloc.get(), 50, 9, false, [&](const QueueEntry& e) { outcomes << QStringLiteral("arrived %1").arg(e.id); },
        [&] { outcomes << QStringLiteral("later"); }, [&] { outcomes << QStringLiteral("gone"); }, &window));
    QApplication::processEvents();
    ASSERT_TRUE(dialog->inlineError());
    // Sends the check-in again for entry 50 and patient 9, and the old error disappears while that
    // request is open.
    tap(dialog->actions()->confirmButton());
    EXPECT_EQ(queue->entries.lines().last(), QStringLiteral("arrive 50 9"));
    EXPECT_FALSE(dialog->inlineError());
    // Busy: Later does nothing.
    tap(dialog->actions()->cancelButton());
    EXPECT_TRUE(outcomes.isEmpty());
    booked.state = QueueEntryState::present;
    queue->entries.answerLast(booked);
    QList<QueueEntry> now = entries;
    now << booked;
    // The same list is pushed twice after the answer, since a dialog that reacts to each state
    // would report the arrival again.
    queue->push(now);
    queue->push(now);
    EXPECT_EQ(outcomes, QStringList{QStringLiteral("arrived 50")});
    EXPECT_FALSE(std::get<QueueV2Loaded>(bloc->state()).arriveRetry);
    delete dialog;

    // Gone from the list, or Later: each once.
    queue->push(entries);
    failedWalkIn();
    outcomes.clear();
    auto* gone = show(new ArriveRetryDialog(bloc.get(), 50, 9, false, {}, [&] { outcomes << QStringLiteral("later"); },
                                            [&] { outcomes << QStringLiteral("gone"); }, &window));
    // This list holds entries 1 and 2 and no 50, which ends the dialog as gone. The second push
    // must add nothing.
    queue->push(entries);
    queue->push(entries);
    EXPECT_EQ(outcomes, QStringList{QStringLiteral("gone")});
    delete gone;
    outcomes.clear();
    failedWalkIn();
    auto* later = show(new ArriveRetryDialog(bloc.get(), 50, 9, false, {}, [&] { outcomes << QStringLiteral("later"); },
                                             [&] { outcomes << QStringLiteral("gone"); }, &window));
    // The dialog does not delete itself, so it can still be tapped after it has resolved. The
    // second tap and the barrier click must stay silent.
    tap(later->actions()->cancelButton());
    tap(later->actions()->cancelButton());
    QTest::mouseClick(later, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(outcomes, QStringList{QStringLiteral("later")});
}

// The dialogs idle, busy and with their error laid out whole in the four looks.
TEST_F(QueueMoneyModalsTest, TheDialogsLayOutInEveryLook)
{
    for (bool dark : {false, true}) {
        for (bool arabic : {false, true}) {
            // The theme is set before the dialogs are built and applies to the whole application,
            // so the light English one is put back after the loops.
            AppTheme::apply(AppTheme::of(dark, QLocale(arabic ? QLocale::Arabic : QLocale::English)), qApp);
            setLanguage(arabic);
            const QString look = QStringLiteral("%1_%2").arg(arabic ? QStringLiteral("ar") : QStringLiteral("en"),
                                                            dark ? QStringLiteral("dark") : QStringLiteral("light"));
            // Checks the whole window and then deletes the dialog, so the next one is measured
            // alone. The label joins state and look, such as "queue_pay_idle_en_light".
            const auto grab = [&](QWidget* modal, const QString& name) {
                QApplication::processEvents();
                test::expectSoundLayout(window, QStringLiteral("queue_%1_%2").arg(name, look));
                test::expectEveryControlFound(window, QStringLiteral("queue_%1_%2").arg(name, look));
                delete modal;
            };
            grab(show(new PaymentModalV2(bloc.get(), entries[0], 25000, dark, {}, {}, &window)), QStringLiteral("pay_idle"));
            auto* busy = show(new RefundModalV2(bloc.get(), entries[1], dark, {}, {}, &window));
            // The refund is confirmed with its prefilled 20000 and the dialog is checked and
            // deleted while the request is open. The failure then lands in the bloc, and a new
            // dialog picks it up from there. Dismissing it afterwards keeps the error out of the
            // next look.
            tap(busy->form()->actions()->confirmButton());
            grab(busy, QStringLiteral("refund_busy"));
            queue->entries.answerLast(fail(Failure::network()));
            grab(show(new RefundModalV2(bloc.get(), entries[1], dark, {}, {}, &window)), QStringLiteral("refund_error"));
            bloc->add(QueueV2RefundErrorDismissed{});
            auto* remove = show(new RemoveModalV2(bloc.get(), entries[1], dark, {}, &window));
            grab(remove, QStringLiteral("remove_idle"));
            grab(show(new ArriveRetryDialog(bloc.get(), 1, 9, dark, {}, {}, {}, &window)), QStringLiteral("retry_idle"));
        }
    }
    AppTheme::apply(AppTheme::lightTheme(QLocale(QLocale::English)), qApp);
}

} // namespace
} // namespace orv
