#pragma once
#include "features/reservations/domain/entities/reservation.h"
#include "features/reservations/presentation/widgets/reservation_visuals.h"

#include "core/contact/contact_call_modal.h"
#include "core/error/failure.h"
#include "core/contact/help_support_sheet.h"
#include "core/forms/date_input_field.h"
#include "core/forms/day_picker.h"
#include "core/widgets/modal_kit/modal_shell.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

class QHBoxLayout;

namespace orv {

class ClinicPreferencesService;
class Clock;
class ModalActions;
class PageBody;
class Qv2ErrorState;
class Qv2Hover;
class Qv2RefreshButton;
class ReservationBloc;
struct ReservationLoaded;
class ReservationDateStrip;
class ReservationFilterSegments;
class ReservationRowWindows;
class ReservationSkeletonCard;
class ResponsiveModal;
struct ReservationState;

struct ReservationPageDeps {
    // Makes the page's holder; called once, when the page is built.
    std::function<std::shared_ptr<ReservationBloc>()> bloc;
    std::shared_ptr<const ClinicPreferencesService> preferences;
    HelpSupportDeps help;
    ContactCallDeps contact;
    // None: the day picker, with today from the clock.
    DatePicker pickDate;
    std::shared_ptr<const Clock> clock;
};

// "Cancel Reservation": done when the booking comes back cancelled; while its
// request runs nothing leaves it.
class ReservationCancelConfirmDialog : public ModalShell {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 400;

    ReservationCancelConfirmDialog(ReservationBloc* bloc, Reservation reservation, bool dark,
                                   std::function<void()> onClose, std::function<void()> onCancelled,
                                   QWidget* parent = nullptr);
    ModalActions* actions() const { return actions_; }
    bool busy() const { return busy_; }

private:
    void follow();
    void close();

    QPointer<ReservationBloc> bloc_;
    Reservation reservation_;
    std::function<void()> onClose_;
    std::function<void()> onCancelled_;
    ModalActions* actions_ = nullptr;
    bool busy_ = false;
    bool lastLoaded_ = false;
    bool lastBusy_ = false;
    bool done_ = false;
};

// The Reservations tab: the top bar (title, the day's count, help, refresh,
// state filter, add, and the strip of days), then the day's bookings, their
// placeholders, the empty view or the error view. Everything shown comes
// from the page's holder, made once and started with today.
class ReservationWindowsPage : public QWidget {
    Q_OBJECT
public:
    ReservationWindowsPage(bool dark, ReservationPageDeps deps, QWidget* parent = nullptr);
    ~ReservationWindowsPage() override;

    // A theme change: everything is drawn again, the holder stays.
    void setDark(bool dark);
    bool dark() const { return dark_; }

    ReservationBloc& bloc() const { return *bloc_; }
    QLabel* titleLabel() const { return title_; }
    // Null while the state is not loaded.
    QLabel* countLabel() const;
    ReservationFilterSegments* filterSegments() const { return segments_; }
    ReservationDateStrip* strip() const { return strip_; }
    Qv2RefreshButton* refreshButton() const { return refresh_; }
    QWidget* helpButton() const { return help_; }
    Qv2Hover* addButton() const { return add_; }
    QList<ReservationRowWindows*> rows() const;
    QList<ReservationSkeletonCard*> skeletons() const;
    Qv2ErrorState* errorState() const;
    // The empty view's own add button, null unless it shows.
    Qv2Hover* emptyAddButton() const { return emptyAdd_; }
    // The day the top bar treats as selected.
    QDate selectedDay() const;

    void handleCardAction(ReservationCardAction action, const Reservation& reservation);
    void pickReservationDate();
    ResponsiveModal* showCreateModal();
    ResponsiveModal* showEditModal(const Reservation& reservation);
    ResponsiveModal* showCancelConfirm(const Reservation& reservation);
    ResponsiveModal* showCheckinModal(const Reservation& reservation);
    void showCallModal(const Reservation& reservation);

    static QString fmtDate(QDate day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QDate today() const;
    void buildTopBar();
    // The filters stand in the title's row while it holds every piece in
    // full, else in a row of their own under it.
    void placeFilters();
    void onState();
    void refresh();
    void refreshTopBar();
    void refreshBody();
    void clearBody();
    // The list's rows, or its placeholder cards without them.
    QWidget* listBody(const ReservationLoaded* rows);
    void showCreatedDialog(const Reservation& booking);
    void dispatchLater(std::function<void()> action);

    bool dark_;
    ReservationPageDeps deps_;
    std::shared_ptr<ReservationBloc> bloc_;
    std::optional<Failure> shownActionError_;
    bool lastLoaded_ = false;

    QWidget* topBar_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* count_ = nullptr;
    QWidget* help_ = nullptr;
    Qv2RefreshButton* refresh_ = nullptr;
    QHBoxLayout* titleRow_ = nullptr;
    QWidget* filtersRow_ = nullptr;
    QWidget* segmentsSlot_ = nullptr;
    ReservationFilterSegments* segments_ = nullptr;
    QWidget* divider_ = nullptr;
    Qv2Hover* add_ = nullptr;
    ReservationDateStrip* strip_ = nullptr;
    PageBody* bodyHost_ = nullptr;
    QWidget* body_ = nullptr;
    Qv2Hover* emptyAdd_ = nullptr;
};

} // namespace orv
