/*
 * Asks whether to end a visit and runs the given action while the question stays open. A tap on
 * the confirm button goes through confirm() to runConfirm(), which awaits the action and then
 * either answers the modal with true or shows the failure and offers a retry. busy_ and error_ are
 * the state behind this: setBusy() changes them together, and refresh() carries them into the
 * labels, tap handlers, spinner and modal layout. show() hosts the card through askCardQuestion()
 * and sends the modal's dismiss requests to reject().
 */
#include "core/widgets/end_visit_dialog.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/logger.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>

#include <exception>

namespace orv {

namespace {

const Logger& log()
{
    static const Logger l(QStringLiteral("EndVisitDialog"));
    return l;
}

// A rounded box with a warning icon and a wrapped text (notice, unsaved
// work, error).
class WarningBox : public QWidget {
public:
    // The pill comes as a function, not as colours, so painting and restyle() ask for it again and
    // follow the palette in use.
    WarningBox(std::function<Qv2Pill()> pill, TextSpec spec, QWidget* parent)
        : QWidget(parent), pill_(std::move(pill)), spec_(spec)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(8);
        icon_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
            paintIcon(p, icons::warning(), r, pill_().fg);
        }, this);
        icon_->setFixedSize(16, 16);
        row->addWidget(icon_, 0, Qt::AlignTop);
        label_ = new QLabel(this);
        label_->setWordWrap(true);
        row->addWidget(label_, 1);
    }
    QLabel* label() const { return label_; }
    // Fills the colour into a copy of spec_ and applies it to the label. The constructor leaves
    // the label unstyled, so a new box needs this call once before it shows.
    void restyle()
    {
        TextSpec s = spec_;
        s.color = pill_().fg;
        applyTextStyle(label_, qv2Text(this, s));
        icon_->update();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintBox(p, rect(), 10, pill_().bg);
    }

private:
    std::function<Qv2Pill()> pill_;
    TextSpec spec_;
    QWidget* icon_;
    QLabel* label_;
};

} // namespace

// One source for the badge, the confirm button and its spinner, so the three stay in the same
// colours.
EndVisitButtonColors endVisitButtonColors(bool isDark)
{
    const Qv2Palette p(isDark);
    return {p.endVisitBg(), p.endVisitFg(), p.endVisitHover()};
}

