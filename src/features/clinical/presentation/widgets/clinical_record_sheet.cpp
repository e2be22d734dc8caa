/*
 * Shows a modal in which the writable clinical stages are filled in and saved. The static show()
 * opens the modal and wires its dismissal to the body, which holds the state: a shared draft set,
 * the current step and the saving flag. Field callbacks write into the draft set, and
 * refreshFields() and refreshControls() then push its drafts, errors and emptiness back into the
 * widgets. New stages from the stream replace the whole stage area, while a step change swaps only
 * the current block. Saving checks all drafts first and then runs in a static coroutine that can
 * outlive the widget; its outcome decides whether the sheet stays, moves to the next step or
 * closes.
 */
#include "features/clinical/presentation/widgets/clinical_record_sheet.h"

#include "features/clinical/presentation/widgets/clinical_component_field.h"
#include "features/clinical/presentation/widgets/clinical_display_bits.h"
#include "features/clinical/presentation/widgets/clinical_field_spec.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/discard_widget.h"
#include "core/widgets/leave_guard.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <utility>

namespace orv {

namespace {

QColor clinicalRecordSheetPrimary() { return QColor::fromRgba(brand::primary); }

const AppLocalizations& clinicalRecordSheetTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }

// The slide of a new step: its block fades in while it moves in from 5 %
// of its width. The layout sizes the block; the animation only offsets it.
class SlideHost : public QWidget {
public:
    explicit SlideHost(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this))
    {
        layout_->setContentsMargins(0, 0, 0, 0);
    }

    void setChild(QWidget* child, bool forward, bool animate)
    {
        discardWidget(child_);
        child_ = child;
        layout_->addWidget(child_);
        child_->show();
        if (!animate || !Motion::enabled())
            return;
        // The effect starts fully transparent, so the new block does not flash at full opacity
        // before the first animation tick.
        auto* fade = new QGraphicsOpacityEffect(child_);
        fade->setOpacity(0);
        child_->setGraphicsEffect(fade);
        const int direction = forward ? 1 : -1;
        // Animation and connections belong to the child, so discarding the block in the middle of
        // a slide ends them with it.
        auto* anim = new QVariantAnimation(child_);
        anim->setStartValue(0.0);
        anim->setEndValue(1.0);
        anim->setDuration(220);
        QPointer<QWidget> target = child_;
        connect(anim, &QVariantAnimation::valueChanged, child_, [target, fade, direction](const QVariant& v) {
            const double t = v.toDouble();
            fade->setOpacity(t);
            // Going forward, a block 400 wide starts 20 px to the right of its place, is 10 px
            // away at t = 0.5 and arrives at 0; going back it comes from the left. Only x is
            // changed, y stays as the layout set it.
            target->move(int(target->width() * 0.05 * (1.0 - t)) * direction, target->y());
        });
        // Removing the effect deletes the object behind fade. This is possible only here, after
        // the last valueChanged has used it.
        connect(anim, &QVariantAnimation::finished, child_, [target] { target->setGraphicsEffect(nullptr); });
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    }
    QWidget* child() const { return child_; }

private:
    QVBoxLayout* layout_;
    QWidget* child_ = nullptr;
};

