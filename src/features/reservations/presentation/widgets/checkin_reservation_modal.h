#pragma once
#include "features/reservations/domain/entities/reservation.h"

#include "core/widgets/responsive_modal.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace orv {

class MobileModalSheet;
class ModalActions;
class ModalInlineError;
class ModalShell;
class ReservationBloc;

// "Add to Queue": checks a pending booking in through the page's holder (a
// patient record is made first when it has none) and runs the arrived
// action once the booking comes back present. Nothing closes it while the
// booking's request runs.
class CheckinReservationModal : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 400;

    // The frame follows the window: the kit's shell when wide, a sheet when
    // narrow (ResponsiveModal::formFor).
    CheckinReservationModal(ReservationBloc* bloc, Reservation reservation, bool dark, ResponsiveModal::Form form,
                            std::function<void()> onClose, std::function<void()> onArrived, QWidget* parent = nullptr);

    bool busy() const { return busy_; }
    ModalShell* shell() const { return shell_; }
    MobileModalSheet* sheet() const { return sheet_; }
    ModalActions* actions() const { return actions_; }
    ModalInlineError* inlineError() const { return inlineError_; }
    QLabel* question() const { return question_; }
    QLabel* phone() const { return phone_; }
    QSize sizeHint() const override;

    // Cancel and the frame's close: the action error is dismissed first.
    void cancel();
    void confirm();

private:
    QWidget* buildBody(bool dark, bool inSheet);
    void follow();

    QPointer<ReservationBloc> bloc_;
    Reservation reservation_;
    bool dark_;
    std::function<void()> onClose_;
    std::function<void()> onArrived_;
    ModalShell* shell_ = nullptr;
    MobileModalSheet* sheet_ = nullptr;
    QLabel* question_ = nullptr;
    QLabel* phone_ = nullptr;
    QWidget* errorSlot_ = nullptr;
    ModalInlineError* inlineError_ = nullptr;
    ModalActions* actions_ = nullptr;
    bool busy_ = false;
    bool lastLoaded_ = false;
    bool lastBusy_ = false;
    bool arrived_ = false;
};

// Opens the check-in over the context's window in the frame its width
// calls for; the arrived action runs after the modal has closed.
ResponsiveModal* showCheckinReservationModal(QWidget* context, ReservationBloc* bloc, const Reservation& reservation,
                                             bool dark, std::function<void()> onArrived);

} // namespace orv
