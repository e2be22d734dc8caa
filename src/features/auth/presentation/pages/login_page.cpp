/*
 * Shows the two-step sign-in card, first the phone number and then the code sent to it, and drives
 * AuthBloc from it. Input leaves as LoginOtpRequested and LoginOtpVerified events, and the answers
 * come back through onBlocState(), which updates the step, cooldown, expiry and error fields. A
 * change to those fields is seen only once refresh() has written them into the widgets. The code
 * step gets its widgets the first time refresh() runs for it. Two timers work beside the bloc: one
 * counts down to the next send, the other ends the code's lifetime.
 */
#include "features/auth/presentation/pages/login_page.h"

#include "features/auth/presentation/entry/auth_bloc.h"
#include "features/auth/presentation/widgets/login_primary_button.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/phone/country_dial_chip.h"
#include "core/phone/country_picker_sheet.h"
#include "core/phone/phone_input_filter.h"
#include "core/phone/phone_numbers.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/util/iraqi_phone.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/cross_fade_switcher.h"
#include "core/widgets/shared_controls.h"
#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

namespace {

// HexArgb puts the alpha first, so a half-transparent red becomes #80ff0000 and keeps its opacity
// inside a sheet.
QString css(const QColor& c) { return c.name(QColor::HexArgb); }

// A sheet set on a frame restyles its whole subtree. The frames get theirs
// before their children exist; refresh(), which runs on every focus and state
// change and every second of a cooldown, sets a sheet again only when it
// changed.
void setSheet(QWidget* widget, const QString& sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

void styleLabel(QLabel* label, const QWidget* ctx, const TextSpec& spec, const QColor& color)
{
    label->setFont(qv2Text(ctx, spec).font(ctx->font()));
    setSheet(label, QStringLiteral("color: %1;").arg(css(color)));
}

QString pageSheet(const Qv2Palette& pal)
{
    return QStringLiteral("LoginPage { background: %1; }").arg(css(pal.mainBg()));
}

// Selects by object name, which has to match the one set in buildUi(). Declarations without a
// selector would also reach the children and draw a border around each of them.
QString cardSheet(const Qv2Palette& pal)
{
    return QStringLiteral("#loginCard { background: %1; border: 1px solid %2; border-radius: 20px; }")
        .arg(css(pal.card()), css(pal.cardBorder()));
}

// An error outranks focus: a focused field with an error keeps the 1px red border. Focus without
// an error gives 1.5px in the brand colour, and neither gives 1px in the quiet one.
QString phoneBoxSheet(const Qv2Palette& pal, bool error, bool focused)
{
    return QStringLiteral("#loginPhoneBox { background: %1; border: %2px solid %3; border-radius: 12px; }")
        .arg(css(pal.btnGhostBg()), !error && focused ? QStringLiteral("1.5") : QStringLiteral("1"),
             css(error     ? pal.pillRed().fg
                 : focused ? QColor::fromRgba(brand::primary)
                           : pal.btnGhostBorder()));
}

QString bannerSheet(const Qv2Palette& pal)
{
    const Qv2Pill pill = pal.pillRed();
    return QStringLiteral("#loginErrorBanner { background: %1; border: 1px solid %2; border-radius: 12px; }")
        .arg(css(pill.bg), css(withOpacity(pill.fg, 0.28)));
}

bool isIraq(const PhoneCountry& c) { return c.regionCode == QLatin1String("IQ"); }

} // namespace

// The timer source is held by address, so it has to outlive the page.
LoginPage::LoginPage(std::shared_ptr<AuthBloc> bloc, TimerSource& timers, Clock& clock, QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)), timers_(&timers), country_(kDefaultPhoneCountry()),
      cooldownTimer_(timers), expiryTimer_(timers)
{
    // The widgets must exist before the bloc is connected, because onBlocState() ends in
    // refresh(), which writes to them unchecked. The refresh() at the end fills the labels that
    // buildUi() leaves empty.
    buildUi();
    new DoubleBackToExitScope(this, clock);
    connect(bloc_.get(), &StateHolderBase::stateChanged, this, &LoginPage::onBlocState);
    refresh();
}

// refresh() updates the notice's text and colour but not its visibility, so once shown it survives
// each later refresh.
void LoginPage::showSessionEnded() { sessionNotice_->show(); }

