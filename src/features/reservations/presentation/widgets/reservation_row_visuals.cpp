/*
 * Draws the gender avatar of a booking row and the placeholder that stands in for such a row. The
 * avatar copies the gender when it is built and derives its colours and icon from it again at each
 * paint. The placeholder paints nothing here: it hands its base class a height, margins and
 * colours, and answers with a list of shapes computed from the size it is asked for.
 */
#include "features/reservations/presentation/widgets/reservation_row_visuals.h"

#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/qv2_shimmer.h"

#include <QPainter>

namespace orv {

ReservationGenderAvatar::ReservationGenderAvatar(const Reservation& reservation, bool dark, int size, QWidget* parent)
    : QWidget(parent), gender_(reservation.gender), dark_(dark), size_(size)
{
    setFixedSize(size, size);
}

// The comparison is case-sensitive and must match the one in icon(), or a figure would appear in
// another gender's colours.
Qv2Pill ReservationGenderAvatar::colors() const
{
    const Qv2Palette p(dark_);
    if (gender_ == u"male")
        return p.genderMale();
    if (gender_ == u"female")
        return p.genderFemale();
    return p.neutralChip();
}

QString ReservationGenderAvatar::icon() const
{
    if (gender_ == u"male")
        return QStringLiteral("mars");
    if (gender_ == u"female")
        return QStringLiteral("venus");
    return QStringLiteral("user-round|user");
}

void ReservationGenderAvatar::paintEvent(QPaintEvent*)
{
    const Qv2Pill pill = colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Corner and icon scale with the side: at 44 the radius is 11.44 and the icon 27.28 wide,
    // starting 8.36 in.
    paintBox(painter, QRectF(rect()), 0.26 * size_, pill.bg);
    const double side = 0.62 * size_;
    paintIcon(painter, icon(), QRectF((size_ - side) / 2, (size_ - side) / 2, side, side), pill.fg);
}

ReservationSkeletonCard::ReservationSkeletonCard(bool dark, QWidget* parent)
    : Qv2SkeletonCard(dark, kHeight, 14, QMargins(16, 14, 16, 14), Qv2Palette(dark).hover(), Qv2Palette(dark).card(),
                      parent)
{
    setObjectName(QStringLiteral("ReservationSkeletonCard"));
}

QList<Qv2Shimmer::Shape> ReservationSkeletonCard::shapes(double w, double h) const
{
    // From the start edge: badge, avatar, the text bars, then the end blocks.
    const auto at = [](double x, double y, double width, double height, double radius) {
        return Qv2Shimmer::Shape{QRectF(x, y, width, height), radius};
    };
    const double endBlock = 120;
    const double start = 36 + 12 + 44 + 14;
    // The bars share what the fixed blocks leave. At w = 800 that is 800 - 106 - 120 - 16 = 558,
    // and the first bar is 251.1 wide; below 242 it is held at 0, so no bar gets a negative width.
    const double rest = std::max(0.0, w - start - endBlock - 16);
    return {
        at(0, (h - 30) / 2, 36, 30, 8),
        at(48, (h - 44) / 2, 44, 44, 11),
        at(start, 4, rest * 0.45, 14, 6),
        at(start, 25, rest * 0.35, 11, 5),
        at(start, 42, rest * 0.25, 11, 5),
        at(w - endBlock, 4, endBlock, 22, 11),
        at(w - 80, 34, 36, 20, 7),
        at(w - 36, 34, 36, 20, 7),
    };
}

} // namespace orv