// A bordered 44 px button of the step row.
Qv2Hover* navButton(QWidget* owner, std::function<bool()> enabled, std::function<RowPieces(const TextStyle&)> content)
{
    // enabled() and content() are evaluated on every paint, so a repaint is enough to show a new
    // step or language. The tap handler is not set here; refreshControls() assigns it.
    auto* button = new Qv2HoverBox([owner, enabled, content](QPainter& p, const QRect& r, bool hovered, bool) {
        const Qv2Palette pal = Qv2Palette::of(owner);
        const bool on = enabled();
        paintBox(p, r, 12, on && hovered ? pal.btnHover() : pal.btnGhostBg(), pal.btnGhostBorder());
        const QColor color = on ? pal.btnText() : pal.mutedLight();
        paintRow(p, owner, r, content(qv2Text(owner, {.size = 13.5, .weight = weight::bold, .color = color})));
    }, owner);
    button->setFixedHeight(44);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

// ---- ClinicalRecordSheet

QList<clinical::StageView> ClinicalRecordSheet::writableOnly(const QList<clinical::StageView>& stages,
                                                             const std::optional<QSet<QString>>& onlyStages)
{
    QList<clinical::StageView> out;
    for (const auto& s : stages) {
        // Without a set each writable stage passes; a set that is present but empty lets none
        // through.
        if (s.writable && (!onlyStages || onlyStages->contains(s.stage)))
            out << s;
    }
    return out;
}

QCoro::Task<> ClinicalRecordSheet::show(QWidget* context, Options options)
{
    // Checked before the modal is built, so that no empty sheet appears. The body applies the same
    // filter again to its own copy of the options.
    if (writableOnly(options.stages, options.onlyStages).isEmpty())
        co_return;
    auto builder = [options](QWidget* host) -> QWidget* {
        const ResponsiveModal* modal = ResponsiveModal::of(host);
        // Without an enclosing modal this is false, and the body takes the dialog layout without a
        // drag handle.
        const bool sheet = modal && modal->form() == ResponsiveModal::Form::sheet;
        auto* body = new ClinicalRecordSheetBody(options, sheet, host);
        QObject::connect(body, &ClinicalRecordSheetBody::closeRequested, body, [body] {
            if (auto* m = ResponsiveModal::of(body))
                m->finish();
        });
        // Dismissal by the modal is routed to the body instead of closing directly, so that
        // unsaved drafts can raise the discard question and a running save can finish. The guarded
        // pointer covers a request that arrives after the body is gone.
        if (auto* m = ResponsiveModal::of(host)) {
            QPointer<ClinicalRecordSheetBody> guarded(body);
            m->setDismissRequest([guarded] {
                if (guarded)
                    guarded->requestDismiss();
            });
        }
        return body;
    };
    (void)co_await showResponsiveModal<bool>(context, builder);
}

// ---- ClinicalRecordSheetBody

ClinicalRecordSheetBody::ClinicalRecordSheetBody(ClinicalRecordSheet::Options options, bool dragHandle, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), dragHandle_(dragHandle),
      drafts_(std::make_shared<ClinicalDraftSet>(*options_.clock))
{
    markModalCard(this, {.sheetFill = true, .border = true, .inset = 0.5});
    setObjectName(QStringLiteral("ClinicalRecordSheet"));
    // The condition is evaluated when leaving is attempted, not now. A running save counts as
    // unsaved work even if no draft is left.
    guard_ = new LeaveGuard(this, [this] { return saving_ || !drafts_->isEmpty(); }, [](const AppLocalizations& l) {
        return LeaveQuestion{l.clinicalRecordDiscardTitle(), l.clinicalRecordDiscardBody(),
                             l.clinicalRecordDiscardKeep(), l.clinicalRecordDiscardConfirm()};
    });
    if (!dragHandle_)
        setMaximumWidth(480);
    // The draft set gets the filtered stages before the step is chosen, because step_ is an index
    // into that filtered list and not into options_.stages.
    drafts_->setStages(ClinicalRecordSheet::writableOnly(options_.stages, options_.onlyStages), locale());
    const auto& offered = drafts_->stages();
    // Opens at the first stage that is not yet satisfied: with satisfied, satisfied, open the step
    // is 2. If all are satisfied, or there are none, it is 0.
    const auto first = std::find_if(offered.cbegin(), offered.cend(), [](const auto& s) { return !s.satisfied; });
    step_ = first == offered.cend() ? 0 : int(first - offered.cbegin());

    auto* outer = new QVBoxLayout(this);
    // Inside the card's border and clear of its rounded corners, where the scroll bar runs.
    if (dragHandle_)
        outer->setContentsMargins(0, 0, 0, 0);
    else
        outer->setContentsMargins(1, 12, 2, 12);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll);
    content_ = content;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(dragHandle_ ? 20 : 19, dragHandle_ ? 10 : 8, dragHandle_ ? 20 : 18, dragHandle_ ? 20 : 8);
    column->setSpacing(14);

    if (dragHandle_) {
        handle_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
            paintBox(p, r, 2, Qv2Palette::of(this).divider());
        }, content);
        handle_->setFixedSize(40, 4);
        column->addWidget(handle_, 0, Qt::AlignHCenter);
    }
    auto* header = new QHBoxLayout;
    title_ = new QLabel(content);
    header->addWidget(title_, 1);
    close_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool hovered, bool) {
        const Qv2Palette pal = Qv2Palette::of(this);
        if (hovered)
            paintBox(p, r, 8, pal.btnHover());
        paintIcon(p, icons::close(), QRectF(r).adjusted(8, 8, -8, -8), hovered ? pal.text() : pal.muted());
    }, content);
    close_->setObjectName(QStringLiteral("closeSheet"));
    close_->setFixedSize(32, 32);
    close_->setOnTap([this] { requestDismiss(); });
    header->addWidget(close_, 0, Qt::AlignVCenter);
    column->addLayout(header);
    if (options_.appOutdated)
        column->addWidget(new ClinicalOutdatedNotice(true, {}, false, content));

    // A fixed slot for the replaceable stage area. rebuildStages() can exchange its content while
    // the header above and the save button below stay in place.
    stagesSlot_ = new QVBoxLayout;
    stagesSlot_->setSpacing(14);
    column->addLayout(stagesSlot_);

    save_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool hovered, bool) {
        const Qv2Palette pal = Qv2Palette::of(this);
        // Read at paint time, so refreshControls() only has to call update(). While saving, the
        // button keeps its filled look but draws no label, leaving the middle free for the
        // spinner.
        const bool enabled = !drafts_->isEmpty() && !saving_;
        if (enabled || saving_)
            paintBox(p, r, 12, QColor::fromRgba(hovered && enabled ? brand::primaryDark : brand::primary));
        else
            paintBox(p, r, 12, pal.btnGhostBg(), pal.btnGhostBorder());
        if (!saving_)
            paintRow(p, this, r, {RowPiece::text(saveLabel(), qv2Text(this, {.size = 14, .weight = weight::bold,
                                                                            .color = enabled ? QColor(Qt::white)
                                                                                             : pal.mutedLight()}))});
    }, content);
    save_->setObjectName(QStringLiteral("saveSheet"));
    save_->setFixedHeight(46);
    save_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    spinner_ = new Qv2Spinner(18, 2, save_);
    spinner_->setColor(Qt::white);
    spinner_->hide();
    column->addSpacing(6);
    column->addWidget(save_);
    column->addStretch(1);
    scroll->setWidget(content);
    // The scroll area fills the widget it is given: the card painted below must show through.
    content->setAutoFillBackground(false);
    outer->addWidget(new ClinicalSendingProvider(options_.sending, scroll, this));

    // Subscribed only once the slot, the save button and the spinner exist, because onStages()
    // ends in code that uses all three. A stream error is dropped and the stages shown last
    // remain.
    stagesSub_ = options_.stagesStream.listen([this](const QList<clinical::StageView>& s) { onStages(s); },
                                              [](const std::exception_ptr&) {});
    restyle();
    // Comes last in the construction, since it fills stagesSlot_ and then updates save_ and
    // spinner_.
    rebuildStages();
}

