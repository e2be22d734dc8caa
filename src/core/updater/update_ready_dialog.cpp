/*
 * Shows a found update as a card over the whole window and runs its install. A phase decides what
 * the card holds: setPhase changes it, refresh rewrites texts, colours and icon from it, and place
 * then sizes and centres the card. The buttons lead to answerWith, which stores the answer and
 * closes, or to install, which awaits the given action and moves to the error phase when that
 * fails. showUpdateReadyDialog wraps this in a coroutine that waits on a promise, settled by the
 * dialog's finish or by its destruction.
 */
#include "core/updater/update_ready_dialog.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"

#include <QCoroFuture>
#include <QPromise>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orv {

namespace {

// The rounded chip behind the phase's icon or spinner.
class UpdateBadge : public QWidget {
public:
    // The 24-pixel icon sits 16 from each edge, 16 + 24 + 16 = 56; the spinner is placed on the
    // same square.
    explicit UpdateBadge(QWidget* parent) : QWidget(parent) { setFixedSize(56, 56); }
    void set(Qv2Pill pill, QString icon)
    {
        pill_ = pill;
        icon_ = std::move(icon);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, rect(), 16, pill_.bg);
        if (!icon_.isEmpty())
            paintIcon(p, icon_, QRectF(16, 16, 24, 24), pill_.fg);
    }

private:
    Qv2Pill pill_;
    QString icon_;
};

} // namespace

// Qt::Widget makes the dialog a plain child that can cover its parent instead of a window of its
// own. The window must not be null: its event filter is installed here.
UpdateReadyDialog::UpdateReadyDialog(QWidget* window, bool dark, UpdateInstallAction installAction)
    : QDialog(window, Qt::Widget), dark_(dark), install_(std::move(installAction))
{
    // Closing must not delete the dialog, since the handler of finished still reads answer() and
    // disposes of it afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The modal around it dims the window; the dialog draws only its card.
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(false);
    card_ = new QWidget(this);
    card_->setMaximumWidth(400);
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(28, 28, 28, 24);
    column->setSpacing(0);

    badge_ = new UpdateBadge(card_);
    spinner_ = new Qv2Spinner(24, 2.4, badge_);
    spinner_->move(16, 16);
    column->addWidget(badge_, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    title_ = new QLabel(card_);
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    column->addWidget(title_);
    column->addSpacing(8);
    text_ = new QLabel(card_);
    text_->setTextFormat(Qt::PlainText);
    text_->setAlignment(Qt::AlignCenter);
    text_->setWordWrap(true);
    column->addWidget(text_);
    column->addSpacing(24);

    buttons_ = new QWidget(card_);
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Later gives true just as a finished install does; with false the controller would show the
    // offer again.
    later_ = new Qv2RowButton(QString(), std::nullopt, Qv2SecondaryKind::ghost, [this] { answerWith(true); }, buttons_);
    primary_ = new Qv2RowButton(QString(), Qv2PrimaryKind::green, std::nullopt, [this] { install(); }, buttons_);
    row->addWidget(later_, 1);
    row->addWidget(primary_, 1);
    column->addWidget(buttons_);

    // The effect covers the card's contents only. The card's background is painted by the dialog
    // itself, so it stays in place during a fade.
    fade_ = new QGraphicsOpacityEffect(card_);
    fade_->setOpacity(1);
    card_->setGraphicsEffect(fade_);
    fadeValue_ = new AnimatedValue(this, 1, 200, QEasingCurve::OutCubic, [this](double v) { fade_->setOpacity(v); });

    window->installEventFilter(this);
    refresh();
    place();
}

QString UpdateReadyDialog::title() const { return title_->text(); }
QString UpdateReadyDialog::text() const { return text_->text(); }

void UpdateReadyDialog::answerWith(bool value)
{
    // Stored before accept(), which emits finished, whose handler reads the answer.
    answer_ = value;
    accept();
}

void UpdateReadyDialog::reject()
{
    // Nothing may interrupt an install under way.
    if (phase_ == Phase::installing)
        return;
    // QDialog sends Escape here. The answer stays unset, which showUpdateReadyDialog reports as
    // false.
    QDialog::reject();
}

// A second click during an install returns at once, so one install runs at a time; the error phase
// lets the button start another.
QCoro::Task<> UpdateReadyDialog::install()
{
    if (phase_ == Phase::installing)
        co_return;
    // The dialog can be destroyed while the install is awaited, so no member may be touched before
    // this pointer is checked.
    QPointer<UpdateReadyDialog> self(this);
    setPhase(Phase::installing);
    const UpdateResult<void> result = co_await install_();
    if (!self)
        co_return;
    if (result)
        answerWith(true);
    else
        setPhase(Phase::error);
}

void UpdateReadyDialog::setPhase(Phase phase)
{
    phase_ = phase;
    // The new phase is filled in while the contents are fully transparent, then faded in;
    // refreshing first would show the texts change.
    fadeValue_->jumpTo(0);
    refresh();
    fadeValue_->animateTo(1);
}

void UpdateReadyDialog::refresh()
{
    const Qv2Palette p(dark_);
    const auto& l10n = AppLocalizations::of(locale());
    auto* badge = static_cast<UpdateBadge*>(badge_);
    spinner_->setVisible(phase_ == Phase::installing);
    spinner_->setColor(p.greenChip().fg);
    buttons_->setVisible(phase_ != Phase::installing);
    later_->setLabel(l10n.updateLater());
    switch (phase_) {
    case Phase::prompt:
        badge->set(p.greenChip(), QStringLiteral("download"));
        title_->setText(l10n.updateReadyTitle());
        text_->setText(l10n.updateReadyBody());
        primary_->setLabel(l10n.updateRestartNow());
        break;
    case Phase::installing:
        badge->set(p.greenChip(), QString());
        title_->setText(l10n.updateInstallingTitle());
        text_->setText(l10n.updateInstallingBody());
        break;
    case Phase::error:
        badge->set(p.pillRed(), icons::warning());
        title_->setText(l10n.updateErrorTitle());
        text_->setText(l10n.updateErrorBody());
        primary_->setLabel(l10n.updateTryAgain());
        break;
    }
    title_->setFont(qv2Text(this, {.size = 18, .weight = weight::extraBold}).font(font()));
    text_->setFont(qv2Text(this, {.size = 14, .height = 1.5}).font(font()));
    QPalette tp = title_->palette();
    tp.setColor(QPalette::WindowText, p.heading());
    title_->setPalette(tp);
    QPalette bp = text_->palette();
    bp.setColor(QPalette::WindowText, p.muted());
    text_->setPalette(bp);
    // New texts or fonts can change the card's height, so it is measured again.
    place();
}

void UpdateReadyDialog::place()
{
    if (QWidget* window = parentWidget())
        setGeometry(window->rect());
    // Keeps 24 pixels free on each side up to a width of 400: a window of 360 gives 312, one of
    // 1000 gives 400, one of 48 or less gives 0.
    const int width = std::min(400, std::max(0, this->width() - 48));
    card_->setFixedWidth(width);
    card_->adjustSize();
    card_->move((this->width() - card_->width()) / 2, (height() - card_->height()) / 2);
    // The background is drawn at the card's geometry, so moving the card needs a repaint of the
    // dialog.
    update();
}

void UpdateReadyDialog::paintEvent(QPaintEvent*)
{
    const Qv2Palette p(dark_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBox(painter, QRectF(card_->geometry()), 20, p.card(), p.cardBorder());
}

bool UpdateReadyDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QDialog::eventFilter(watched, event);
}

void UpdateReadyDialog::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // refresh sets fonts on the labels and not on the dialog, so it does not lead back here.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::FontChange)
        refresh();
}

