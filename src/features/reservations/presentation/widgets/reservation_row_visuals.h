#pragma once
#include "features/reservations/domain/entities/reservation.h"

#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_shimmer.h"

#include <QWidget>

namespace orv {

// A rounded square of the booking's gender: exactly "male" or "female" get
// their figure and colours, anything else the neutral person.
class ReservationGenderAvatar : public QWidget {
    Q_OBJECT
public:
    ReservationGenderAvatar(const Reservation& reservation, bool dark, int size, QWidget* parent = nullptr);
    Qv2Pill colors() const;
    QString icon() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString gender_;
    bool dark_;
    int size_;
};

// A row-shaped placeholder under the shared shimmer: the number badge, three
// bars of 45, 35 and 25 % of the rest, and at the end a pill over two
// button blocks.
class ReservationSkeletonCard : public Qv2SkeletonCard {
    Q_OBJECT
public:
    static constexpr int kHeight = 84;

    explicit ReservationSkeletonCard(bool dark, QWidget* parent = nullptr);

protected:
    QList<Qv2Shimmer::Shape> shapes(double width, double height) const override;
};

} // namespace orv