LoginPage::~LoginPage()
{
    // The code boxes unregister from the controller, a member that would be
    // gone by the time QWidget deletes the children.
    delete otp_;
    // The card from the last sent code may still be up, or already gone, in which case the cast
    // yields null.
    if (auto* card = qobject_cast<AppSnackbarCard*>(codeSentCard_.data()))
        card->dismiss();
    // Both timer callbacks capture this page and write its fields, so neither may fire from here
    // on.
    cooldownTimer_.stop();
    expiryTimer_.stop();
    bloc_->close();
}

// Builds the frame and the phone step only. Texts, fonts and label colours are left to refresh(),
// so they are set in one place at the start and after a change of language or theme.
void LoginPage::buildUi()
{
    // Sheets before children: see setSheet().
    const Qv2Palette pal = Qv2Palette::of(this);
    setStyleSheet(pageSheet(pal));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    auto* viewport = new QWidget(scroll);
    auto* centre = new QVBoxLayout(viewport);
    centre->setContentsMargins(16, 32, 16, 32);
    centre->addStretch(1);
    card_ = new QWidget(viewport);
    card_->setObjectName(QStringLiteral("loginCard"));
    card_->setMaximumWidth(440);
    // Lets a plain QWidget paint the background and border from its sheet.
    card_->setAttribute(Qt::WA_StyledBackground);
    card_->setStyleSheet(cardSheet(pal));
    // Centred by stretches, not by alignment: an aligned widget gets its plain
    // size hint, which is too short once the code sentence wraps.
    auto* middle = new QHBoxLayout();
    middle->addStretch(1);
    middle->addWidget(card_);
    middle->addStretch(1);
    centre->addLayout(middle);
    centre->addStretch(1);
    scroll->setWidget(viewport);

    auto* col = new QVBoxLayout(card_);
    col->setContentsMargins(28, 20, 28, 28);
    col->setSpacing(14);

    // Empty until setTopControls() fills it. The fixed height reserves the room, so the content
    // below doesn't move when the controls arrive.
    topBar_ = new QWidget(card_);
    topBar_->setFixedHeight(44);
    topRow_ = new QHBoxLayout(topBar_);
    topRow_->setContentsMargins(0, 0, 0, 0);
    col->addWidget(topBar_);

    auto* brand = new QVBoxLayout();
    brand->setSpacing(6);
    brand->addWidget(new OrvessaLogo(56, 14, false, 1.0, card_), 0, Qt::AlignHCenter);
    // One word in both languages: wrapping would only add height-for-width
    // passes to every layout.
    title_ = styledLabel(QString(), {}, card_);
    title_->setAlignment(Qt::AlignCenter);
    subtitle_ = styledLabel(QString(), {}, card_, {.wrap = true});
    subtitle_->setAlignment(Qt::AlignCenter);
    brand->addWidget(title_);
    brand->addWidget(subtitle_);
    sessionNotice_ = styledLabel(QString(), {}, card_, {.wrap = true});
    sessionNotice_->setObjectName(QStringLiteral("loginSessionEnded"));
    sessionNotice_->setAlignment(Qt::AlignCenter);
    sessionNotice_->setWordWrap(true);
    sessionNotice_->hide();
    brand->addWidget(sessionNotice_);
    col->addLayout(brand);

    // Each step as high as it needs; the code step is built when a code is
    // first sent. The card keeps the width of the code boxes on both steps.
    steps_ = new CrossFadeSwitcher(card_);
    steps_->setMinimumWidth(OtpInput::kWidth);
    col->addWidget(steps_);

    // Phone step.
    phoneStep_ = new QWidget(steps_);
    phoneStep_->setObjectName(QStringLiteral("phone"));
    auto* pcol = new QVBoxLayout(phoneStep_);
    pcol->setContentsMargins(0, 0, 0, 0);
    pcol->setSpacing(8);
    phoneLabel_ = styledLabel(QString(), {}, phoneStep_, {.wrap = true});
    pcol->addWidget(phoneLabel_);
    phoneBox_ = new QWidget(phoneStep_);
    phoneBox_->setObjectName(QStringLiteral("loginPhoneBox"));
    phoneBox_->setAttribute(Qt::WA_StyledBackground);
    phoneBox_->setStyleSheet(phoneBoxSheet(pal, false, false));
    // The number reads left to right in both languages.
    keepLeftToRight(phoneBox_);
    auto* prow = new QHBoxLayout(phoneBox_);
    prow->setContentsMargins(2, 0, 8, 0);
    prow->setSpacing(6);
    chip_ = new CountryDialChip(country_, [this] { pickCountry(); }, phoneBox_);
    prow->addWidget(chip_);
    phoneField_ = new QLineEdit(phoneBox_);
    phoneField_->setObjectName(QStringLiteral("loginPhoneField"));
    // Digits only; a pasted number keeps all of them, in local or
    // international form.
    phoneFilter_ = new LimitedPhoneInputFilter(country_, LimitedPhoneInputFilter::Spaces::dropped, phoneField_);
    // The page, the chip and the filter each hold the country. Going through selectCountry()
    // changes all three together, as a pick from the sheet does.
    phoneFilter_->setOnOtherCountry([this](const PhoneCountry& country) { selectCountry(country); });
    phoneField_->setValidator(phoneFilter_);
    phoneField_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    phoneField_->setFrame(false);
    // Routes the field's focus events to eventFilter(), which redraws the box around it.
    phoneField_->installEventFilter(this);
    prow->addWidget(phoneField_, 1);
    pcol->addWidget(phoneBox_);
    phoneErrorLabel_ = styledLabel(QString(), {}, phoneStep_, {.wrap = true});
    phoneErrorLabel_->setObjectName(QStringLiteral("loginPhoneError"));
    pcol->addWidget(phoneErrorLabel_);
    phoneNote_ = styledLabel(QString(), {}, phoneStep_, {.wrap = true});
    pcol->addWidget(phoneNote_);
    steps_->addPage(phoneStep_);

    connect(phoneField_, &QLineEdit::textChanged, this, [this] { onFieldChanged(); });
    connect(phoneField_, &QLineEdit::returnPressed, this, [this] {
        // Only what the button would do now: no second request while one
        // is on its way, no request during the cooldown.
        if (canSendFromPhoneStep())
            sendCode();
    });

    // Sits in the card below the switcher, not inside a step, so one button serves both steps.
    // refreshPrimaryButton() decides its text and action.
    primary_ = new LoginPrimaryButton(card_);
    primary_->setObjectName(QStringLiteral("loginPrimary"));
    col->addWidget(primary_);
}