ClinicalRecordSheetBody::~ClinicalRecordSheetBody() = default;

QSize ClinicalRecordSheetBody::sizeHint() const
{
    // As tall as the content at the width it gets; the scroll area inside
    // only scrolls when the window is shorter.
    const int w = dragHandle_ ? std::max(width(), 320) : 480;
    // The content is measured at the width left inside the outer margins. In the dialog form these
    // are 1 and 2 px, so the content is measured at 480 - 3 = 477.
    const QMargins m = layout()->contentsMargins();
    const int inner = w - m.left() - m.right();
    const int h = content_->hasHeightForWidth() ? content_->heightForWidth(inner) : content_->sizeHint().height();
    return {w, std::max(h, content_->sizeHint().height()) + m.top() + m.bottom()};
}

QString ClinicalRecordSheetBody::saveLabel() const
{
    return drafts_->isEmpty() && !saving_ ? clinicalRecordSheetTexts(this).clinicalRecordNothingToSave() : clinicalRecordSheetTexts(this).clinicalRecordSave();
}

QList<ClinicalComponentField*> ClinicalRecordSheetBody::fields() const
{
    QList<ClinicalComponentField*> out;
    // The list holds guarded pointers; entries whose field has been destroyed are null and are
    // left out.
    for (const auto& f : fields_) {
        if (f)
            out << f.data();
    }
    return out;
}

