/*
 * Builds the two buttons of a dialog's bottom row, paints them through callbacks and blocks both
 * while work runs. busy_ is the state they share: painting and tap handlers read it, and setBusy()
 * changes it together with the cursors, the ring and a repaint. Once shown, the row also follows
 * the busy state of the modal around it.
 */
#include "core/widgets/modal_kit/modal_actions.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace orv {

ModalActions::ModalActions(QString cancelLabel, QString confirmLabel, std::function<void()> onCancel,
                           std::function<void()> onConfirm, bool destructive, bool busy, bool dark,
                           QWidget* parent)
    : QWidget(parent), destructive_(destructive), busy_(busy), dark_(dark), cancelLabel_(std::move(cancelLabel)),
      confirmLabel_(std::move(confirmLabel))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // The callbacks read labels and busy_ when they paint, so a change needs no more than
    // update().
    cancel_ = new Qv2HoverBox([this](QPainter& painter, const QRect& r, bool hovered, bool) {
        const Qv2Palette p(dark_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(busy_ ? 0.5 : 1.0);
        paintBox(painter, QRectF(r), 10, hovered && !busy_ ? p.btnHover() : p.btnGhostBg(), p.btnGhostBorder());
        paintRow(painter, this, QRectF(r),
                 {RowPiece::text(cancelLabel_, qv2Text(this, {.size = 13.5, .weight = weight::semibold,
                                                             .color = &Qv2Palette::btnText}))});
    }, this);
    cancel_->setObjectName(QStringLiteral("queueModalCancel"));
    confirm_ = new Qv2HoverBox([this](QPainter& painter, const QRect& r, bool, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        paintBox(painter, QRectF(r), 10, confirmFill());
        if (!busy_)
            paintRow(painter, this, QRectF(r),
                     {RowPiece::text(confirmLabel_, qv2Text(this, {.size = 13.5, .weight = weight::bold,
                                                                   .color = QColor(Qt::white)}))});
    }, this);
    confirm_->setObjectName(QStringLiteral("queueModalConfirm"));
    // Busy, it shows its spinner alone and is still the same action.
    confirm_->setAccessibleName(confirmLabel_);
    for (Qv2HoverBox* b : {cancel_, confirm_}) {
        b->setFixedHeight(44);
        row->addWidget(b, 1);
    }
    // Busy buttons are not disabled, only their cursor and look change, so each tap has to test
    // busy_ itself.
    cancel_->setOnTap([this, onCancel = std::move(onCancel)] {
        if (!busy_ && onCancel)
            onCancel();
    });
    confirm_->setOnTap([this, onConfirm = std::move(onConfirm)] {
        if (!busy_ && onConfirm)
            onConfirm();
    });
    // A child of the confirm button, so placeRing() works in the button's own coordinates. It must
    // exist before setBusy() below, which shows or hides it.
    ring_ = new Qv2Spinner(16, 2, confirm_);
    ring_->setColor(Qt::white);
    // The ring is in no layout and the button gets its width later, so its resizes are watched to
    // centre the ring again.
    confirm_->installEventFilter(this);
    setBusy(busy);
}

void ModalActions::setLabels(const QString& cancelLabel, const QString& confirmLabel)
{
    cancelLabel_ = cancelLabel;
    confirmLabel_ = confirmLabel;
    cancel_->update();
    confirm_->update();
}

QColor ModalActions::confirmFill() const
{
    const Qv2Palette p(dark_);
    if (destructive_)
        return p.pillRed().fg;
    // Hover green only while it can be pressed.
    return confirm_->hovered() && !busy_ ? QColor::fromRgba(brand::primaryDark) : QColor::fromRgba(brand::primary);
}

// A busy modal makes its action row busy too.
void ModalActions::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    ResponsiveModal* modal = ResponsiveModal::of(this);
    // Looked up on show, as the row may be built before it is put into a modal. followed_ keeps a
    // second show from connecting the signal twice.
    if (!modal || modal == followed_)
        return;
    followed_ = modal;
    connect(modal, &ResponsiveModal::busyChanged, this, [this](bool busy) { setBusy(busy); });
    // A modal that went busy earlier sent its signal before the connection. An idle modal does not
    // clear a busy state the row was built with.
    if (modal->busy())
        setBusy(true);
}

void ModalActions::setBusy(bool busy)
{
    busy_ = busy;
    for (Qv2HoverBox* b : {cancel_, confirm_})
        b->setTapCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    ring_->setVisible(busy);
    placeRing();
    cancel_->update();
    confirm_->update();
}

bool ModalActions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == confirm_ && event->type() == QEvent::Resize)
        placeRing();
    return QWidget::eventFilter(watched, event);
}

void ModalActions::placeRing()
{
    // Centred by hand: a 16 by 16 ring in a button of 200 by 44 lands at x = 92, y = 14.
    const QSize s = ring_->sizeHint();
    ring_->setGeometry((confirm_->width() - s.width()) / 2, (confirm_->height() - s.height()) / 2, s.width(),
                       s.height());
}

} // namespace orv