// Called from refresh() once, when the code step is first needed. The same call of refresh() then
// fills in the texts, and the widgets stay for later codes, even after changeNumber().
void LoginPage::buildCodeStep()
{
    // Sheets before children: see setSheet().
    const Qv2Palette pal = Qv2Palette::of(this);
    codeStep_ = new QWidget(steps_);
    codeStep_->setObjectName(QStringLiteral("code"));
    auto* ccol = new QVBoxLayout(codeStep_);
    ccol->setContentsMargins(0, 0, 0, 0);
    ccol->setSpacing(10);
    codeSentence_ = styledLabel(QString(), {}, codeStep_, {.wrap = true});
    codeSentence_->setAlignment(Qt::AlignCenter);
    ccol->addWidget(codeSentence_);
    // The boxes share otpController_ with the page, which clears, reads and focuses them through
    // it. A code they report takes the same way through verify() as a press of the primary button.
    otp_ = new OtpInput([this](const QString& code) { verify(code); }, otpController_, codeStep_);
    ccol->addWidget(otp_);

    banner_ = new QWidget(codeStep_);
    banner_->setObjectName(QStringLiteral("loginErrorBanner"));
    banner_->setAttribute(Qt::WA_StyledBackground);
    banner_->setStyleSheet(bannerSheet(pal));
    auto* brow = new QHBoxLayout(banner_);
    brow->setContentsMargins(12, 10, 12, 10);
    // Looks up the palette at each paint instead of keeping a colour, so the icon follows a theme
    // change without help from refresh().
    auto* alert = new Qv2HoverBox(
        [this](QPainter& p, const QRect& r, bool, bool) {
            paintIcon(p, icons::circleAlert(), QRectF(r), Qv2Palette::of(this).pillRed().fg);
        },
        banner_);
    alert->setFixedSize(18, 18);
    brow->addWidget(alert, 0, Qt::AlignTop);
    bannerText_ = styledLabel(QString(), {}, banner_, {.wrap = true});
    bannerText_->setObjectName(QStringLiteral("loginErrorBannerText"));
    brow->addWidget(bannerText_, 1);
    ccol->addWidget(banner_);

    codeNote_ = styledLabel(QString(), {}, codeStep_, {.wrap = true});
    codeNote_->setAlignment(Qt::AlignCenter);
    ccol->addWidget(codeNote_);
    resendButton_ = new QPushButton(codeStep_);
    resendButton_->setObjectName(QStringLiteral("loginResend"));
    resendButton_->setFlat(true);
    resendButton_->setCursor(Qt::PointingHandCursor);
    connect(resendButton_, &QPushButton::clicked, this, [this] { resend(); });
    ccol->addWidget(resendButton_, 0, Qt::AlignHCenter);
    resendCountdown_ = styledLabel(QString(), {}, codeStep_, {.wrap = true});
    resendCountdown_->setObjectName(QStringLiteral("loginResendCountdown"));
    resendCountdown_->setAlignment(Qt::AlignCenter);
    ccol->addWidget(resendCountdown_);
    changeNumberButton_ = new QPushButton(codeStep_);
    changeNumberButton_->setObjectName(QStringLiteral("loginChangeNumber"));
    changeNumberButton_->setFlat(true);
    changeNumberButton_->setCursor(Qt::PointingHandCursor);
    connect(changeNumberButton_, &QPushButton::clicked, this, [this] { changeNumber(); });
    ccol->addWidget(changeNumberButton_, 0, Qt::AlignHCenter);
    steps_->addPage(codeStep_);
}

