/*
 * Paints the sign-in button in three states, all set through setContent: ready, without an action,
 * and busy. The tap handler kept by Qv2Hover also decides whether the button looks enabled.
 */
#include "features/auth/presentation/widgets/login_primary_button.h"

#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QPainter>

namespace orv {

LoginPrimaryButton::LoginPrimaryButton(QWidget* parent) : Qv2Hover(parent), spinner_(new Qv2Spinner(18, 2, this))
{
    setFixedHeight(44);
    // Drawn at 55 % without an action, it is still the screen's button.
    setAccessibleRole(QAccessible::Button);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    spinner_->setColor(Qt::white);
    spinner_->hide();
}

void LoginPrimaryButton::setContent(QString label, std::function<void()> action, bool busy)
{
    label_ = std::move(label);
    busy_ = busy;
    // Busy drops the action, so a second tap cannot start the same work again. The caller must
    // pass the action anew when the work is done.
    setOnTap(busy ? std::function<void()>() : std::move(action));
    setCursor(hasTap() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    spinner_->setVisible(busy_);
    update();
}

void LoginPrimaryButton::resizeEvent(QResizeEvent*)
{
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

void LoginPrimaryButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = hasTap();
    // Busy has no action either, but keeps full strength so that the spinner stands on the solid
    // fill.
    if (!enabled && !busy_)
        p.setOpacity(0.55);
    const QColor fill = QColor::fromRgba(enabled && hovered() ? brand::primaryDark : brand::primary);
    paintBox(p, QRectF(rect()), 12, fill);
    if (busy_)
        return;
    p.setFont(qv2Text(this, {.size = 15, .weight = weight::bold}).font(font()));
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, label_);
}

} // namespace orv