EndVisitDialog::EndVisitDialog(QString fullName, ConfirmAction onConfirm, std::optional<QString> unsavedWork,
                               std::optional<QString> notice, QWidget* parent)
    : QWidget(parent), fullName_(std::move(fullName)),
      onConfirm_(std::move(onConfirm)), unsavedWork_(std::move(unsavedWork)), notice_(std::move(notice)),
      enter_(new AnimatedValue(this, 0.0, 240, QEasingCurve::OutExpo, [this](double) {
          // The badge grows with the entrance: it is painted again at each step.
          if (badge_)
              badge_->update();
      }))
{
    markModalCard(this, {.border = true, .inset = 0.5});
    setObjectName(QStringLiteral("EndVisitDialog"));
    setMaximumWidth(400);
    // askCardQuestion() sets the same widths for its default of 400; here they also cover a card
    // made without it. With no parent to measure, 400 stands.
    setMinimumWidth(qMin(400, parent ? parent->window()->width() - 48 : 400));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    badge_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        const auto c = endVisitButtonColors(Qv2Palette::of(this).isDark());
        // The badge grows in over the later part of the entrance.
        const double t = qBound(0.0, (enter_->value() - 0.25) / 0.75, 1.0);
        // The badge stays at size 0 until the entrance passes 0.25. At 0.625, t is 0.5, and the
        // exponential curve already gives about 0.97 of the full size.
        const double s = QEasingCurve(QEasingCurve::OutExpo).valueForProgress(t);
        // Scaling works from the origin, so the centre is moved there and back; otherwise the
        // badge would grow out of a corner.
        p.translate(r.center());
        p.scale(s, s);
        p.translate(-r.center());
        paintBox(p, r, 8, c.background);
        paintIcon(p, icons::check(), QRectF(r).adjusted(7, 7, -7, -7), c.foreground);
    }, this);
    badge_->setFixedSize(30, 30);
    header->addWidget(badge_);
    title_ = new QLabel(this);
    header->addWidget(title_, 1);
    column->addLayout(header);

    column->addSpacing(14);
    question_ = new QLabel(this);
    question_->setWordWrap(true);
    column->addWidget(question_);
    column->addSpacing(4);
    explanation_ = new QLabel(this);
    explanation_->setWordWrap(true);
    column->addWidget(explanation_);

    auto amber = [this] { return Qv2Palette::of(this).pillAmber(); };
    const TextSpec amberText{.size = 12.5, .weight = weight::semibold, .height = 1.4};
    if (notice_) {
        column->addSpacing(16);
        auto* box = new WarningBox(amber, amberText, this);
        noticeBox_ = box;
        noticeLabel_ = box->label();
        column->addWidget(box);
    }
    if (unsavedWork_) {
        column->addSpacing(16);
        auto* box = new WarningBox(amber, amberText, this);
        unsavedBox_ = box;
        unsavedLabel_ = box->label();
        column->addWidget(box);
    }
    auto* errorArea = new QWidget(this);
    auto* errorColumn = new QVBoxLayout(errorArea);
    // The 16 gap is a margin inside the area that gets hidden, so it goes away with the error. The
    // boxes above are there for good once made and can use plain spacing.
    errorColumn->setContentsMargins(0, 16, 0, 0);
    auto* errorBox = new WarningBox([this] { return Qv2Palette::of(this).pillRed(); },
                                    TextSpec{.size = 13, .weight = weight::semibold}, errorArea);
    errorColumn->addWidget(errorBox);
    errorBox_ = errorArea;
    errorLabel_ = errorBox->label();
    errorBox_->hide();
    column->addWidget(errorBox_);

    column->addSpacing(22);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    cancel_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool hovered, bool) {
        const Qv2Palette pal = Qv2Palette::of(this);
        // Set before anything is drawn, so the box and its caption fade together.
        if (busy_)
            p.setOpacity(0.5);
        paintBox(p, r, 10, hovered && !busy_ ? pal.btnHover() : pal.btnGhostBg(), pal.btnGhostBorder());
        paintRow(p, cancel_, r, {RowPiece::text(AppLocalizations::of(locale()).endVisitCancel(),
                                                qv2Text(this, {.size = 13.5, .weight = weight::semibold,
                                                               .color = &Qv2Palette::btnText}))});
    }, this);
    confirm_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool hovered, bool) {
        const auto c = endVisitButtonColors(Qv2Palette::of(this).isDark());
        paintBox(p, r, 10, hovered && !busy_ ? c.hover : c.background);
        // While busy the caption is left out, as the spinner turns in its place.
        if (!busy_)
            paintRow(p, confirm_, r, {RowPiece::text(confirmLabel(), qv2Text(this, {.size = 13.5, .weight = weight::bold,
                                                                                  .color = c.foreground}))});
    }, this);
    for (auto* b : {cancel_, confirm_}) {
        b->setFixedHeight(44);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(b, 1);
    }
    // A child of the button but in no layout, so refresh() has to place it by hand.
    spinner_ = new Qv2Spinner(18, 2, confirm_);
    spinner_->hide();
    column->addLayout(buttons);
    // Comes last: refresh() uses the labels, the error area, both buttons and the spinner without
    // testing them for null.
    refresh();
}

// Taken away without an answer (its page went): the modal ends as cancelled.
EndVisitDialog::~EndVisitDialog()
{
    if (auto* modal = ResponsiveModal::of(parentWidget()))
        modal->finish(false);
}

double EndVisitDialog::entrance() const { return enter_->value(); }

// A stored error turns the caption into the retry one; the next run clears the error and with it
// the caption.
QString EndVisitDialog::confirmLabel() const
{
    const AppLocalizations& l10n = AppLocalizations::of(locale());
    return error_ ? l10n.endVisitRetry() : l10n.endVisitTitle();
}

// Brings the whole card in line with the current language, palette, busy_ and error_. It sets
// everything from those each time, so it can be called again after a change to one of them.
void EndVisitDialog::refresh()
{
    const Qv2Palette p = Qv2Palette::of(this);
    const AppLocalizations& l10n = AppLocalizations::of(locale());
    title_->setText(l10n.endVisitTitle());
    applyTextStyle(title_, qv2Text(this, {.size = 17, .weight = weight::extraBold, .color = &Qv2Palette::heading,
                                          .letterSpacing = -0.3}));
    question_->setText(l10n.endVisitQuestion(fullName_));
    applyTextStyle(question_, qv2Text(this, {.size = 13.5, .weight = weight::semibold, .color = &Qv2Palette::text, .height = 1.5}));
    explanation_->setText(l10n.endVisitExplanation());
    applyTextStyle(explanation_, qv2Text(this, {.size = 12.5, .weight = weight::medium, .color = &Qv2Palette::muted, .height = 1.5}));
    // The box was made only if notice_ held a value, so the dereference below has one; the unsaved
    // work box follows the same rule.
    if (noticeBox_) {
        noticeLabel_->setText(*notice_);
        static_cast<WarningBox*>(noticeBox_)->restyle();
    }
    if (unsavedBox_) {
        unsavedLabel_->setText(l10n.endVisitUnsavedWork(*unsavedWork_));
        static_cast<WarningBox*>(unsavedBox_)->restyle();
    }
    // errorBox_ is the outer area with the gap, not the WarningBox; that one is reached as the
    // label's parent.
    static_cast<WarningBox*>(errorLabel_->parentWidget())->restyle();
    errorLabel_->setText(error_.value_or(QString()));
    errorBox_->setVisible(error_.has_value());

    // An empty handler takes the tap away during the action. confirm() and reject() test busy_ as
    // well, since a dismiss request reaches reject() without a tap.
    cancel_->setOnTap(busy_ ? std::function<void()>() : [this] { answer(false); });
    confirm_->setOnTap(busy_ ? std::function<void()>() : [this] { confirm(); });
    if (busy_)
        confirm_->setCursor(Qt::WaitCursor);
    spinner_->setColor(endVisitButtonColors(p.isDark()).foreground);
    // Centres the 18 spinner in the 44 high button: at a width of 170 it stands at 76, 13. The
    // width is read anew on each refresh, so the call that sets busy_ uses the laid-out one.
    spinner_->move((confirm_->width() - 18) / 2, (44 - 18) / 2);
    spinner_->setVisible(busy_);
    cancel_->update();
    confirm_->update();
    updateGeometry();
    // An error that appears, or longer words in another language, can change the height the card
    // needs, so the modal lays it out again.
    if (auto* modal = ResponsiveModal::of(this))
        modal->relayout();
}