// To be called once, since each call appends to the row without clearing it.
void LoginPage::setTopControls(QWidget* languageSwitch, QWidget* helpButton)
{
    // The spacing on the left matches the help button on the right, which keeps the language
    // switch in the middle. A help button with a size hint 60 wide gives 60 on the left; without
    // one, both sides get 44.
    const int side = helpButton ? std::max(44, helpButton->sizeHint().width()) : 44;
    topRow_->addSpacing(side);
    topRow_->addStretch(1);
    if (languageSwitch)
        topRow_->addWidget(languageSwitch, 0, Qt::AlignCenter);
    topRow_->addStretch(1);
    if (helpButton)
        topRow_->addWidget(helpButton);
    else
        topRow_->addSpacing(side);
}

void LoginPage::setCornerButton(QWidget* button)
{
    corner_ = button;
    if (corner_) {
        // Changing the parent hides a widget, hence the show() that follows. raise() puts the
        // button above the scroll area, which fills the whole page.
        if (corner_->parentWidget() != this)
            corner_->setParent(this);
        corner_->show();
        corner_->raise();
        // No real resize took place. With a null event resizeEvent() skips the base class and only
        // positions the button.
        resizeEvent(nullptr);
    }
}

void LoginPage::resizeEvent(QResizeEvent* e)
{
    if (e)
        QWidget::resizeEvent(e);
    if (corner_) {
        const QSize s = corner_->sizeHint();
        // Keeps 12 pixels from the trailing edge. On a page 800 wide a button 40 wide starts at
        // 748; in a right-to-left layout it starts at 12.
        const int x = layoutDirection() == Qt::RightToLeft ? 12 : width() - s.width() - 12;
        corner_->setGeometry(x, 12, s.width(), s.height());
    }
}

bool LoginPage::isSending() const { return bloc_->state().is<OtpSending>(); }
bool LoginPage::isVerifying() const { return bloc_->state().is<AuthLoading>(); }
bool LoginPage::canSendFromPhoneStep() const { return step_ == Step::phone && cooldown_ == 0 && !isSending(); }

// An empty map means the input passed. A blank field reports a missing number, not an invalid one.
QMap<QString, QString> LoginPage::computeErrors() const
{
    const auto& l10n = AppLocalizations::of(locale());
    QMap<QString, QString> errors;
    const QString text = phoneField_->text().trimmed();
    if (text.isEmpty())
        errors.insert(QStringLiteral("phone"), l10n.loginPhoneRequired());
    else if (!isValidPhoneNumber(text, country_))
        errors.insert(QStringLiteral("phone"), l10n.phoneInvalid());
    return errors;
}

// Stays quiet until the first attempt to send, so nobody sees an error while still typing the
// number. After that each edit checks again, and the message goes as soon as the number is right.
void LoginPage::onFieldChanged()
{
    if (!attempted_)
        return;
    fieldErrors_ = computeErrors();
    refresh();
}

