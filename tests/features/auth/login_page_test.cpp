/*
 * Drives a real LoginPage with key presses, pastes and clicks, then checks its labels, errors,
 * layout and the calls that reached the repository. The page sits on a real AuthBloc and use
 * cases; just the repository, the analytics and the clock are test doubles. A test scripts the
 * repository's answers first, acts on the page, and moves the virtual clock by hand, so minutes of
 * cooldown or expiry pass without waiting. With no request delay set, an answer is already in when
 * the key press or click returns, which is why many checks follow at once.
 */
#include "features/auth/presentation/pages/login_page.h"

#include "features/auth/presentation/entry/auth_bloc.h"
#include "features/auth/presentation/widgets/login_primary_button.h"

#include "core/services/auth_status_notifier.h"
#include "core/theme/app_theme.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/app_snackbar.h"

#include "support/layout_check.h"
#include "support/recording_analytics.h"
#include "features/auth/auth_fakes.h"
#include "support/virtual_time.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;

// Both parts matter: this kind with this code raises wrongCodes(), while the same kind with
// RATE_LIMITED or INVALID_REQUEST counts nothing.
const Failure kWrongCode{FailureKind::Validation, QStringLiteral("INVALID_OTP")};
// A refusal that still starts the resend countdown, unlike Failure::network(), which leaves the
// cooldown at 0.
const Failure kRateLimited{FailureKind::Server, QStringLiteral("RATE_LIMITED")};

// Gives each test a fresh page, already shown on the phone step, with its own repository and
// clock.
class LoginPageTest : public ::testing::Test {
protected:
    LoginPageTest()
    {
        // The steps change at once; the cross-fade has tests of its own.
        Motion::setEnabled(false);
        // The three use cases share one repository, so requests, verifications and logouts land in
        // a single list in the order they happen.
        auto bloc = std::make_shared<AuthBloc>(std::make_shared<RequestLoginOtpUseCase>(repo),
                                               std::make_shared<VerifyLoginOtpUseCase>(repo),
                                               std::make_shared<LogoutUseCase>(repo),
                                               std::make_shared<AuthStatusNotifier>(),
                                               std::make_shared<test::RecordingAnalytics>(), time);
        page = std::make_unique<LoginPage>(bloc, time, time);
        page->resize(480, 720);
        // Focus and isVisible() need a shown window, so the page is shown and its events handled
        // before a test starts.
        page->show();
        QCoreApplication::processEvents();
    }
    // The clipboard and the motion switch belong to the whole process; left as they are, they
    // would leak into the next test.
    void TearDown() override
    {
        QApplication::clipboard()->clear();
        Motion::setEnabled(true);
    }

    void enterPhone(const QString& digits)
    {
        page->phoneField()->setFocus();
        page->phoneField()->clear();
        QTest::keyClicks(page->phoneField(), digits);
        QTest::keyClick(page->phoneField(), Qt::Key_Return);
    }
    // Takes the successful path to the code step and then empties the call list, so a test sees
    // just the calls it causes itself. The 60-second cooldown and the 15-minute expiry are already
    // running from here on.
    void toCodeStep()
    {
        enterPhone(QStringLiteral("07701234567"));
        ASSERT_EQ(page->step(), LoginPage::Step::code);
        repo->calls.clear();
    }
    // Pastes through the real Ctrl+V path. Selecting the box's text first makes the paste replace
    // a digit already there.
    void pasteCode(const QString& code, int box = 0)
    {
        QApplication::clipboard()->setText(code);
        QLineEdit* target = page->otpInput()->box(box);
        target->setFocus();
        target->selectAll();
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    }
    void clickPrimary() { QTest::mouseClick(page->primaryButton(), Qt::LeftButton); }
    QString primaryLabel() const { return page->primaryButton()->label(); }

    // The order of these three matters: the repository is built with the clock, and members are
    // destroyed in reverse, so the page goes first and the clock last.
    test::VirtualTime time;
    std::shared_ptr<test::ScriptedAuthRepository> repo = std::make_shared<test::ScriptedAuthRepository>(time);
    std::unique_ptr<LoginPage> page;
};