QCoro::Task<bool> showUpdateReadyDialog(QWidget* context, bool dark, UpdateInstallAction install)
{
    if (!context)
        co_return false;
    // Laid out in a filling modal, which dims the window under it.
    QPointer<UpdateReadyDialog> dialog;
    ResponsiveModal::openFilling(context->window(), [&](QWidget* host) -> QWidget* {
        dialog = new UpdateReadyDialog(host, dark, std::move(install));
        return dialog.data();
    });
    // Ends when the dialog finishes, or is destroyed with its window.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    // The first call wins. After Later, finished settles true and the deletion that follows calls
    // settle(false), which is ignored. The lambda shares ownership of the promise, so it works
    // after the dialog is gone.
    auto settle = [promise](bool answered) {
        if (promise->future().isFinished())
            return;
        promise->addResult(answered);
        promise->finish();
    };
    QObject::connect(dialog.data(), &QDialog::finished, dialog.data(), [dialog, settle] {
        settle(dialog->answer().value_or(false));
        if (auto* modal = ResponsiveModal::of(dialog))
            modal->dismiss();
        else
            dialog->deleteLater();
    });
    // Touches the promise alone, as the dialog's own members no longer exist when destroyed is
    // emitted.
    QObject::connect(dialog.data(), &QObject::destroyed, [settle] { settle(false); });
    dialog->show();
    dialog->raise();
    dialog->setFocus();
    co_return co_await promise->future();
}

} // namespace orv
