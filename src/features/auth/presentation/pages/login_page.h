#pragma once
#include "features/auth/presentation/widgets/otp_input.h"

#include "core/phone/phone_country.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QHBoxLayout;

namespace orv {

class AuthBloc;
class CrossFadeSwitcher;
class CountryDialChip;
class LimitedPhoneInputFilter;
class LoginPrimaryButton;
struct Failure;

// The sign-in screen: phone number, then the six-digit code sent over
// WhatsApp. It owns the resend cooldown (60 s), the code's expiry (15 min)
// and the limit of five wrong codes per sent code. A successful sign-in
// flips the session status; the router then replaces this page.
class LoginPage : public QWidget {
    Q_OBJECT
public:
    enum class Step { phone, code };
    static constexpr int kCooldownSeconds = 60;
    static constexpr std::chrono::seconds kCodeLifetime{900};
    static constexpr int kMaxWrongCodes = 5;

    // Owns the bloc and closes it when the page goes away.
    LoginPage(std::shared_ptr<AuthBloc> bloc, TimerSource& timers, Clock& clock, QWidget* parent = nullptr);
    ~LoginPage() override;

    // The language switch (centre) and help button (end) of the top row.
    // Built with topBar() as their parent, they are not restyled when added.
    void setTopControls(QWidget* languageSwitch, QWidget* helpButton);
    QWidget* topBar() const { return topBar_; }
    // The diagnostics button in the top corner at the end side.
    void setCornerButton(QWidget* button);

    Step step() const { return step_; }
    int cooldown() const { return cooldown_; }
    bool isLocked() const { return expired_ || wrongCodes_ >= kMaxWrongCodes; }
    int wrongCodes() const { return wrongCodes_; }
    std::optional<QString> codeError() const { return codeError_; }
    std::optional<QString> phoneError() const
    {
        const auto it = fieldErrors_.constFind(QStringLiteral("phone"));
        return it == fieldErrors_.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    const PhoneCountry& country() const { return country_; }
    QString sentToPhone() const { return sentTo_; }

    QLineEdit* phoneField() const { return phoneField_; }
    OtpInput* otpInput() const { return otp_; }
    LoginPrimaryButton* primaryButton() const { return primary_; }
    CountryDialChip* countryChip() const { return chip_; }

    // The session was ended by the service, not by the user: a line under
    // the title says why the user is here again.
    void showSessionEnded();
    QLabel* sessionNotice() const { return sessionNotice_; }

    // Takes a country as the picker would hand it back.
    void selectCountry(const PhoneCountry& country);

protected:
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // The "code sent" card: it says nothing once the page is gone.
    QPointer<QWidget> codeSentCard_;
    void buildUi();
    void buildCodeStep();
    void refresh();
    void refreshPrimaryButton();
    void onBlocState();

    QMap<QString, QString> computeErrors() const;
    void onFieldChanged();
    void sendCode();
    void pickCountry();
    void onOtpSent();
    void startCooldown();
    void tickCooldown();
    void startExpiry();
    void onVerifyFailed(const Failure& failure);
    void verify(const QString& code);
    void resend();
    void changeNumber();
    bool isSending() const;
    bool isVerifying() const;
    bool canSendFromPhoneStep() const;

    std::shared_ptr<AuthBloc> bloc_;
    TimerSource* timers_;

    Step step_ = Step::phone;
    QString sentTo_;
    bool attempted_ = false;
    QMap<QString, QString> fieldErrors_;
    PhoneCountry country_;
    OtpController otpController_;
    int cooldown_ = 0;
    ScopedTimer cooldownTimer_;
    ScopedTimer expiryTimer_;
    bool expired_ = false;
    int wrongCodes_ = 0;
    std::optional<QString> codeError_;

    QWidget* card_ = nullptr;
    QWidget* topBar_ = nullptr;
    QHBoxLayout* topRow_ = nullptr;
    QWidget* corner_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QLabel* sessionNotice_ = nullptr;
    CrossFadeSwitcher* steps_ = nullptr;
    QWidget* phoneStep_ = nullptr;
    // Built when the code is first sent.
    QWidget* codeStep_ = nullptr;
    QLabel* phoneLabel_ = nullptr;
    QWidget* phoneBox_ = nullptr;
    CountryDialChip* chip_ = nullptr;
    QLineEdit* phoneField_ = nullptr;
    LimitedPhoneInputFilter* phoneFilter_ = nullptr;
    QLabel* phoneErrorLabel_ = nullptr;
    QLabel* phoneNote_ = nullptr;
    QLabel* codeSentence_ = nullptr;
    OtpInput* otp_ = nullptr;
    QWidget* banner_ = nullptr;
    QLabel* bannerText_ = nullptr;
    QLabel* codeNote_ = nullptr;
    QPushButton* resendButton_ = nullptr;
    QLabel* resendCountdown_ = nullptr;
    QPushButton* changeNumberButton_ = nullptr;
    LoginPrimaryButton* primary_ = nullptr;
};

} // namespace orv