// A session the service ended says so once on the sign-in screen that follows,
// in both languages; a sign-out by the user or a new sign-in says nothing.
TEST_F(LoginPageTest, ASessionTheServiceEndedSaysSoOnTheNextSignInScreen)
{
    // A notifier of its own, not the one inside the page's bloc: the first half checks the flag
    // alone, the second half the notice on the page.
    AuthStatusNotifier status;
    status.setAuthenticated();
    status.setUnauthenticated();
    EXPECT_FALSE(status.takeSessionEnded());
    status.setAuthenticated();
    status.endSession();
    EXPECT_FALSE(status.isAuthenticated());
    // Taking the flag also clears it, so the second call returns false and the notice can't come
    // up twice.
    EXPECT_TRUE(status.takeSessionEnded());
    EXPECT_FALSE(status.takeSessionEnded());
    status.endSession();
    status.setAuthenticated();
    EXPECT_FALSE(status.takeSessionEnded());

    EXPECT_FALSE(page->sessionNotice()->isVisible());
    page->showSessionEnded();
    EXPECT_TRUE(page->sessionNotice()->isVisible());
    EXPECT_EQ(page->sessionNotice()->text(), QStringLiteral("Your session ended. Please sign in again."));
    page->setLocale(QLocale(QLocale::Arabic));
    QCoreApplication::processEvents();
    EXPECT_EQ(page->sessionNotice()->text(), QStringLiteral("انتهت جلستك. يرجى تسجيل الدخول مرة أخرى."));
}

// The frames get their style sheets once as they are built; the phone box must
// still follow focus and errors, and the card the theme.
TEST_F(LoginPageTest, TheFramesRestyleOnFocusErrorsAndTheme)
{
    auto* box = page->findChild<QWidget*>(QStringLiteral("loginPhoneBox"));
    // Reads the middle of the top edge, away from the corners. The width comes from the image and
    // not the widget, because a grab is in device pixels and may be larger on a scaled screen.
    const auto border = [&] {
        QCoreApplication::processEvents();
        const QImage image = box->grab().toImage();
        return image.pixelColor(image.width() / 2, 0);
    };
    auto* card = page->findChild<QWidget*>(QStringLiteral("loginCard"));
    // A grab draws child widgets too, so the sampled pixel must stay on bare card: 8 pixels in
    // from the left, halfway down.
    const auto background = [&] {
        QCoreApplication::processEvents();
        return card->grab(QRect(8, card->height() / 2, 1, 1)).toImage().pixelColor(0, 0);
    };
    const QColor idle = border();
    page->phoneField()->setFocus();
    const QColor focused = border();
    EXPECT_NE(focused, idle);
    QTest::keyClick(page->phoneField(), Qt::Key_Return);
    const QColor error = border();
    EXPECT_NE(error, focused);
    EXPECT_NE(error, idle);
    // The error colour must not hang on the focus: it stays when the focus is asked to go
    // elsewhere.
    page->setFocus();
    EXPECT_EQ(border(), error);

    AppTheme::apply(AppTheme::darkTheme(QLocale(QLocale::English)), qApp);
    EXPECT_EQ(background(), Qv2Palette(true).card());
    AppTheme::apply(AppTheme::lightTheme(QLocale(QLocale::English)), qApp);
    EXPECT_EQ(background(), Qv2Palette(false).card());
}

// The first Return, on an empty field, turns checking on. From then on each edit is judged: 0770
// is too short, and adding 1234567 makes 07701234567, which clears the error without another
// Return. The one attempt was invalid, so nothing was sent.
TEST_F(LoginPageTest, PhoneErrorsShowOnlyFromTheFirstAttemptAndFollowTheTyping)
{
    QTest::keyClicks(page->phoneField(), QStringLiteral("0770"));
    EXPECT_EQ(page->phoneError(), std::nullopt);
    page->phoneField()->clear();
    QTest::keyClick(page->phoneField(), Qt::Key_Return);
    EXPECT_EQ(page->phoneError(), QStringLiteral("Phone number is required"));
    QTest::keyClicks(page->phoneField(), QStringLiteral("0770"));
    EXPECT_EQ(page->phoneError(), QStringLiteral("Enter a valid phone number"));
    QTest::keyClicks(page->phoneField(), QStringLiteral("1234567"));
    EXPECT_EQ(page->phoneError(), std::nullopt);
    EXPECT_TRUE(repo->calls.isEmpty());
}