void LoginPage::sendCode()
{
    fieldErrors_ = computeErrors();
    attempted_ = true;
    if (!fieldErrors_.isEmpty()) {
        refresh();
        return;
    }
    // The conversion can still yield nothing after the check above, and then ends in the same
    // message as an invalid number.
    const auto e164 = buildPhoneE164(phoneField_->text().trimmed(), country_);
    if (!e164) {
        fieldErrors_.insert(QStringLiteral("phone"), AppLocalizations::of(locale()).phoneInvalid());
        refresh();
        return;
    }
    // Remembered apart from the field: verify(), resend() and the sentence on the code step all
    // use this number, whatever the field holds later.
    sentTo_ = *e164;
    refresh();
    bloc_->add(LoginOtpRequested{sentTo_});
}

void LoginPage::pickCountry()
{
    QPointer<LoginPage> self(this);
    // Page and country are parameters, not captures. A coroutine copies its parameters into its
    // own frame, while captures would live in the lambda object, which is gone when pickCountry()
    // returns and the sheet is still open.
    auto picking = [](QPointer<LoginPage> page, PhoneCountry current) -> QCoro::Task<> {
        auto chosen = co_await showCountryPickerSheet(page.data(), std::move(current));
        // The page may have been closed while the sheet was open, which makes the pointer null.
        // Without a choice the country stays as it was.
        if (page && chosen)
            page->selectCountry(*chosen);
    };
    picking(self, country_);
}

void LoginPage::selectCountry(const PhoneCountry& country)
{
    country_ = country;
    chip_->setCountry(country_);
    phoneFilter_->setCountry(country_);
    // The same digits can be valid in one country and not in another, so errors already on show
    // are worked out again.
    if (attempted_)
        fieldErrors_ = computeErrors();
    refresh();
}

// States without a branch here, such as OtpSending or AuthLoading, still matter: the closing
// refresh() reads them from the bloc to set the primary button.
void LoginPage::onBlocState()
{
    const AuthState& s = bloc_->state();
    if (s.is<OtpSent>()) {
        onOtpSent();
    } else if (const auto* f = s.as<OtpSendFailure>()) {
        // step_ is left alone, so a failed first request stays on the phone step and a failed
        // resend on the code step.
        if (f->startsCooldown)
            startCooldown();
        AppSnackbar::error(this, FailureResolver::toMessage(f->failure, AppLocalizations::of(locale())));
    } else if (const auto* f = s.as<AuthFailure>()) {
        onVerifyFailed(f->failure);
    }
    refresh();
}

// Reached after a resend as well as after the first request. The new code therefore starts with
// empty boxes, no error, no wrong attempts and both timers started anew.
void LoginPage::onOtpSent()
{
    startCooldown();
    startExpiry();
    otpController_.clear();
    step_ = Step::code;
    expired_ = false;
    wrongCodes_ = 0;
    codeError_.reset();
    // On the first code this builds the boxes, which have to exist before the focus call below
    // runs.
    refresh();
    AppSnackbar::info(this, AppLocalizations::of(locale()).loginCodeSent());
    // Kept so that the destructor can take the message down with the page.
    codeSentCard_ = AppSnackbar::current();
    // Waits for the next turn of the event loop, after the switch to the code step. With the page
    // as context the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { otpController_.focus(); });
}

// A tick left from an earlier cooldown is stopped first; otherwise two chains of ticks would count
// down together.
void LoginPage::startCooldown()
{
    cooldownTimer_.stop();
    cooldown_ = kCooldownSeconds;
    cooldownTimer_.start(std::chrono::seconds(1), [this] { tickCooldown(); });
}

// Each tick arms the next one. From 3 the count goes to 2, 1 and 0 in three ticks, and the third
// arms nothing. The last refresh() brings the send actions back.
void LoginPage::tickCooldown()
{
    if (cooldown_ > 1) {
        --cooldown_;
        cooldownTimer_.start(std::chrono::seconds(1), [this] { tickCooldown(); });
    } else {
        cooldown_ = 0;
    }
    refresh();
}

void LoginPage::startExpiry()
{
    // Counts from the arrival of OtpSent. The half-typed code is cleared with the expiry, while
    // sentTo_ stays, so resend() can still ask for a new one.
    expiryTimer_.start(kCodeLifetime, [this] {
        otpController_.clear();
        expired_ = true;
        codeError_ = AppLocalizations::of(locale()).loginCodeExpired();
        refresh();
    });
}

