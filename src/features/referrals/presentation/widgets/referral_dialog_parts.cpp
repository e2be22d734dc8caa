/*
 * Paints a fixed-size rounded square in a light tint with an icon centred on it, both in the brand
 * colour and not one from the theme palette.
 */
#include "features/referrals/presentation/widgets/referral_dialog_parts.h"

#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>

#include <any>

namespace orv {

// ---- ReferralIconTile

ReferralIconTile::ReferralIconTile(QString icon, int side, int iconSide, double radius, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), iconSide_(iconSide), radius_(radius)
{
    setFixedSize(side, side);
}

void ReferralIconTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor mint = QColor::fromRgba(brand::primary);
    paintBox(p, QRectF(rect()), radius_, withOpacity(mint, 0.12));
    // Dividing by 2.0 keeps the half pixel when the sides differ by an odd number: a 31 tile with
    // a 16 icon starts it at 7.5.
    const QRectF box((width() - iconSide_) / 2.0, (height() - iconSide_) / 2.0, iconSide_, iconSide_);
    paintIcon(p, icon_, box, mint);
}

} // namespace orv
