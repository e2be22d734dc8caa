/*
 * Offers a second try after a failed check-in and watches the bloc's loaded state to learn how
 * that try ended. Each state change runs follow(), which renews the busy look and the inline
 * error, and then maybeResolve(), which ends the question when the entry has gone or has left
 * pending. Later, a vanished entry and an arrival meet in resolve(), where resolved_ lets one
 * outcome callback run. Nothing here hides or deletes the dialog, so that is left to whoever
 * supplies the callbacks.
 */
#include "features/queue/presentation/widgets/arrive_retry_dialog.h"

#include "features/queue/presentation/state/queue_v2_bloc.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/widgets/modal_kit/modal_actions.h"
#include "core/widgets/modal_kit/modal_shell.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

namespace {

// Accepts presses on its bare areas, so they end at the card instead of travelling up to the
// dialog.
class RetryCard final : public QWidget {
public:
    RetryCard(bool dark, QWidget* parent) : QWidget(parent), dark_(dark) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Qv2Palette p(dark_);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintBox(painter, QRectF(rect()), 16, p.card(), p.cardBorder());
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }

private:
    bool dark_;
};

} // namespace

ArriveRetryDialog::ArriveRetryDialog(QueueV2Bloc* bloc, qint64 entryId, qint64 patientId, bool dark,
                                     std::function<void(const QueueEntry&)> onArrived, std::function<void()> onLater,
                                     std::function<void()> onGone, QWidget* parent)
    : QWidget(parent), bloc_(bloc), entryId_(entryId), patientId_(patientId), dark_(dark),
      onArrived_(std::move(onArrived)), onLater_(std::move(onLater)), onGone_(std::move(onGone)),
      card_(new RetryCard(dark, this))
{
    const Qv2Palette p(dark);
    const AppLocalizations& l10n = AppLocalizations::of(parent ? parent->locale() : locale());
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(24, 22, 24, 24);
    column->setSpacing(14);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(10);
    const Qv2Pill amber = p.pillAmber();
    // The colours are captured by value because the painter runs long after the constructor's
    // palette is gone.
    auto* tile = new Qv2HoverBox([amber](QPainter& painter, const QRect& r, bool, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        paintBox(painter, QRectF(r), 8, amber.bg);
        paintIcon(painter, icons::warning(), QRectF(r.center().x() - 8, r.center().y() - 8, 16, 16), amber.fg);
    }, card_);
    tile->setFixedSize(30, 30);
    titleRow->addWidget(tile);
    titleRow->addWidget(styledLabel(l10n.queueRetryTitle(), qv2Text(this, {.size = 17, .weight = weight::extraBold,
                                                                             .color = &Qv2Palette::heading}),
                                    card_),
                        1);
    column->addLayout(titleRow);
    auto* message = styledLabel(l10n.queueRetryMessage(), qv2Text(this, {.size = 13.5, .color = &Qv2Palette::muted}), card_);
    message->setWordWrap(true);
    column->addWidget(message);
    // An empty, hidden place between message and buttons: follow() can put an error there without
    // rebuilding the column.
    errorSlot_ = new QWidget(card_);
    new QVBoxLayout(errorSlot_);
    errorSlot_->layout()->setContentsMargins(0, 0, 0, 0);
    errorSlot_->hide();
    column->addWidget(errorSlot_);
    // Later resolves at once. Check-in only sends the event and leaves the dialog open, since its
    // result arrives as a state change.
    actions_ = new ModalActions(l10n.queueRetryLater(), l10n.queueRetryCheckIn(),
                                [this] { resolve(onLater_); },
                                [this] {
                                           if (bloc_)
                                               bloc_->add(QueueV2ArriveRetryRequested{entryId_, patientId_});
                                       },
                                       false, false, dark, card_);
    column->addWidget(actions_);
    if (bloc) {
        QObject::connect(bloc, &StateHolderBase::stateChanged, this, [this] {
            follow();
            maybeResolve();
        });
    }
    // Only the look is set here. Resolving would run a callback while the dialog is still being
    // constructed, so that first check waits for showEvent().
    follow();
}

void ArriveRetryDialog::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // After the first frame, as every later loaded state does.
    QTimer::singleShot(0, this, [this] { maybeResolve(); });
}

void ArriveRetryDialog::follow()
{
    const auto* s = bloc_ ? std::get_if<QueueV2Loaded>(&bloc_->state()) : nullptr;
    actions_->setBusy(s && s->mutatingIds.contains(entryId_));
    // The error label is made anew for each state, so a message from an earlier try cannot stay
    // beside a newer one. Deleting the widget also takes it out of the slot's layout.
    delete inlineError_;
    inlineError_ = nullptr;
    const std::optional<Failure> failure = s && s->arriveRetry ? s->arriveRetry->failure : std::nullopt;
    if (failure) {
        inlineError_ = new ModalInlineError(FailureResolver::toMessage(*failure, AppLocalizations::of(locale())),
                                            dark_, errorSlot_);
        errorSlot_->layout()->addWidget(inlineError_);
    }
    errorSlot_->setVisible(failure.has_value());
}

// A state that is not loaded decides nothing: during a reload the entry cannot be looked up, which
// must not be taken for the entry being gone.
void ArriveRetryDialog::maybeResolve()
{
    if (resolved_ || !bloc_)
        return;
    const auto* s = std::get_if<QueueV2Loaded>(&bloc_->state());
    if (!s)
        return;
    const QueueEntry* entry = s->entry(entryId_);
    if (!entry) {
        resolve(onGone_);
        return;
    }
    if (entry->state != QueueEntryState::pending) {
        // Copied because entry points into the bloc's state, and resolve() sends an event that may
        // replace that state before the callback reads it.
        const QueueEntry arrived = *entry;
        resolve([this, arrived] {
            if (onArrived_)
                onArrived_(arrived);
        });
    }
}

void ArriveRetryDialog::resolve(const std::function<void()>& action)
{
    if (resolved_)
        return;
    // Set before the event goes out: if the bloc changes state at once, maybeResolve() is entered
    // again and stops at this flag. The action comes last, after the dialog's own work is done.
    resolved_ = true;
    if (bloc_)
        bloc_->add(QueueV2ArriveRetryDismissed{});
    if (action)
        action();
}

// The barrier keeps its taps: only the dialog's own buttons resolve it.
void ArriveRetryDialog::mousePressEvent(QMouseEvent* e) { e->accept(); }

void ArriveRetryDialog::resizeEvent(QResizeEvent*)
{
    // At most 400 wide, centred: in a window 1000 wide whose margins leave room for that, the card
    // starts at 300. The layout gives no height for a width unless something in it wraps, hence
    // the fallback to the size hint.
    const int width = std::min(400, this->width() - 2 * ModalShell::kSideMargin);
    const int height = card_->layout()->heightForWidth(width) > 0 ? card_->layout()->heightForWidth(width)
                                                                   : card_->sizeHint().height();
    card_->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

} // namespace orv
