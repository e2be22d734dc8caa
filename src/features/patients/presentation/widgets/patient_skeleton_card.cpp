#include "features/patients/presentation/widgets/patient_skeleton_card.h"

#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/qv2_shimmer.h"

#include <QPainter>

namespace orv {

PatientSkeletonCard::PatientSkeletonCard(bool dark, QWidget* parent)
    : QWidget(parent), dark_(dark),
      shimmer_(new Qv2Shimmer(Qv2Palette(dark).hover(), Qv2Palette(dark).btnHover(), this))
{
    setObjectName(QStringLiteral("PatientSkeletonCard"));
    setFixedHeight(kHeight);
    shimmer_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PatientSkeletonCard::setDark(bool dark)
{
    dark_ = dark;
    shimmer_->setColors(Qv2Palette(dark).hover(), Qv2Palette(dark).btnHover());
    update();
}

void PatientSkeletonCard::paintEvent(QPaintEvent*)
{
    const Qv2Palette p(dark_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBox(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, p.card(), p.cardBorder());
}

void PatientSkeletonCard::resizeEvent(QResizeEvent*)
{
    const QRect inner = rect().adjusted(16, 15, -16, -15);
    shimmer_->setGeometry(inner);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double w = inner.width();
    const double h = inner.height();
    const auto at = [&](double x, double y, double width, double height, double radius) {
        return Qv2Shimmer::Shape{QRectF(rtl ? w - x - width : x, y, width, height), radius};
    };
    // Square, the two bars beside it (8 apart), the pill at the end.
    const double barX = 40 + 14;
    const double room = std::max(0.0, w - barX - 50 - 16);
    const double top = (h - 14 - 8 - 12) / 2;
    shimmer_->setShapes({
        at(0, (h - 40) / 2, 40, 40, 10),
        at(barX, top, std::min(180.0, room), 14, 6),
        at(barX, top + 14 + 8, std::min(120.0, room), 12, 5),
        at(w - 50, (h - 24) / 2, 50, 24, 12),
    });
}

} // namespace orv