void EndVisitDialog::setBusy(bool busy, std::optional<QString> error)
{
    busy_ = busy;
    error_ = std::move(error);
    refresh();
}

void EndVisitDialog::confirm()
{
    if (busy_)
        return;
    // The returned task is dropped on purpose of the flow: a QCoro coroutine starts at once and
    // runs on without its task object.
    runConfirm();
}

QCoro::Task<> EndVisitDialog::runConfirm()
{
    // The dialog can be deleted while the action is awaited. After the await, members are touched
    // only once this pointer has been tested.
    QPointer<EndVisitDialog> self(this);
    // Passing no error clears the one from a failed try, so its box is gone while the retry runs.
    setBusy(true, std::nullopt);
    Result<void> result;
    try {
        result = co_await onConfirm_();
    } catch (const std::exception& e) {
        log().severe(QStringLiteral("end-visit confirm threw"), QString::fromUtf8(e.what()));
        // An exception becomes an ordinary failure, so the code below still runs and ends the busy
        // state; without that, both buttons would stay dead.
        result = fail(Failure::unexpected());
    } catch (...) {
        log().severe(QStringLiteral("end-visit confirm threw"), QStringLiteral("unknown exception"));
        result = fail(Failure::unexpected());
    }
    // The visit has ended or not, shown or not: the answer always comes.
    if (!self)
        co_return;
    // A failure keeps the dialog open with its message, and both buttons work again for a retry or
    // a cancel.
    if (!result) {
        setBusy(false, FailureResolver::toMessage(result.error(), AppLocalizations::of(locale())));
        co_return;
    }
    // Busy stays set until the dialog is gone.
    answer(true);
}

// Finishes the surrounding modal with the answer; a dialog used without one is only hidden, and
// the answer goes nowhere.
void EndVisitDialog::answer(bool ended)
{
    if (auto* modal = ResponsiveModal::of(this))
        modal->finish(ended);
    else
        hide();
}

// Ignored while the action runs: closing then would report false for a visit that may still end.
void EndVisitDialog::reject()
{
    if (busy_)
        return;
    answer(false);
}

void EndVisitDialog::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Without motion the card starts at its final state. The test for 0 starts the entrance once,
    // so a later show does not play it again.
    if (!Motion::enabled())
        enter_->jumpTo(1.0);
    else if (enter_->value() == 0.0)
        enter_->animateTo(1.0);
}

void EndVisitDialog::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Label texts and styles are stored in the labels, so a new palette or language has to be
    // applied to them again.
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::LocaleChange)
        refresh();
}

// Completes with true only after the action has succeeded; a cancel, or a modal that could not
// open, gives false.
QCoro::Task<bool> EndVisitDialog::show(QWidget* context, QString fullName, ConfirmAction onConfirm,
                                       std::optional<QString> unsavedWork, std::optional<QString> notice)
{
    return askCardQuestion(context, [fullName, onConfirm, unsavedWork, notice](QWidget* host) -> QWidget* {
        auto* dialog = new EndVisitDialog(fullName, onConfirm, unsavedWork, notice, host);
        if (auto* modal = ResponsiveModal::of(host)) {
            // Only Cancel and Escape close it, and not while the action runs.
            modal->setBarrierDismisses(false);
            // The modal keeps the callback below, which may be called after the dialog is gone;
            // the guarded pointer is null by then.
            QPointer<EndVisitDialog> guarded(dialog);
            modal->setDismissRequest([guarded] {
                if (guarded)
                    guarded->reject();
            });
        }
        return dialog;
    });
}

} // namespace orv
