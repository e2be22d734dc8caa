/*
 * Draws the urgency segments and the close control of the referral composers, and carries a
 * composer's closing. Selecting a segment sends its blend towards 0 or 1, and painting mixes the
 * colours from the value reached so far. A close request passes through the leave guard, which is
 * handed askClose() to run, while a successful send calls askClose() without the guard. Draft
 * reports go to a reporter that releaseDraftSlot() deletes, and they do nothing afterwards.
 */
#include "features/referral_kit/presentation/entry/referral_kit_composer_parts.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QPainter>

namespace orv {

ReferralUrgencyChoice::ReferralUrgencyChoice(ReferralBadgeLabel label, QColor fill, std::function<void()> onTap,
                                             QWidget* parent)
    : Qv2Hover(parent), label_(std::move(label)), fill_(fill)
{
    setOnTap(std::move(onTap));
    blend_ = new AnimatedValue(this, 0, 120, QEasingCurve::OutCubic, [this](double) { update(); });
}

void ReferralUrgencyChoice::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    blend_->animateTo(selected ? 1 : 0);
    update();
}

void ReferralUrgencyChoice::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    const double t = blend_->value();
    const QColor base = hovered() ? pal.hover() : QColor(Qt::transparent);
    // At t = 0 the box has the hover colour or none, and at 1 the segment's fill covers the hover.
    // The label's weight follows selected_ instead, so it switches at once while the colours still
    // blend.
    paintBox(p, QRectF(rect()), 8, blendColors(base, fill_, t));
    p.setFont(qv2Text(this, {.size = 13, .weight = selected_ ? weight::bold : weight::medium}).font(font()));
    p.setPen(blendColors(pal.btnText(), QColor(Qt::white), t));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, label_(AppLocalizations::of(locale())));
}

Qv2HoverBox* referralCloseControl(QWidget* parent, double iconInset, ReferralClosePress press,
                                  std::function<void()> onTap)
{
    auto* close = new Qv2HoverBox([parent, iconInset, press](QPainter& p, const QRect& r, bool hovered, bool pressed) {
        const Qv2Palette pal = Qv2Palette::of(parent);
        const bool danger = press == ReferralClosePress::danger;
        p.setRenderHint(QPainter::Antialiasing);
        if (pressed)
            paintBox(p, QRectF(r), 8, danger ? pal.danger() : pal.pillRed().bg);
        else if (hovered)
            paintBox(p, QRectF(r), 8, pal.hover());
        const QColor cross = !pressed ? pal.muted() : danger ? QColor(Qt::white) : pal.pillRed().fg;
        // The inset is taken off both sides: 8 on the 30-pixel control leaves a cross of 30 - 2 *
        // 8 = 14 pixels.
        paintIcon(p, icons::close(), QRectF(r).adjusted(iconInset, iconInset, -iconInset, -iconInset), cross);
    }, parent);
    close->setFixedSize(30, 30);
    close->setOnTap(std::move(onTap));
    return close;
}

// ---- ReferralComposerFrame

ReferralComposerFrame::ReferralComposerFrame(VisitDraftSlot slot, ReferralActionStatus seen,
                                             std::function<void()> onClose, LeaveGuard::Texts leaveTexts,
                                             QWidget* parent)
    : QWidget(parent), onClose_(std::move(onClose)), shownStatus_(seen), draft_(new VisitDraftReporter(this, slot)),
      guard_(new LeaveGuard(this, [this] { return inputLostOnClose(); }, std::move(leaveTexts)))
{
}

void ReferralComposerFrame::releaseDraftSlot()
{
    // The null keeps a later reportDraft() from using the deleted reporter, and makes a second
    // release harmless.
    delete draft_;
    draft_ = nullptr;
}

void ReferralComposerFrame::reportDraft()
{
    if (draft_)
        draft_->reportDraft(unsentInput());
}

void ReferralComposerFrame::requestClose()
{
    // The guard's question is inputLostOnClose(), not unsentInput(): input that the holder keeps
    // can still be reported as a draft without counting as lost here.
    guard_->requestLeave([this] { askClose(); });
}

void ReferralComposerFrame::askClose()
{
    if (onClose_)
        onClose_();
}

} // namespace orv
