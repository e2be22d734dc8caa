/*
 * Builds a patient row's placeholder by giving the base class two palette tones and, through
 * shapes(), the geometry of its blocks.
 */
#include "features/patients/presentation/widgets/patient_skeleton_card.h"

#include "core/theme/qv2_palette.h"

namespace orv {

PatientSkeletonCard::PatientSkeletonCard(bool dark, QWidget* parent)
    : Qv2SkeletonCard(dark, kHeight, 16, QMargins(16, 15, 16, 15), Qv2Palette(dark).hover(),
                      Qv2Palette(dark).btnHover(), parent)
{
    setObjectName(QStringLiteral("PatientSkeletonCard"));
}

void PatientSkeletonCard::setDark(bool dark) { setLook(dark, Qv2Palette(dark).hover(), Qv2Palette(dark).btnHover()); }

QList<Qv2Shimmer::Shape> PatientSkeletonCard::shapes(double w, double h) const
{
    // The square, the two bars beside it (8 apart), the pill at the end.
    const double barX = 40 + 14;
    // What is left for the bars beside the pill and its 16 gap: w = 240 leaves 120, so both bars
    // are 120 wide, and below w = 120 they get zero width, not a negative one.
    const double room = std::max(0.0, w - barX - 50 - 16);
    const double top = (h - 14 - 8 - 12) / 2;
    return {
        {QRectF(0, (h - 40) / 2, 40, 40), 10},
        {QRectF(barX, top, std::min(180.0, room), 14), 6},
        {QRectF(barX, top + 14 + 8, std::min(120.0, room), 12), 5},
        {QRectF(w - 50, (h - 24) / 2, 50, 24), 12},
    };
}

} // namespace orv
