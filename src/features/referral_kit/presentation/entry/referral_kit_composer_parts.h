#pragma once
#include "features/referral_kit/presentation/entry/referral_kit_badges.h"
#include "features/referral_kit/presentation/entry/referral_kit_state.h"

#include "core/widgets/leave_guard.h"
#include "core/widgets/visit_draft_registry.h"

#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <functional>

namespace orv {

class AnimatedValue;

// One of a composer's three urgency segments: the fill blends in while
// selected, the label turns bold and white.
class ReferralUrgencyChoice : public Qv2Hover {
    Q_OBJECT
public:
    ReferralUrgencyChoice(ReferralBadgeLabel label, QColor fill, std::function<void()> onTap, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override { return {90, 34}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ReferralBadgeLabel label_;
    QColor fill_;
    bool selected_ = false;
    AnimatedValue* blend_;
};

// An urgency choice that knows which of the feature's urgencies it stands for.
template <typename Urgency>
class ReferralUrgencySegmentOf final : public ReferralUrgencyChoice {
public:
    ReferralUrgencySegmentOf(Urgency urgency, ReferralBadgeLabel label, QColor fill, std::function<void()> onTap,
                             QWidget* parent = nullptr)
        : ReferralUrgencyChoice(std::move(label), fill, std::move(onTap), parent), urgency_(urgency)
    {
    }
    Urgency urgency() const { return urgency_; }

private:
    Urgency urgency_;
};

// What both referral composers keep alike: their part of the visit's draft
// slot, the guard their close control asks while they hold unsent input,
// and the close their host is asked for after a send succeeded.
class ReferralComposerFrame : public QWidget {
    Q_OBJECT
public:
    // Clears the draft slot now and reports nothing more: the composer is
    // going, and its tab reports what the holder keeps.
    void releaseDraftSlot();

protected:
    ReferralComposerFrame(VisitDraftSlot slot, ReferralActionStatus seen, std::function<void()> onClose,
                          LeaveGuard::Texts leaveTexts, QWidget* parent);

    // Whether the composer holds unsent input.
    virtual bool unsentInput() const = 0;
    // The part of it that goes with the composer (the holder keeps the rest).
    virtual bool inputLostOnClose() const = 0;
    virtual void refresh() = 0;
    // Forgets the composer's own input after a send.
    virtual void resetLocal() = 0;

    void reportDraft();
    // The close control: asks first while the composer holds unsent input.
    void requestClose();
    // The host may hide or delete the composer here: nothing after.
    void askClose();
    // Shows the holder's state; after the success of `send` the input is
    // forgotten and the host asked to close.
    template <typename State, typename Op>
    void follow(const State& s, Op send)
    {
        const bool sent = shownStatus_.succeeded(s, send);
        refresh();
        if (sent) {
            resetLocal();
            askClose();
        }
    }

private:
    std::function<void()> onClose_;
    ReferralOutcomeWatch shownStatus_;
    VisitDraftReporter* draft_;
    LeaveGuard* guard_;
};

// How a pressed close control is drawn: the danger fill with a white
// cross, or the red pill's colours.
enum class ReferralClosePress { danger, redPill };

// The 30-pixel close control of a composer's or dialog's header.
Qv2HoverBox* referralCloseControl(QWidget* parent, double iconInset, ReferralClosePress press,
                                  std::function<void()> onTap);

} // namespace orv
