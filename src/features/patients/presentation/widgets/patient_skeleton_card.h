#pragma once
#include "core/widgets/qv2_widgets/qv2_shimmer.h"

namespace orv {

// A row card's placeholder while the first page loads: a square, two bars
// and a pill, shimmering between the hover tones.
class PatientSkeletonCard : public Qv2SkeletonCard {
    Q_OBJECT
public:
    static constexpr int kHeight = 70;

    explicit PatientSkeletonCard(bool dark, QWidget* parent = nullptr);
    void setDark(bool dark);

protected:
    QList<Qv2Shimmer::Shape> shapes(double width, double height) const override;
};

} // namespace orv
