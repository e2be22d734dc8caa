/*
 * Shows the account loading screen and decides where the user goes next. The constructor listens
 * to the bloc and asks it for the account; a state change then reaches onState, which first
 * updates the view through refresh and then acts on the state. A loaded account has its user data
 * stored and leads home when the clinic is settled, or to the picker when it is not. A network
 * failure also leads home if a clinic is already stored, while other failures stay on screen with
 * a retry. Once left_ is set, state changes still refresh the view but no longer store or
 * navigate.
 */
#include "features/account/presentation/pages/account_loading_page.h"

#include "features/account/presentation/entry/account_bloc.h"
#include "features/account/presentation/widgets/animated_orvessa_logo.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/page_body.h"
#include "core/widgets/shared_controls.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace orv {

namespace {

// HexArgb writes #AARRGGBB, which keeps the alpha in the style sheet; the plain name() would drop
// it.
QString css(const QColor& c) { return c.name(QColor::HexArgb); }

} // namespace

AccountLoadingPage::AccountLoadingPage(std::shared_ptr<AccountBloc> bloc,
                                       std::shared_ptr<ClinicPreferencesService> prefs,
                                       std::shared_ptr<AnalyticsService> analytics, PageNavigation navigation,
                                       QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)), prefs_(std::move(prefs)), analytics_(std::move(analytics)),
      nav_(std::move(navigation))
{
    auto* outer = new QVBoxLayout(this);
    body_ = new PageBody(this);
    outer->addWidget(body_);

    auto* loading = new QWidget(body_);
    auto* lcol = new QVBoxLayout(loading);
    lcol->addStretch(1);
    lcol->addWidget(new AnimatedOrvessaLogo(LogoAssembleVariant::staggered, AmberDotMode::pulse, 92, loading), 0,
                    Qt::AlignHCenter);
    lcol->addSpacing(44);
    loadingText_ = new QLabel(loading);
    loadingText_->setTextFormat(Qt::PlainText);
    loadingText_->setAlignment(Qt::AlignCenter);
    lcol->addWidget(loadingText_);
    lcol->addStretch(1);
    // The logo's motion runs on through a language or look change.
    body_->setLoadingView(loading);
    connect(body_, &PageBody::retryRequested, this, &AccountLoadingPage::retry);

    // Connected before the fetch is added, so no state it brings is missed. The signal does not
    // replay the state the bloc already holds, so refresh shows that one.
    connect(bloc_.get(), &StateHolderBase::stateChanged, this, &AccountLoadingPage::onState);
    refresh();
    // Once per page, not per repaint.
    bloc_->add(FetchAccount{});
}

bool AccountLoadingPage::showsError() const { return std::holds_alternative<AccountError>(bloc_->state()); }

// errorCard_ is a QPointer: once the card is deleted it reads as null and the message is empty.
QString AccountLoadingPage::errorMessage() const { return errorCard_ ? errorCard_->messageLabel()->text() : QString(); }

void AccountLoadingPage::retry() { bloc_->add(FetchAccount{}); }

void AccountLoadingPage::onState()
{
    refresh();
    if (left_)
        return;
    const AccountState& state = bloc_->state();
    if (const auto* error = std::get_if<AccountError>(&state)) {
        // Offline, the clinic chosen at an earlier load is good enough; any
        // other failure is shown with its retry.
        if (error->failure.kind == FailureKind::Network && prefs_->getClinicId()) {
            // Set before go, so a state change that arrives during the navigation cannot start a
            // second one.
            left_ = true;
            nav_.go(QStringLiteral("/"), {});
        }
        return;
    }
    const auto* loaded = std::get_if<AccountLoaded>(&state);
    if (!loaded)
        return;
    const Account& account = loaded->account;
    const std::optional<qint64> storedId = prefs_->getClinicId();
    (void)prefs_->saveDoctorId(account.id);
    (void)prefs_->saveDoctorName(account.fullName);
    (void)prefs_->saveIsPhysician(account.isPhysician);

    // Points into the bloc's state, so it holds only until that state is replaced.
    const Clinic* chosen = nullptr;
    // A single clinic is taken whatever was stored. With several, a stored id must still be in the
    // list: with clinics 3, 5 and 8 a stored 5 is chosen, while a stored 4, or none, leaves chosen
    // null and opens the picker. An empty list ends there too.
    if (account.clinics.size() == 1) {
        chosen = &account.clinics.front();
    } else if (storedId) {
        for (const Clinic& c : account.clinics) {
            if (c.id == *storedId)
                chosen = &c;
        }
    }
    left_ = true;
    if (chosen) {
        (void)selectClinic(*prefs_, *analytics_, *chosen, &account);
        nav_.go(QStringLiteral("/"), {});
    } else {
        nav_.go(QStringLiteral("/clinic-picker"), account.clinics);
    }
}

void AccountLoadingPage::refresh()
{
    const auto& l10n = AppLocalizations::of(locale());
    const Qv2Palette pal = Qv2Palette::of(this);
    const AccountState& state = bloc_->state();
    const auto* error = std::get_if<AccountError>(&state);
    loadingText_->setText(l10n.accountLoading());
    loadingText_->setFont(qv2Text(this, {.size = 15, .weight = weight::semibold}).font(font()));
    loadingText_->setStyleSheet(QStringLiteral("color: %1;").arg(css(pal.muted())));
    if (error)
        errorCard_ = body_->showError(l10n.accountLoadError(), FailureResolver::toMessage(error->failure, l10n));
    else
        body_->showLoading();
}

void AccountLoadingPage::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

void AccountLoadingPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    QColor tint = QColor::fromRgba(brand::primary);
    tint.setAlphaF(pal.isDark() ? 0.14f : 0.10f);
    QLinearGradient g(0, 0, 0, height() * 0.45);
    const QColor base = pal.mainBg();
    // The tint laid over the page colour.
    const double a = tint.alphaF();
    // Mixed by hand into an opaque colour. In the light look a is 0.10, so a base channel of 1.0
    // and a tint channel of 0.5 give 0.95. The gradient reaches the plain base at 45% of the
    // height, so it meets the flat fill without an edge.
    const QColor top = QColor::fromRgbF(float(base.redF() * (1 - a) + tint.redF() * a),
                                        float(base.greenF() * (1 - a) + tint.greenF() * a),
                                        float(base.blueF() * (1 - a) + tint.blueF() * a));
    g.setColorAt(0, top);
    g.setColorAt(1, base);
    p.fillRect(rect(), base);
    p.fillRect(QRectF(0, 0, width(), height() * 0.45), g);
}

} // namespace orv