TEST_F(LoginPageTest, APastedNumberKeepsAllItsDigitsInLocalOrInternationalForm)
{
    // The field shows the national form in the digits that were pasted, while the number sent is
    // in ASCII with the country code and no leading zero: 07701234567 goes out as +9647701234567.
    // A pasted +962 also switches the country to JO.
    const struct {
        const char* pasted;
        const char* shown;
        const char* sent;
        const char* country;
    } cases[] = {
        {"0770-123-4567", "07701234567", "+9647701234567", "IQ"},
        {"+9647701234567", "07701234567", "+9647701234567", "IQ"},
        {"0770 123 4567", "07701234567", "+9647701234567", "IQ"},
        {"٠٧٧٠ ١٢٣ ٤٥٦٧", "٠٧٧٠١٢٣٤٥٦٧", "+9647701234567", "IQ"},
        {"+962 79 123 4567", "791234567", "+962791234567", "JO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        repo->calls.clear();
        // Puts the country back to the default, so a case does not depend on what the one before
        // it selected.
        page->selectCountry(kDefaultPhoneCountry());
        page->phoneField()->setFocus();
        page->phoneField()->clear();
        QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        QTest::keyClick(page->phoneField(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(page->phoneField()->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(page->country().regionCode, QString::fromUtf8(c.country));
        QTest::keyClick(page->phoneField(), Qt::Key_Return);
        EXPECT_EQ(repo->calls, QStringList{QStringLiteral("request ") + QString::fromUtf8(c.sent)});
        // The request succeeded, so the page is on the code step. Going back also drops the
        // cooldown, without which the next case could not send.
        page->findChild<QPushButton*>(QStringLiteral("loginChangeNumber"))->click();
    }
}

TEST_F(LoginPageTest, EnterSendsOnlyWhileThePrimaryButtonCouldAct)
{
    repo->requestResults = {fail(kRateLimited)};
    // Keeps the request unanswered until the clock is advanced, which gives the test a stretch of
    // time in which the button is busy.
    repo->requestDelay = 500ms;
    enterPhone(QStringLiteral("07701234567"));
    EXPECT_EQ(repo->calls, QStringList{QStringLiteral("request +9647701234567")});
    // Still sending: the button is busy, so Enter does nothing.
    EXPECT_FALSE(page->primaryButton()->isActionable());
    QTest::keyClick(page->phoneField(), Qt::Key_Return);
    EXPECT_EQ(repo->calls.size(), 1);

    // Refused: the 60-second countdown runs on the button and holds Enter back.
    time.advance(500ms);
    EXPECT_EQ(page->step(), LoginPage::Step::phone);
    EXPECT_EQ(primaryLabel(), QStringLiteral("Resend in 60s"));
    time.advance(59s);
    EXPECT_EQ(primaryLabel(), QStringLiteral("Resend in 1s"));
    QTest::keyClick(page->phoneField(), Qt::Key_Return);
    EXPECT_EQ(repo->calls.size(), 1);
    time.advance(1s);
    EXPECT_EQ(page->cooldown(), 0);
    EXPECT_EQ(primaryLabel(), QStringLiteral("Send code"));
    EXPECT_TRUE(page->primaryButton()->isActionable());
    // The scripted refusal is used up and the cooldown is at 0, so this Return goes through. The
    // call is recorded before its delay, so the count is 2 at once.
    QTest::keyClick(page->phoneField(), Qt::Key_Return);
    EXPECT_EQ(repo->calls.size(), 2);
}

// The code-sent message belongs to the sign-in screen: it leaves with it
// instead of standing over the first page after sign-in.
TEST_F(LoginPageTest, TheCodeSentMessageLeavesWithTheSignInScreen)
{
    // The overlay's timer source is static and outlives the test, so it is set back to null at the
    // end, before the clock it points to is destroyed.
    TransientOverlay::setTimerSource(&time);
    QWidget host;
    host.resize(800, 720);
    page->setParent(&host);
    host.show();
    // setParent() hides a widget, so the page has to be shown again inside its host.
    page->show();
    toCodeStep();
    // A QPointer turns null when its object is deleted, which is how the test sees the card go.
    QPointer<AppSnackbarCard> card = AppSnackbar::current();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->message(), QStringLiteral("Verification code sent"));
    page.reset();
    time.advance(300ms);
    // Delivers pending deleteLater() calls now; no event loop runs here that would do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(card);
    TransientOverlay::setTimerSource(nullptr);
}

// An offline request never reached the service, so the user may try again at once, in contrast to
// the rate-limited refusal, which starts 60 seconds.
TEST_F(LoginPageTest, AnOfflineCodeRequestStartsNoCountdown)
{
    repo->requestResults = {fail(Failure::network())};
    enterPhone(QStringLiteral("07701234567"));
    EXPECT_EQ(page->cooldown(), 0);
    EXPECT_EQ(primaryLabel(), QStringLiteral("Send code"));
}

// Each step is as high as its own content: the phone step is not stretched to
// the height of the code step, which is only built once a code is sent. The
// card keeps the width of the code boxes on both.
TEST_F(LoginPageTest, EachStepIsAsHighAsItsContentAndTheCardKeepsItsWidth)
{
    page->resize(1440, 900);
    test::settleLayouts();
    auto* card = page->findChild<QWidget*>(QStringLiteral("loginCard"));
    auto* phone = page->findChild<QWidget*>(QStringLiteral("phone"));
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("code")), nullptr);
    EXPECT_EQ(page->otpInput(), nullptr);
    // Compares the height with what the layout asks for at the present width, so the check holds
    // however the text wraps.
    EXPECT_EQ(phone->height(), phone->heightForWidth(phone->width()));
    EXPECT_GE(phone->width(), OtpInput::kWidth);
    const QSize onPhone = card->size();

    toCodeStep();
    test::settleLayouts();
    auto* code = page->findChild<QWidget*>(QStringLiteral("code"));
    ASSERT_NE(code, nullptr);
    EXPECT_TRUE(code->isVisible());
    EXPECT_FALSE(phone->isVisible());
    EXPECT_EQ(code->height(), code->heightForWidth(code->width()));
    EXPECT_EQ(card->width(), onPhone.width());
    EXPECT_GT(card->height(), onPhone.height());

    page->findChild<QPushButton*>(QStringLiteral("loginChangeNumber"))->click();
    test::settleLayouts();
    EXPECT_TRUE(phone->isVisible());
    // The code step is hidden, not deleted, on the way back; the pointer taken above is still used
    // here.
    EXPECT_FALSE(code->isVisible());
    EXPECT_EQ(card->size(), onPhone);
}

TEST_F(LoginPageTest, TheCodeBoxesAreNeverCutWhenTheSentenceWraps)
{
    page->resize(1440, 900);
    toCodeStep();
    for (const char* failure : {"", "INVALID_OTP"}) {
        if (*failure) {
            repo->verifyResults = {fail(kWrongCode)};
            pasteCode(QStringLiteral("000000"));
        }
        QCoreApplication::processEvents();
        const OtpInput* otp = page->otpInput();
        for (int i = 0; i < 6; ++i) {
            // A box's geometry is held against the rect of the whole input, so a box that sticks
            // out by a single pixel fails.
            const QRect box = otp->box(i)->geometry();
            EXPECT_TRUE(otp->rect().contains(box)) << failure << " box " << i << " " << box.height() << " in "
                                                   << otp->height();
        }
    }
}

// The paste starts in the fourth box, yet a full six-digit code fills from the first. Completing
// it sends the verification without a click.
TEST_F(LoginPageTest, APastedArabicIndicCodeIsVerifiedOnceInAsciiDigits)
{
    toCodeStep();
    pasteCode(QStringLiteral("١٢٣٤٥٦"), 3);
    EXPECT_EQ(repo->calls, QStringList{QStringLiteral("verify 123456 +9647701234567")});
}

TEST_F(LoginPageTest, FiveWrongCodesLockTheStepButFailuresThatJudgeNoCodeDoNot)
{
    toCodeStep();
    // None of these is the service's verdict on the code: it stays typed
    // and counts nothing.
    const Failure unjudged[] = {
        Failure::network(),
        {FailureKind::Server, QStringLiteral("server_error")},
        {FailureKind::Validation, QStringLiteral("RATE_LIMITED")},
        Failure::unexpected(), // the service took the code, the tokens were not kept here
    };
    bool pasted = false;
    for (const Failure& f : unjudged) {
        SCOPED_TRACE(f.code.toStdString());
        repo->verifyResults = {fail(f)};
        // Only the first round pastes. The code stays in the boxes after these failures, and the
        // input does not report the same complete code twice, so later rounds retry with the
        // button.
        if (std::exchange(pasted, true))
            clickPrimary();
        else
            pasteCode(QStringLiteral("111111"));
        EXPECT_EQ(page->wrongCodes(), 0);
        EXPECT_EQ(page->otpInput()->value(), QStringLiteral("111111"));
        EXPECT_TRUE(page->codeError().has_value());
    }
    // This one is about the number and not the code: the boxes are emptied, but no wrong attempt
    // is counted.
    repo->verifyResults = {fail(Failure{FailureKind::Validation, QStringLiteral("INVALID_REQUEST")})};
    clickPrimary();
    EXPECT_EQ(page->codeError(), QStringLiteral("This number isn't registered. Contact your clinic admin."));
    EXPECT_EQ(page->wrongCodes(), 0);
    EXPECT_EQ(page->otpInput()->value(), QString());

    // The same code can be pasted each round because a wrong one empties the boxes, after which it
    // is reported again. The lock falls on the last allowed attempt itself, not on the one after.
    for (int i = 1; i <= LoginPage::kMaxWrongCodes; ++i) {
        repo->verifyResults = {fail(kWrongCode)};
        pasteCode(QStringLiteral("222222"));
        EXPECT_EQ(page->wrongCodes(), i);
        EXPECT_EQ(page->isLocked(), i == LoginPage::kMaxWrongCodes);
    }
    EXPECT_EQ(page->codeError(), QStringLiteral("Too many wrong attempts. Request a new code."));
    EXPECT_FALSE(page->otpInput()->isEnabled());
    const int verifies = int(repo->calls.size());
    clickPrimary();
    EXPECT_EQ(repo->calls.size(), verifies);

    // The primary button offers a new code once the cooldown is over; a sent
    // code unlocks the step.
    time.advance(60s);
    // The clock has not moved since the code was sent, so these 60 seconds end the cooldown
    // exactly.
    EXPECT_EQ(primaryLabel(), QStringLiteral("Send a new code"));
    clickPrimary();
    EXPECT_EQ(repo->calls.last(), QStringLiteral("request +9647701234567"));
    EXPECT_FALSE(page->isLocked());
    EXPECT_EQ(page->codeError(), std::nullopt);
    EXPECT_TRUE(page->otpInput()->isEnabled());
}

TEST_F(LoginPageTest, ResendClickedTwiceSendsOneCode)
{
    toCodeStep();
    time.advance(60s);
    auto* resend = page->findChild<QPushButton*>(QStringLiteral("loginResend"));
    ASSERT_NE(resend, nullptr);
    ASSERT_TRUE(resend->isVisible());
    // Set after the code step is reached, so that the first code arrives at once and just the
    // resend is left waiting.
    repo->requestDelay = 2s;
    const auto before = repo->calls.size();
    // Two clicks before the first answer, as a double click gives.
    resend->click();
    resend->click();
    EXPECT_EQ(repo->calls.size(), before + 1);
    time.advance(2s);
    // The countdown starts with the answer, not the click: 2 seconds after the clicks it still
    // stands at the full 60.
    EXPECT_EQ(page->cooldown(), 60);
    EXPECT_EQ(repo->calls.size(), before + 1);
}

TEST_F(LoginPageTest, TheCodeExpiresAfterFifteenMinutes)
{
    toCodeStep();
    // Two digits leave the code incomplete, so nothing is verified, and there is something for the
    // expiry to clear.
    QTest::keyClicks(page->otpInput()->box(0), QStringLiteral("12"));
    // 900 seconds are the fifteen minutes. One millisecond short the step is still open, and the
    // last millisecond locks it, which pins the limit from both sides.
    time.advance(900s - 1ms);
    EXPECT_FALSE(page->isLocked());
    time.advance(1ms);
    EXPECT_TRUE(page->isLocked());
    EXPECT_EQ(page->codeError(), QStringLiteral("This code has expired. Send a new one."));
    EXPECT_EQ(page->otpInput()->value(), QString());
    EXPECT_FALSE(page->otpInput()->isEnabled());
}

TEST_F(LoginPageTest, ChangeNumberStopsBothTimersAndAllowsANewRequestAtOnce)
{
    toCodeStep();
    EXPECT_EQ(page->cooldown(), 60);
    page->findChild<QPushButton*>(QStringLiteral("loginChangeNumber"))->click();
    EXPECT_EQ(page->step(), LoginPage::Step::phone);
    EXPECT_EQ(page->cooldown(), 0);
    // Neither the resend countdown nor the code's expiry may stay scheduled; a leftover expiry
    // could otherwise fire during a later code step.
    EXPECT_EQ(time.pendingCount(), 0u);
    EXPECT_EQ(page->phoneField()->text(), QStringLiteral("07701234567"));
    QTest::keyClick(page->phoneField(), Qt::Key_Return);
    EXPECT_EQ(repo->calls, QStringList{QStringLiteral("request +9647701234567")});
}

} // namespace
} // namespace orv