void LoginPage::onVerifyFailed(const Failure& failure)
{
    const auto& l10n = AppLocalizations::of(locale());
    // Shown as a number that isn't registered. It leaves wrongCodes_ alone, because the code
    // itself wasn't judged.
    if (failure.code == QLatin1String("INVALID_REQUEST")) {
        otpController_.clear();
        codeError_ = l10n.loginNumberNotRegistered();
    } else if (failure.code == QLatin1String("INVALID_OTP")) {
        // Only the service's verdict on the code counts against it.
        otpController_.clear();
        // Counted before the comparison, so the attempt that reaches the limit already shows the
        // final message. With a limit of 3, the first two wrong codes show the service's message
        // and the third shows the other.
        ++wrongCodes_;
        codeError_ = wrongCodes_ < kMaxWrongCodes ? FailureResolver::toMessage(failure, l10n)
                                                  : l10n.loginTooManyAttempts();
    } else {
        // Unreachable, busy, refusing for another reason, or the code taken
        // but not kept here: the typed code stays; it was never judged wrong.
        codeError_ = FailureResolver::toMessage(failure, l10n);
    }
}

void LoginPage::verify(const QString& code)
{
    // The digits are latinized only to measure them. The bloc gets the code as typed, and the use
    // case converts it. A press of the button with too few digits does nothing.
    if (isLocked() || latinizeDigits(code).size() != OtpInput::kLength)
        return;
    bloc_->add(LoginOtpVerified{sentTo_, code});
}

void LoginPage::resend()
{
    // A second click while the first request is on its way would send a
    // second code, and the first would then count as wrong.
    if (cooldown_ >= 1 || isSending())
        return;
    // Goes to the number the code step shows, not to the text of the phone field.
    bloc_->add(LoginOtpRequested{sentTo_});
}

// Both timers stop first, since a late expiry would otherwise set an error for a code the user has
// left behind. The phone field keeps its text for editing, and with the cooldown at zero the
// corrected number can be sent at once.
void LoginPage::changeNumber()
{
    cooldownTimer_.stop();
    expiryTimer_.stop();
    otpController_.clear();
    step_ = Step::phone;
    cooldown_ = 0;
    expired_ = false;
    wrongCodes_ = 0;
    codeError_.reset();
    // Brings the phone step back before its field is given the focus.
    refresh();
    phoneField_->setFocus(Qt::OtherFocusReason);
}

// An empty function leaves the button without an action, which is how it blocks a second request
// during the cooldown or while one is on its way. On a locked code step it offers a new code
// instead of the check.
void LoginPage::refreshPrimaryButton()
{
    const auto& l10n = AppLocalizations::of(locale());
    const QString countdown = l10n.loginResendIn(NumLocalization::toLocalized(cooldown_, locale()));
    const bool cooling = cooldown_ > 0;
    if (step_ == Step::phone) {
        if (cooling)
            primary_->setContent(countdown, {}, isSending());
        else
            primary_->setContent(l10n.loginSendCode(), isSending() ? std::function<void()>() : [this] { sendCode(); },
                                 isSending());
    } else if (isLocked()) {
        if (cooling)
            primary_->setContent(countdown, {}, isSending());
        else
            primary_->setContent(l10n.loginSendNewCode(), isSending() ? std::function<void()>() : [this] { resend(); },
                                 isSending());
    } else {
        primary_->setContent(l10n.loginVerify(),
                             isVerifying() ? std::function<void()>() : [this] { verify(otpController_.value()); },
                             isVerifying());
    }
}

