/*
 * Lays out a whole-page notice as one column: a tile that paints its icon, a title label and a
 * text label of fixed width. The constructor does all the work, and title() and text() read the
 * strings back from the labels.
 */
#include "core/widgets/centered_notice.h"

#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace orv {

CenteredNotice::CenteredNotice(QString icon, const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent)
{
    auto* col = new QVBoxLayout(this);
    col->addStretch(1);
    auto* tile = new Qv2HoverBox([this, icon](QPainter& p, const QRect& r, bool, bool) {
        // Read inside the painter, so each repaint uses the palette of that moment.
        const Qv2Palette pal = Qv2Palette::of(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, QRectF(r), 28, pal.pillNeutral().bg);
        // 30 off each side of the 96 tile leaves the icon a 36 square.
        paintIcon(p, icon, QRectF(r).adjusted(30, 30, -30, -30), pal.pillNeutral().fg);
    }, this);
    tile->setFixedSize(96, 96);
    col->addWidget(tile, 0, Qt::AlignHCenter);
    col->addSpacing(18);
    title_ = styledLabel(title, qv2Text(this, {.size = 20, .weight = weight::extraBold, .color = &Qv2Palette::heading}), this);
    title_->setObjectName(QStringLiteral("noticeTitle"));
    title_->setAlignment(Qt::AlignCenter);
    col->addWidget(title_, 0, Qt::AlignHCenter);
    col->addSpacing(6);
    text_ = styledLabel(text, qv2Text(this, {.size = 14, .weight = weight::medium, .color = &Qv2Palette::muted}), this);
    text_->setObjectName(QStringLiteral("noticeText"));
    text_->setAlignment(Qt::AlignCenter);
    text_->setWordWrap(true);
    // Wrapped at its full width, so the layout gives it the height it needs.
    text_->setFixedWidth(380);
    col->addWidget(text_, 0, Qt::AlignHCenter);
    // With 1 above and 2 below, the block sits higher than the middle: 300 spare puts 100 over it
    // and 200 under.
    col->addStretch(2);
}

QString CenteredNotice::title() const { return title_->text(); }
QString CenteredNotice::text() const { return text_->text(); }

} // namespace orv