void ClinicalRecordSheetBody::onStages(const QList<clinical::StageView>& stages)
{
    drafts_->setStages(ClinicalRecordSheet::writableOnly(stages, options_.onlyStages), locale());
    // Keeps the index valid when the list shrinks: step 3 of a list that now has two stages
    // becomes 1, and an empty list gives 0. The position is kept, not the stage, so after a
    // reordering another stage may be at that step.
    step_ = std::clamp(step_, 0, std::max(0, int(drafts_->stages().size()) - 1));
    rebuildStages();
}

void ClinicalRecordSheetBody::onChanged(const QString& componentId, const std::optional<Json>& value)
{
    // The draft set is changed first because both refreshes read from it: the fields take their
    // draft and error, the save button its enabled state.
    drafts_->change(componentId, value, locale());
    refreshFields();
    refreshControls();
}

QWidget* ClinicalRecordSheetBody::stageBlock(const clinical::StageView& stage, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    // The satisfied flag is copied into the painter, so the dot changes only when the block is
    // built anew. The muted divider colour means satisfied, the primary colour still open.
    auto* dot = new Qv2HoverBox([block, satisfied = stage.satisfied](QPainter& p, const QRect& r, bool, bool) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(satisfied ? Qv2Palette::of(block).divider() : clinicalRecordSheetPrimary());
        p.drawEllipse(QRectF(r));
    }, block);
    dot->setFixedSize(7, 7);
    head->addWidget(dot, 0, Qt::AlignVCenter);
    auto* label = styledLabel(clinicalLabel(locale(), stage.labelAr, stage.labelEn).toUpper(),
                              qv2Text(block, {.size = 12, .weight = weight::extraBold,
                                              .color = Qv2Palette::of(this).navText(), .letterSpacing = 1.2}),
                              block);
    label->setObjectName(QStringLiteral("stageLabel"));
    head->addWidget(label, 1);
    column->addLayout(head);
    const ClinicalFieldCallbacks callbacks{[this](const QString& id, const std::optional<Json>& v) { onChanged(id, v); },
                                           [this](const QString& id) {
                                               drafts_->edit(id);
                                               refreshFields();
                                           }};
    // Fields are appended, so that an unstepped sheet can collect them over its blocks. The caller
    // therefore has to clear fields_ before it builds a fresh set.
    for (auto* field : addStageGroups(column, stage, *drafts_, callbacks, block))
        fields_ << field;
    if (stage.unsupportedCount > 0) {
        auto* more = styledLabel(clinicalNeedsNewerText(locale(), stage.unsupportedCount), qv2Text(block, {.size = 12, .weight = weight::medium,
                                                       .color = Qv2Palette::of(this).muted()}), block);
        more->setWordWrap(true);
        column->addWidget(more);
    }
    return block;
}

