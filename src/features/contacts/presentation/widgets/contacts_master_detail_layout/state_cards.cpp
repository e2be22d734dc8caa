/*
 * Draws a placeholder of the two-column page while contacts load: faint bars on the list side, a
 * divider, and a spinner centred in the detail side. The list width is given from outside and
 * mirrored for right-to-left layouts.
 */
#include "features/contacts/presentation/widgets/contacts_master_detail_layout/state_cards.h"

#include "core/theme/qv2_palette.h"
#include "core/theme/rtl.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QPainter>

namespace orv {

ContactsLoadingCard::ContactsLoadingCard(QWidget* parent) : QWidget(parent), spinner_(new Qv2Spinner(24, 2.5, this))
{
    spinner_->setColor(QColor::fromRgba(brand::primary));
}

void ContactsLoadingCard::setListWidth(double width)
{
    listWidth_ = width;
    // The spinner's place depends on the list width, so it is recomputed here; the handler ignores
    // its event, which makes null acceptable.
    resizeEvent(nullptr);
    update();
}

void ContactsLoadingCard::resizeEvent(QResizeEvent*)
{
    // With a width of 1000 and a list of 300, the detail side is 699 wide after the 1 px divider.
    const double detailWidth = width() - listWidth_ - 1;
    const double start = rtl::isRtl(this) ? 0 : listWidth_ + 1;
    spinner_->move(int(start + (detailWidth - 24) / 2), (height() - 24) / 2);
}

void ContactsLoadingCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto pal = Qv2Palette::of(this);
    paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, pal.card(), pal.cardBorder());
    const double listStart = rtl::isRtl(this) ? width() - listWidth_ : 0;
    const QColor bar = withOpacity(pal.hover(), 0.5);
    paintBox(p, QRectF(listStart + 12, 12, listWidth_ - 24, 38), 10, bar);
    // Five bars of 52 with 4 px between them, from 60 to 336.
    for (int i = 0; i < 5; ++i)
        paintBox(p, QRectF(listStart + 12, 60 + i * 56, listWidth_ - 24, 52), 10, bar);
    const double divider = rtl::isRtl(this) ? width() - listWidth_ - 1 : listWidth_;
    p.fillRect(QRectF(divider, 1, 1, height() - 2), pal.divider());
}

} // namespace orv
