#pragma once
#include "features/reservations/domain/entities/reservation.h"
#include "features/reservations/presentation/widgets/reservation_visuals.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace orv {

class Qv2HoverBox;
class Qv2Spinner;

// One of a row's square buttons: its icon with the label as tooltip; the
// destructive kind in the red pill colours. Busy: dimmed, deaf to the
// pointer, and the destructive one spins.
class ReservationSquareAction : public QWidget {
    Q_OBJECT
public:
    ReservationSquareAction(QString icon, QString label, bool dark, bool destructive, std::function<void()> onTap,
                            bool busy, QWidget* parent = nullptr);
    Qv2HoverBox* box() const { return box_; }
    Qv2Spinner* spinner() const { return spinner_; }
    bool busy() const { return busy_; }

private:
    bool busy_;
    Qv2HoverBox* box_;
    Qv2Spinner* spinner_ = nullptr;
};

// A booking in the list: number, avatar, name with age and note, phone with
// its call control, status pill and, while pending, edit and cancel. The
// phone, status and action slots have fixed widths so columns line up.
class ReservationRowWindows : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPhoneSlot = 190;
    static constexpr int kStatusSlot = 128;
    static constexpr int kActionsSlot = 84;
    // A row narrower than this (the smallest window) gives the name the
    // room the phone and status slots leave unused.
    static constexpr int kNarrowRow = 760;
    static constexpr int kMinHeight = 76;
    static constexpr int kNarrowPhoneSlot = 150;
    static constexpr int kNarrowStatusSlot = 112;

    ReservationRowWindows(Reservation reservation, bool dark, std::function<void(ReservationCardAction)> onAction,
                          bool busy, QWidget* parent = nullptr);

    const Reservation& reservation() const { return reservation_; }
    QLabel* numberLabel() const { return number_; }
    QLabel* nameLabel() const { return name_; }
    // Null when the booking has no age or note.
    QLabel* ageLabel() const { return age_; }
    QWidget* noteChip() const { return note_; }
    QLabel* phoneLabel() const { return phone_; }
    Qv2HoverBox* callButton() const { return call_; }
    QWidget* phoneSlot() const { return phoneSlot_; }
    QWidget* statusSlot() const { return statusSlot_; }
    QWidget* actionsSlot() const { return actionsSlot_; }
    // Null unless the booking is pending.
    ReservationSquareAction* editAction() const { return edit_; }
    ReservationSquareAction* cancelAction() const { return cancel_; }
    bool hovered() const { return hovered_; }
    double drawnOpacity() const;

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void raise(ReservationCardAction action);

    Reservation reservation_;
    bool dark_;
    std::function<void(ReservationCardAction)> onAction_;
    bool hovered_ = false;
    QLabel* number_;
    QLabel* name_;
    QLabel* age_ = nullptr;
    QWidget* note_ = nullptr;
    QLabel* phone_;
    Qv2HoverBox* call_;
    QWidget* phoneSlot_;
    QWidget* statusSlot_;
    QWidget* actionsSlot_;
    ReservationSquareAction* edit_ = nullptr;
    ReservationSquareAction* cancel_ = nullptr;
};

} // namespace orv