void ClinicalRecordSheetBody::rebuildStages()
{
    // The fields, rail, buttons and block all live inside the area being discarded. Their pointers
    // are reset with it so that later refreshes do not reach into the old widgets.
    fields_.clear();
    discardWidget(stagesArea_);
    rail_ = nullptr;
    back_ = next_ = nullptr;
    block_ = nullptr;
    stagesArea_ = new QWidget(this);
    auto* column = new QVBoxLayout(stagesArea_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    const auto& stages = drafts_->stages();
    // With one stage, or none, there is no rail and no back or next button; back_, next_, rail_
    // and block_ then stay null.
    if (!stepped()) {
        for (const auto& stage : stages)
            column->addWidget(stageBlock(stage, stagesArea_));
    } else {
        rail_ = new ClinicalStepRail({}, [this](int i) { goToStep(i); }, stagesArea_);
        rail_->setSteps(stages, step_, false);
        column->addWidget(rail_);
        auto* host = new SlideHost(stagesArea_);
        block_ = stageBlock(stages[step_], host);
        // No slide on a rebuild: the step itself has not been changed by the user, only its
        // content is renewed.
        host->setChild(block_, forward_, false);
        column->addWidget(host);
        auto* nav = new QHBoxLayout;
        nav->setSpacing(12);
        back_ = navButton(stagesArea_, [this] { return step_ > 0; }, [this](const TextStyle& s) {
            return RowPieces{RowPiece::icon(icons::chevronLeft(), 16, *s.color), RowPiece::gap(6),
                             RowPiece::text(clinicalRecordSheetTexts(this).clinicalRecordBack(), s)};
        });
        back_->setObjectName(QStringLiteral("stepBack"));
        next_ = navButton(stagesArea_, [this] { return step_ < int(drafts_->stages().size()) - 1; },
                          [this](const TextStyle& s) {
                              return RowPieces{RowPiece::text(clinicalRecordSheetTexts(this).clinicalRecordNext(), s), RowPiece::gap(6),
                                               RowPiece::icon(icons::chevronRight(), 16, *s.color)};
                          });
        next_->setObjectName(QStringLiteral("stepNext"));
        // In Arabic the pieces swap sides but the chevrons still point left
        // and right: icons are never mirrored.
        nav->addWidget(back_, 1);
        nav->addWidget(next_, 1);
        column->addLayout(nav);
    }
    stagesSlot_->addWidget(stagesArea_);
    stagesArea_->show();
    // The new buttons have no tap handlers yet; this call connects them and also schedules the
    // refit of the modal.
    refreshControls();
}

void ClinicalRecordSheetBody::goToStep(int index)
{
    // Going to the current step is ignored as well, which avoids rebuilding its block and
    // replaying the slide.
    if (index == step_ || index < 0 || index >= drafts_->stages().size())
        return;
    forward_ = step_ < index;
    step_ = index;
    // Without the step layout there is no host to slide in, so the whole area is built again.
    if (!stepped() || !rail_) {
        rebuildStages();
        return;
    }
    fields_.clear();
    // The cast relies on rebuildStages() having created the block with a SlideHost as its parent.
    // It must be read before block_ is overwritten with the new block.
    auto* host = static_cast<SlideHost*>(block_->parentWidget());
    block_ = stageBlock(drafts_->stages()[step_], host);
    host->setChild(block_, forward_, true);
    rail_->setSteps(drafts_->stages(), step_, true);
    // Needed after each step change: the taps of back and next were set for the previous index.
    refreshControls();
}

void ClinicalRecordSheetBody::refreshFields()
{
    for (const auto& f : fields_) {
        if (!f)
            continue;
        // Each field is given its own component again; only the draft, the editing state and the
        // error are looked up anew by component id.
        const QString id = f->component().componentId;
        f->setInputs(f->component(), drafts_->draft(id), drafts_->isEditing(id), drafts_->error(id));
    }
    fitModal();
}

void ClinicalRecordSheetBody::fitModal()
{
    // Messages come and go and steps differ in height: the modal follows,
    // once the layouts have settled.
    QTimer::singleShot(0, this, [this] {
        updateGeometry();
        if (auto* modal = ResponsiveModal::of(this))
            modal->relayout();
    });
}

void ClinicalRecordSheetBody::refreshControls()
{
    fitModal();
    const bool enabled = !drafts_->isEmpty() && !saving_;
    // An empty function takes the tap away while there is nothing to save or a save is running.
    save_->setOnTap(enabled ? std::function<void()>([this] { save(); }) : std::function<void()>());
    // Centres the 18 px spinner by hand, as it is in no layout: in the 46 px high button it sits
    // 14 px from the top. The width is read at each refresh, because the button stretches with the
    // sheet.
    spinner_->move((save_->width() - 18) / 2, (save_->height() - 18) / 2);
    spinner_->setVisible(saving_);
    save_->update();
    setStepTaps(back_, next_, step_, int(drafts_->stages().size()), [this](int i) { goToStep(i); });
}

void ClinicalRecordSheetBody::requestDismiss()
{
    // A save under way ends first: a failure keeps the sheet open with its message.
    if (saving_) {
        // Only remembered here; runSave() picks the flag up once the outcome is known.
        closeAfterSave_ = true;
        return;
    }
    guard_->requestLeave([this] { Q_EMIT closeRequested(); });
}

bool ClinicalRecordSheetBody::askingToDiscard() const { return guard_->isAsking(); }

void ClinicalRecordSheetBody::save()
{
    if (saving_ || drafts_->isEmpty())
        return;
    // All drafts are checked before anything is recorded, so one invalid value holds back the
    // whole save.
    drafts_->computeErrors(locale());
    if (!drafts_->errors().isEmpty()) {
        refreshFields();
        // The invalid value may belong to a step that is not on screen. The sheet then moves to
        // that stage, so that the user is not left with a save button that seems to do nothing.
        if (const auto holding = drafts_->stageHoldingError(); holding && *holding != step_ && stepped()) {
            // The slide keeps the direction it last had.
            const bool forward = forward_;
            goToStep(*holding);
            forward_ = forward;
        }
        return;
    }
    // Set before the controls are refreshed, so that the button loses its tap and shows the
    // spinner, and a second save() returns early.
    saving_ = true;
    refreshControls();
    // The coroutine gets its own copies of the record action and the locale plus a share in the
    // draft set, so it needs nothing from this widget while it waits.
    runSave(QPointer<ClinicalRecordSheetBody>(this), drafts_, options_.record, locale());
}

QCoro::Task<> ClinicalRecordSheetBody::runSave(QPointer<ClinicalRecordSheetBody> self,
                                               std::shared_ptr<ClinicalDraftSet> drafts, ClinicalRecordAction record,
                                               QLocale locale)
{
    // The draft set and the record action live in this frame: a sheet
    // closed meanwhile still has its remaining readings recorded.
    const ClinicalDraftSet::SaveOutcome outcome = co_await drafts->save(std::move(record), locale);
    // The sheet may have been destroyed during the wait. From here on the body may be used, before
    // this line it may not.
    if (!self)
        co_return;
    ClinicalRecordSheetBody* body = self.data();
    body->saving_ = false;
    // Read and cleared in one step for every outcome. A close requested during a save that fails
    // or saves only partly is thus dropped, and does not take effect after a later save.
    const bool closeAfter = std::exchange(body->closeAfterSave_, false);
    const AppLocalizations& l10n = AppLocalizations::of(locale);
    using Outcome = ClinicalDraftSet::SaveOutcome;
    // The drafts stay in the set, and refreshing both fields and controls brings back the messages
    // and an active save button for another try.
    if (outcome == Outcome::failed) {
        body->refreshFields();
        body->refreshControls();
        AppSnackbar::error(body, l10n.clinicalRecordSaveFailed());
        co_return;
    }
    if (outcome == Outcome::invalid || outcome == Outcome::nothing) {
        body->refreshFields();
        body->refreshControls();
        co_return;
    }
    // Part of the values was recorded, so the sheet stays open with a warning instead of moving on
    // or reporting success.
    if (outcome == Outcome::partlySaved) {
        body->refreshFields();
        body->refreshControls();
        AppSnackbar::warning(body, l10n.clinicalRecordFieldsGone());
        co_return;
    }
    // After a full save the sheet moves on unless closing was requested: with three stages, step 1
    // leads to step 2, while step 2 is the last and falls through to the closing below. The count
    // is read now, since the stream may have changed the stages during the save.
    if (!closeAfter && body->step_ < int(drafts->stages().size()) - 1) {
        body->forward_ = true;
        body->goToStep(body->step_ + 1);
        body->refreshFields();
        body->refreshControls();
        co_return;
    }
    AppSnackbar::success(body, l10n.clinicalRecordSaved());
    // Emitted directly and not through requestDismiss(), so no discard question comes up after a
    // successful save.
    Q_EMIT body->closeRequested();
}

void ClinicalRecordSheetBody::restyle()
{
    title_->setText(clinicalRecordSheetTexts(this).clinicalRecordTitle());
    applyTextStyle(title_, qv2Text(this, {.size = 17, .weight = weight::extraBold, .color = &Qv2Palette::heading}));
    close_->setToolTip(clinicalRecordSheetTexts(this).clinicalClose());
    update();
}

void ClinicalRecordSheetBody::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::LocaleChange) {
        restyle();
        // Stage labels and notes get their text when they are built, so a new language needs new
        // blocks. The rebuild waits for the next turn of the event loop, so that child widgets are
        // not replaced while the change event is still being delivered.
        if (e->type() == QEvent::LocaleChange)
            QTimer::singleShot(0, this, [this] { rebuildStages(); });
    }
}

} // namespace orv