// Writes the whole state into the widgets and may be called at any time after buildUi(). It
// changes no step, timer or error itself, so repeated calls give the same picture.
void LoginPage::refresh()
{
    const auto& l10n = AppLocalizations::of(locale());
    const Qv2Palette pal = Qv2Palette::of(this);
    const QLocale loc = locale();

    setSheet(this, pageSheet(pal));
    setSheet(card_, cardSheet(pal));

    title_->setText(l10n.loginProductName());
    styleLabel(title_, this, {.size = 24, .weight = weight::extraBold}, pal.heading());
    subtitle_->setText(l10n.loginSubtitle());
    styleLabel(subtitle_, this, {.size = 14, .weight = weight::medium}, pal.muted());
    sessionNotice_->setText(l10n.loginSessionEnded());
    styleLabel(sessionNotice_, this, {.size = 13, .weight = weight::semibold}, pal.pillAmber().fg);

    phoneLabel_->setText(l10n.loginPhoneLabel());
    nameByLabel(phoneLabel_, phoneField_);
    styleLabel(phoneLabel_, this, {.size = 13, .weight = weight::semibold}, pal.text());
    const auto phoneError = fieldErrors_.value(QStringLiteral("phone"));
    const QColor red = pal.pillRed().fg;
    setSheet(phoneBox_, phoneBoxSheet(pal, !phoneError.isEmpty(), phoneField_->hasFocus()));
    phoneField_->setFont(qv2Text(this, {.size = 15, .weight = weight::semibold}).font(font()));
    // The box around it draws the one border.
    setSheet(phoneField_, QStringLiteral("background: transparent; border: none; color: %1;").arg(css(pal.text())));
    QString hint = l10n.loginPhoneHintIraq();
    // Another country shows its own example number; if there is none, the Iraqi hint stays.
    if (!isIraq(country_)) {
        if (auto example = phoneCountryExample(country_))
            hint = *example;
    }
    phoneField_->setPlaceholderText(hint);
    phoneErrorLabel_->setText(phoneError);
    phoneErrorLabel_->setVisible(attempted_ && !phoneError.isEmpty());
    styleLabel(phoneErrorLabel_, this, {.size = 12.5, .weight = weight::medium}, red);
    phoneNote_->setText(l10n.loginPhoneNote());
    styleLabel(phoneNote_, this, {.size = 12.5, .weight = weight::medium}, pal.muted());

    // Has to come before the block below and the page switch at the end, which both rely on
    // codeStep_ when the code step is current.
    if (step_ == Step::code && !codeStep_)
        buildCodeStep();
    // Once built, the code step is kept up to date even while the phone step shows, so it follows
    // language and theme changes too.
    if (codeStep_) {
        QString sentence = l10n.loginCodeSentTo(LocalizedPhoneDisplay::toLocalizedPhone(sentTo_, loc));
        // Converts the finished sentence, so digits from the text and from the number come out in
        // the same script.
        if (isArabicLocale(loc))
            sentence = arabicizeDigits(sentence);
        codeSentence_->setText(sentence);
        styleLabel(codeSentence_, this, {.size = 14, .weight = weight::medium}, pal.text());
        otp_->setEnabled(!isLocked());

        banner_->setVisible(codeError_.has_value());
        bannerText_->setText(codeError_.value_or(QString()));
        setSheet(banner_, bannerSheet(pal));
        styleLabel(bannerText_, this, {.size = 13, .weight = weight::semibold}, red);

        codeNote_->setText(l10n.loginCodeNote());
        styleLabel(codeNote_, this, {.size = 12.5, .weight = weight::medium}, pal.muted());
        resendButton_->setText(l10n.loginResendCode());
        // The resend button and the countdown take turns: at 0 the button shows, above 0 the
        // countdown does.
        resendButton_->setVisible(cooldown_ == 0);
        setSheet(resendButton_, QStringLiteral("QPushButton { color: %1; border: none; font-weight: 700; }")
                                    .arg(css(QColor::fromRgba(brand::primaryDark))));
        resendCountdown_->setText(l10n.loginResendIn(NumLocalization::toLocalized(cooldown_, loc)));
        resendCountdown_->setVisible(cooldown_ > 0);
        styleLabel(resendCountdown_, this, {.size = 13, .weight = weight::medium}, pal.muted());
        changeNumberButton_->setText(l10n.loginChangeNumber());
        setSheet(changeNumberButton_,
                 QStringLiteral("QPushButton { color: %1; border: none; font-weight: 600; }").arg(css(pal.muted())));
    }

    steps_->setCurrentPage(step_ == Step::phone ? phoneStep_ : codeStep_);
    refreshPrimaryButton();
}

// Only watches. The event is passed on to the base class, so the field still handles its own
// focus.
bool LoginPage::eventFilter(QObject* watched, QEvent* event)
{
    // The field's frame shows its focus.
    if (watched == phoneField_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        refresh();
    return QWidget::eventFilter(watched, event);
}

void LoginPage::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Texts and colours are written by refresh() rather than bound to the locale or palette, so
    // either change has to run it again.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

} // namespace orv
