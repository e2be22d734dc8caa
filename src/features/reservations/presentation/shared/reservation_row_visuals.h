#pragma once
#include "features/reservations/domain/entities/reservation.h"

#include "core/theme/qv2_palette.h"

#include <QWidget>

namespace orv {

class Qv2Shimmer;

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
class ReservationSkeletonCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 84;

    explicit ReservationSkeletonCard(bool dark, QWidget* parent = nullptr);
    Qv2Shimmer* shimmer() const { return shimmer_; }
    QSize sizeHint() const override { return {600, kHeight}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    bool dark_;
    Qv2Shimmer* shimmer_;
};

} // namespace orv
