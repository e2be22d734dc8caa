#pragma once
#include "features/referral_kit/referral_kit_badges.h"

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

// How a pressed close control is drawn: the danger fill with a white
// cross, or the red pill's colours.
enum class ReferralClosePress { danger, redPill };

// The 30-pixel close control of a composer's or dialog's header.
Qv2HoverBox* referralCloseControl(QWidget* parent, double iconInset, ReferralClosePress press,
                                  std::function<void()> onTap);

} // namespace orv
