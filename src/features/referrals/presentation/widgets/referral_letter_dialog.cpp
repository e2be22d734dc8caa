/*
 * Runs the dialog that turns a typed reason into a drafted letter and hands the accepted text back
 * to its caller. The reason, loading and review pages share one body. generate() puts a request
 * into the bloc, the bloc's state changes come back through onState(), which stores the draft, and
 * refresh() then works out the page from the bloc's status, draft_ and editing_. Handlers
 * therefore change a flag and call refresh() instead of showing pages themselves. accept() closes
 * with the draft, after a second modal has asked about replacing a letter that already exists.
 */
#include "features/referrals/presentation/widgets/referral_letter_dialog.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "features/referrals/presentation/state/referral_bloc.h"
#include "features/referral_kit/presentation/entry/referral_kit_composer_parts.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/leave_guard.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"
#include "core/widgets/responsive_modal.h"

#include <QBoxLayout>
#include <QSizePolicy>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextBlock>

namespace orv {

namespace {

const AppLocalizations& referralLetterDialogTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }
// HexArgb keeps the alpha, which a plain name() would drop: black at alpha 128 becomes
// "#80000000", a form style sheets read.
QString referralLetterDialogCss(const QColor& c) { return c.name(QColor::HexArgb); }

// Hands the new page's layout back through column. The dialog's constructor passes the same
// variable for all three pages, so each page must be filled before the next call points it
// elsewhere.
QWidget* page(QWidget* parent, QVBoxLayout*& column)
{
    auto* w = new QWidget(parent);
    column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return w;
}

// "Replace your letter?" with Keep mine and Replace.
class LetterOverwriteConfirm final : public ReferralDialogCard {
public:
    // Both buttons answer through closeWith(), false for keeping and true for replacing. Labels
    // are created empty, and refresh() gives them their text and style.
    explicit LetterOverwriteConfirm(QWidget* parent) : ReferralDialogCard(380, parent)
    {
        setObjectName(QStringLiteral("LetterOverwriteConfirm"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(0);
        title_ = styledLabel(QString(), {}, this, {.wrap = true});
        column->addWidget(title_);
        column->addSpacing(8);
        text_ = styledLabel(QString(), {}, this, {.wrap = true});
        column->addWidget(text_);
        column->addSpacing(18);
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        keep_ = new Qv2RowButton(QString(), std::nullopt, Qv2SecondaryKind::ghost, [this] { closeWith(false); }, this);
        keep_->setObjectName(QStringLiteral("KeepMine"));
        replace_ = new Qv2RowButton(QString(), Qv2PrimaryKind::green, std::nullopt, [this] { closeWith(true); }, this);
        replace_->setObjectName(QStringLiteral("Replace"));
        for (Qv2RowButton* b : {keep_, replace_}) {
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            row->addWidget(b, 1);
        }
        column->addLayout(row);
        // The base constructor cannot reach this class's override, so the first fill happens here,
        // once the labels and buttons that refresh() writes to exist.
        refresh();
    }

protected:
    // Reads the locale and the palette again on each call, so it can be repeated after a language
    // or theme change.
    void refresh() override
    {
        const AppLocalizations& l10n = referralLetterDialogTexts(this);
        title_->setText(l10n.referralAiConfirmTitle());
        applyTextStyle(title_, qv2Text(this, {.size = 15, .weight = weight::extraBold, .color = &Qv2Palette::heading}));
        text_->setText(l10n.referralAiConfirmText());
        applyTextStyle(text_,
                       qv2Text(this, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted, .height = 1.45}));
        keep_->setLabel(l10n.referralAiConfirmKeep());
        replace_->setLabel(l10n.referralAiConfirmReplace());
    }

private:
    QLabel* title_;
    QLabel* text_;
    Qv2RowButton* keep_;
    Qv2RowButton* replace_;
};

} // namespace

ReferralAiLetterDialog::ReferralAiLetterDialog(ReferralBloc& bloc, qint64 patientId, qint64 visitId, bool hasLetter,
                                               QWidget* parent)
    : ReferralDialogCard(460, parent), bloc_(&bloc), patientId_(patientId), visitId_(visitId), hasLetter_(hasLetter)
{
    setObjectName(QStringLiteral("ReferralAiLetterDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setSpacing(0);
    head->addWidget(new ReferralIconTile(QStringLiteral("sparkles"), 30, 16, 9, this));
    head->addSpacing(10);
    title_ = styledLabel(QString(), {}, this, {.wrap = true});
    head->addWidget(title_, 1);
    // The cross closes with an empty result, which the caller sees as no letter. It goes through
    // the leave guard, while accept() calls closeWith() directly and so does not ask about the
    // typed reason.
    close_ = referralCloseControl(this, 6, ReferralClosePress::danger,
                                  [this] { leaveThroughGuard(this, [this] { closeWith({}); }); });
    close_->setObjectName(QStringLiteral("CloseLetterDialog"));
    labelIcon(close_, [c = close_] { return AppLocalizations::of(c->locale()).modalCloseTooltip(); });
    head->addWidget(close_);
    column->addLayout(head);
    column->addSpacing(16);

    // The three pages sit one below another in this layout, and showPhase() leaves just one
    // visible. Hidden widgets take no room in a layout, so its size hint is the height of the
    // current page.
    body_ = new QWidget(this);
    auto* stack = new QVBoxLayout(body_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    column->addWidget(body_);
    column->addStretch(1);

    QVBoxLayout* c = nullptr;
    loadingPage_ = page(body_, c);
    auto* loadingRow = new QHBoxLayout;
    loadingRow->setSpacing(12);
    auto* ring = new Qv2Spinner(18, 2, loadingPage_);
    ring->setColor(QColor::fromRgba(brand::primary));
    loadingRow->addWidget(ring);
    loadingLabel_ = styledLabel(QString(), {}, loadingPage_);
    loadingRow->addWidget(loadingLabel_, 1);
    c->addLayout(loadingRow);
    stack->addWidget(loadingPage_);

    reasonPage_ = page(body_, c);
    banner_ = new QWidget(reasonPage_);
    banner_->setObjectName(QStringLiteral("LetterErrorBanner"));
    auto* bannerRow = new QHBoxLayout(banner_);
    bannerRow->setContentsMargins(12, 10, 12, 10);
    bannerRow->setSpacing(8);
    // The palette is looked up while painting, so this icon needs no restyling in refresh().
    auto* warn = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        paintIcon(p, icons::warning(), QRectF(r), Qv2Palette::of(this).danger());
    }, banner_);
    warn->setFixedSize(16, 16);
    bannerRow->addWidget(warn, 0, Qt::AlignTop);
    bannerLabel_ = styledLabel(QString(), {}, banner_, {.wrap = true});
    bannerRow->addWidget(bannerLabel_, 1);
    c->addWidget(banner_);
    c->addSpacing(14);
    reasonLabel_ = styledLabel(QString(), {}, reasonPage_);
    c->addWidget(reasonLabel_);
    c->addSpacing(8);
    reason_ = new QPlainTextEdit(reasonPage_);
    reason_->setObjectName(QStringLiteral("LetterReason"));
    reason_->setTabChangesFocus(true);
    keepTextAtStartEdge(reason_);
    c->addWidget(reason_);
    c->addSpacing(8);
    note_ = styledLabel(QString(), {}, reasonPage_, {.wrap = true});
    c->addWidget(note_);
    c->addSpacing(18);
    // The lone primary button stands at the right edge in both languages.
    auto* buttonsBox = new QWidget(reasonPage_);
    auto* buttons = new QHBoxLayout(buttonsBox);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    cancel_ = new Qv2RowButton(QString(), std::nullopt, Qv2SecondaryKind::ghost, [this] { cancelEdit(); }, buttonsBox);
    primary_ = new Qv2RowButton(QString(), Qv2PrimaryKind::green, std::nullopt, [this] { generate(); }, buttonsBox);
    buttons->addWidget(cancel_, 1);
    buttons->addWidget(primary_, 1);
    c->addWidget(buttonsBox);
    stack->addWidget(reasonPage_);

    reviewPage_ = page(body_, c);
    reviewNote_ = styledLabel(QString(), {}, reviewPage_, {.wrap = true});
    c->addWidget(reviewNote_);
    c->addSpacing(8);
    reviewScroll_ = new QScrollArea(reviewPage_);
    reviewScroll_->setObjectName(QStringLiteral("LetterReview"));
    reviewScroll_->setWidgetResizable(true);
    reviewScroll_->setFrameShape(QFrame::NoFrame);
    reviewScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    review_ = styledLabel(QString(), {}, reviewScroll_, {.wrap = true});
    review_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Every line at the page's start edge, each read in its own script.
    review_->setAlignment(Qt::AlignTop);
    keepTextAtStartEdge(review_);
    review_->setContentsMargins(14, 12, 14, 12);
    reviewScroll_->setWidget(review_);
    c->addWidget(reviewScroll_);
    c->addSpacing(14);
    auto* reviewButtons = new QHBoxLayout;
    reviewButtons->setSpacing(10);
    regenerate_ = new Qv2RowButton(QString(), std::nullopt, Qv2SecondaryKind::ghost, [this] { regenerate(); }, reviewPage_);
    accept_ = new Qv2RowButton(QString(), Qv2PrimaryKind::green, std::nullopt, [this] { accept(); }, reviewPage_);
    for (Qv2RowButton* b : {regenerate_, accept_}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        reviewButtons->addWidget(b, 1);
    }
    c->addLayout(reviewButtons);
    stack->addWidget(reviewPage_);

    // The effect sits on the body alone, so the title and the cross stay fully opaque while a new
    // page fades in.
    fade_ = new QGraphicsOpacityEffect(body_);
    fade_->setOpacity(1);
    body_->setGraphicsEffect(fade_);
    fadeIn_ = new AnimatedValue(this, 1, 180, QEasingCurve::Linear, [this](double v) { fade_->setOpacity(v); });
    // Each animation step fixes the body's height and has the surrounding modal lay itself out
    // again, so the dialog grows and shrinks with its page. Without the relayout the modal would
    // not be told of the new height.
    height_ = new AnimatedValue(this, 0, 180, QEasingCurve::OutCubic, [this](double v) {
        body_->setFixedHeight(qRound(v));
        if (ResponsiveModal* modal = ResponsiveModal::of(this))
            modal->relayout();
    });

    // A typed reason asks before a click outside, Escape or the cross drops it.
    LeaveGuard::forTextFields(this, {reason_});
    // Refreshes only when the field passes between blank and filled, not on each keystroke: typing
    // "ab" into an empty field refreshes once, at "a". Spaces alone count as blank, the same test
    // generate() uses.
    connect(reason_, &QPlainTextEdit::textChanged, this, [this] {
        const bool has = !reason_->toPlainText().trimmed().isEmpty();
        if (has != hasReason_) {
            hasReason_ = has;
            refresh();
        }
    });
    connect(&bloc, &StateHolderBase::stateChanged, this, &ReferralAiLetterDialog::onState);
    // The bloc is shared, and failureMessage() and refresh() read its last operation and status as
    // this dialog's own, so a result left from earlier must not be taken for a new one. The
    // connection is made first so that a resulting state change reaches onState().
    bloc.add(ReferralActionStatusReset{});
    loadingPage_->hide();
    reviewPage_->hide();
    refresh();
    // refresh() has just started an animation towards the first page's height. Jumping there lets
    // the dialog open at full size instead of growing from 0.
    height_->jumpTo(body_->sizeHint().height());
}

// The switch has no default, so a compiler that checks enum switches can point out a phase added
// later. The reason phase leaves the switch and uses the final return.
QString ReferralAiLetterDialog::phaseKey() const
{
    switch (phase_) {
    case Phase::loading: return QStringLiteral("loading");
    case Phase::review: return QStringLiteral("review");
    case Phase::reason: break;
    }
    return QStringLiteral("reason");
}

// Gives a text only when the bloc's latest operation is a letter generation that ended in error,
// so failures of other operations stay out of this dialog. An error without details gets the same
// general text as the generation failure code, and other errors go through the resolver.
std::optional<QString> ReferralAiLetterDialog::failureMessage() const
{
    if (!bloc_)
        return std::nullopt;
    const ReferralTabState& s = bloc_->state();
    if (s.lastOp != ReferralOp::generateLetter || s.actionStatus != ReferralActionStatus::error)
        return std::nullopt;
    if (s.actionError && s.actionError->code == QLatin1String("LETTER_GENERATION_FAILED"))
        return referralLetterDialogTexts(this).referralAiFailed();
    if (!s.actionError)
        return referralLetterDialogTexts(this).referralAiFailed();
    return FailureResolver::toMessage(*s.actionError, referralLetterDialogTexts(this));
}

// Adds the phase check that failureMessage() lacks. refresh() can do without it because the banner
// is a child of the reason page and is hidden along with it.
std::optional<QString> ReferralAiLetterDialog::bannerText() const
{
    if (phase_ != Phase::reason)
        return std::nullopt;
    return failureMessage();
}

void ReferralAiLetterDialog::onState()
{
    if (!bloc_)
        return;
    const ReferralTabState& s = bloc_->state();
    // A draft is taken when its text is new or when the user is editing. The second case matters
    // when a regeneration returns the very same text: comparing alone would ignore it and leave
    // the reason page open.
    if (s.lastOp == ReferralOp::generateLetter && s.actionStatus == ReferralActionStatus::success
        && s.lastDraftLetter && (s.lastDraftLetter != draft_ || editing_)) {
        draft_ = s.lastDraftLetter;
        editing_ = false;
    }
    refresh();
}

void ReferralAiLetterDialog::generate()
{
    // Repeats the blank check behind the button's enabled state, so a direct call cannot send an
    // empty reason. The text is trimmed for the test only and is sent as typed. The loading page
    // appears once the bloc reports the operation in progress.
    if (!bloc_ || reason_->toPlainText().trimmed().isEmpty())
        return;
    reason_->clearFocus();
    bloc_->add(ReferralLetterDraftRequested{patientId_, visitId_, reason_->toPlainText()});
}

// Sends nothing yet: it reopens the reason page with the earlier text still in it. The draft is
// kept, so cancelEdit() can return to it.
void ReferralAiLetterDialog::regenerate()
{
    editing_ = true;
    refresh();
}

void ReferralAiLetterDialog::cancelEdit()
{
    editing_ = false;
    refresh();
}

QCoro::Task<> ReferralAiLetterDialog::accept()
{
    if (!draft_ || accepting_)
        co_return;
    // The dialog can be destroyed while the question is open, so members may be touched after the
    // await only if this pointer still holds. The letter is copied beforehand, so a draft arriving
    // meanwhile does not change what is handed over.
    QPointer<ReferralAiLetterDialog> self(this);
    const QString letter = *draft_;
    if (hasLetter_) {
        // Stops a second press from opening another question while the first one waits.
        accepting_ = true;
        const std::optional<bool> replace = co_await confirmLetterOverwrite(this);
        if (!self)
            co_return;
        accepting_ = false;
        // Dismissing the question gives an empty optional, which also differs from true, so it
        // counts as keeping the existing letter and leaves this dialog open.
        if (replace != true)
            co_return;
    }
    closeWith(letter);
}

void ReferralAiLetterDialog::showPhase(Phase phase)
{
    // Visibility is set on each call, but the fade runs only on a real change. Otherwise each
    // refresh() would make the current page blink.
    const bool changed = phase != phase_;
    phase_ = phase;
    loadingPage_->setVisible(phase == Phase::loading);
    reasonPage_->setVisible(phase == Phase::reason);
    reviewPage_->setVisible(phase == Phase::review);
    if (!changed)
        return;
    fade_->setOpacity(0);
    fadeIn_->jumpTo(0);
    fadeIn_->animateTo(1);
}

void ReferralAiLetterDialog::refresh()
{
    const AppLocalizations& l10n = referralLetterDialogTexts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    const QColor mint = QColor::fromRgba(brand::primary);
    title_->setText(l10n.referralAiTitle());
    applyTextStyle(title_, qv2Text(this, {.size = 15, .weight = weight::extraBold, .color = &Qv2Palette::heading}));

    loadingLabel_->setText(l10n.referralAiLoading());
    applyTextStyle(loadingLabel_, qv2Text(this, {.size = 13, .weight = weight::semibold, .color = &Qv2Palette::muted}));

    const std::optional<QString> failure = failureMessage();
    bannerLabel_->setText(failure.value_or(QString()));
    applyTextStyle(bannerLabel_,
                   qv2Text(this, {.size = 12.5, .weight = weight::semibold, .color = &Qv2Palette::danger, .height = 1.4}));
    banner_->setStyleSheet(QStringLiteral("#LetterErrorBanner{background:%1;border-radius:10px;}").arg(referralLetterDialogCss(pal.dangerBg())));
    banner_->setVisible(failure.has_value());
    // Item 0 is the banner and item 1 the gap below it. A hidden banner gives up its room but a
    // spacer does not, so the gap is collapsed by hand. Anything inserted above it in the
    // constructor shifts this index.
    if (auto* c = qobject_cast<QVBoxLayout*>(reasonPage_->layout()))
        if (QLayoutItem* gap = c->itemAt(1); gap && gap->spacerItem())
            gap->spacerItem()->changeSize(0, failure ? 14 : 0);
    reasonLabel_->setText(l10n.referralAiReasonLabel());
    applyTextStyle(reasonLabel_, qv2Text(this, {.size = 12.5, .weight = weight::bold, .color = &Qv2Palette::text}));
    reason_->setPlaceholderText(l10n.referralAiReasonHint());
    reason_->setFont(qv2Text(this, {.size = 13}).font(font()));
    // The field holds between three and five lines at 1.5 spacing, plus 24 for the 12 of padding
    // above and below: a line spacing of 16 gives 96 to 144.
    const int line = reason_->fontMetrics().lineSpacing();
    reason_->setMinimumHeight(int(line * 1.5 * 3) + 24);
    reason_->setMaximumHeight(int(line * 1.5 * 5) + 24);
    reason_->setStyleSheet(QStringLiteral("QPlainTextEdit{background:%1;color:%2;border:1px solid %3;border-radius:10px;"
                                          "padding:12px;}QPlainTextEdit:focus{border:1px solid %4;}")
                               .arg(referralLetterDialogCss(pal.mainBg()), referralLetterDialogCss(pal.text()), referralLetterDialogCss(pal.border()), referralLetterDialogCss(mint)));
    note_->setText(l10n.referralAiNote());
    applyTextStyle(note_, qv2Text(this, {.size = 11.5, .weight = weight::medium, .color = &Qv2Palette::muted, .height = 1.4}));
    const bool withDraft = draft_.has_value();
    cancel_->setVisible(withDraft);
    cancel_->setLabel(l10n.referralAiCancel());
    primary_->setLabel(failure ? l10n.referralAiTryAgain() : l10n.referralAiGenerate());
    primary_->setEnabled(hasReason_);
    // Alone, the primary button is 130 wide at the right edge in both
    // languages; beside Cancel both take half.
    primary_->parentWidget()->setLayoutDirection(withDraft ? layoutDirection() : Qt::LeftToRight);
    // setFixedWidth() in the other branch sets both minimum and maximum to 130, so both have to be
    // lifted before the button can stretch to its half.
    if (withDraft) {
        primary_->setMinimumWidth(0);
        primary_->setMaximumWidth(QWIDGETSIZE_MAX);
        primary_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        cancel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        primary_->setFixedWidth(130);
    }
    // An empty alignment lets the button fill its cell, while AlignRight keeps it at its own width
    // at the edge.
    if (auto* row = qobject_cast<QHBoxLayout*>(primary_->parentWidget()->layout()))
        row->setAlignment(primary_, withDraft ? Qt::Alignment() : Qt::AlignRight);

    reviewNote_->setText(l10n.referralAiReviewNote());
    applyTextStyle(reviewNote_, qv2Text(this, {.size = 11.5, .weight = weight::medium, .color = &Qv2Palette::muted}));
    if (review_->text() != draft_.value_or(QString()))
        review_->setText(draft_.value_or(QString()));
    applyTextStyle(review_, qv2Text(this, {.size = 13, .color = &Qv2Palette::text, .height = 1.55}));
    reviewScroll_->setStyleSheet(QStringLiteral("#LetterReview{background:transparent;border:1px solid %1;"
                                                "border-radius:10px;}")
                                     .arg(referralLetterDialogCss(pal.border())));
    reviewScroll_->viewport()->setAutoFillBackground(false);
    review_->setAutoFillBackground(false);
    // The box is as high as the draft at the box's width, up to its limit: the
    // scroll area's own size hint left most of a draft hidden behind its scrolling.
    const int frame = 2 * reviewScroll_->frameWidth();
    // The 40 is the column's left and right margin of 20 each, so a 460 wide dialog measures the
    // draft at 420 less the frame. This must follow the text and font changes above, since they
    // decide where lines wrap.
    const int inner = qMax(120, (width() > 0 ? width() : minimumWidth()) - 40 - frame);
    // Without a draft the label has no height for a width (-1): its own hint then.
    const int draftHeight = review_->heightForWidth(inner);
    // With no frame, a draft 180 high gets a box of 180, and one 400 high gets 260 and scrolls.
    reviewScroll_->setFixedHeight(qMin(260, (draftHeight >= 0 ? draftHeight : review_->sizeHint().height()) + frame));
    regenerate_->setLabel(l10n.referralAiRegenerate());
    accept_->setLabel(l10n.referralAiAccept());

    const bool busy = bloc_ && bloc_->state().lastOp == ReferralOp::generateLetter
        && bloc_->state().actionStatus == ReferralActionStatus::inProgress;
    // A running request wins over everything else. After a failure editing_ is still set or there
    // is no draft, so the reason page returns with the banner and the typed text, ready for
    // another try.
    const Phase next = busy ? Phase::loading : (!draft_ || editing_) ? Phase::reason : Phase::review;
    showPhase(next);
    // The layout must take in the pages just shown or hidden before its size hint is read as the
    // new target.
    body_->layout()->activate();
    const int target = body_->layout()->sizeHint().height();
    // refresh() runs on each state change, so an unchanged target must not restart the height
    // animation.
    if (qAbs(height_->target() - target) >= 1)
        height_->animateTo(target);
    update();
}

// Gives the accepted letter, or nothing when the dialog is closed without one. hasLetter comes
// before the ids here but last in the dialog's constructor. bool and qint64 convert silently, so a
// mixed-up order would still compile.
QCoro::Task<std::optional<QString>> showReferralAiLetterDialog(QWidget* context, ReferralBloc& bloc, bool hasLetter,
                                                               qint64 patientId, qint64 visitId)
{
    // The builder holds a guarded pointer instead of the reference, so if the bloc is gone when it
    // runs, it returns no dialog.
    QPointer<ReferralBloc> guard(&bloc);
    ResponsiveModal::Builder builder = [guard, hasLetter, patientId, visitId](QWidget* host) -> QWidget* {
        if (!guard)
            return nullptr;
        auto* dialog = new ReferralAiLetterDialog(*guard, patientId, visitId, hasLetter, host);
        // Leaves 48 of the window's width free on narrow windows: 400 gives a minimum of 352,
        // while 508 and above give the full 460.
        dialog->setMinimumWidth(qMin(460, host->window()->width() - 48));
        return dialog;
    };
    return showResponsiveModal<QString>(context, std::move(builder));
}

// True means replace and false means keep. An empty result means the question was closed
// unanswered, and callers have to treat that as keep, as accept() does.
QCoro::Task<std::optional<bool>> confirmLetterOverwrite(QWidget* context)
{
    ResponsiveModal::Builder builder = [](QWidget* host) -> QWidget* {
        auto* dialog = new LetterOverwriteConfirm(host);
        dialog->setMinimumWidth(qMin(380, host->window()->width() - 48));
        return dialog;
    };
    return showResponsiveModal<bool>(context, std::move(builder));
}

} // namespace orv
