#pragma once
#include "features/active_visit/presentation/entry/active_visit_state.h"
#include "features/prescribing/presentation/widgets/medicine_search_field.h"

#include "core/bloc/state_holder.h"
#include "core/print/sheet_printing.h"
#include "core/time/timer_source.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QWidget>

#include <memory>
#include <optional>

namespace orv {

class AnalyticsService;
class Clock;
class PrescriptionBloc;
class Qv2RowButton;

// What the tab needs of its visit page, handed down by the page's factory.
struct PrescriptionTabServices {
    std::shared_ptr<PrescriptionBloc> prescriptions;
    // The visit page's state holder (only its state is read). None: the
    // tab finds the visit page it is shown on.
    std::shared_ptr<Cubit<ActiveVisitState>> visit;
    MedicineSearchFieldServices search;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<TimerSource> timers;
    // Paper size, print dialog and the clinic's stored names (also the
    // preview's clinic name).
    SheetPrinting printing;
    std::shared_ptr<AnalyticsService> analytics;
};

// The holders and services one view of the tab reads, with one signal for a
// change of either holder's state.
class PrescriptionEnvironment : public QObject {
    Q_OBJECT
public:
    PrescriptionEnvironment(PrescriptionTabServices services, QObject* parent);

    PrescriptionBloc& prescriptions() const { return *services_.prescriptions; }
    ActiveVisitState visitState() const;
    const PrescriptionTabServices& services() const { return services_; }
    QDateTime now() const;
    TimerSource& timers() const { return *services_.timers; }
    // Without a given visit holder: binds to the visit page above `shown`.
    void bindVisit(const QWidget* shown);

Q_SIGNALS:
    void changed();

private:
    PrescriptionTabServices services_;
};

// The capabilities of the loaded page; none (no right, no physician) before it loads.
ClinicCapabilities visitCapabilities(const ActiveVisitState& state);

// Prints the held prescription's sheet through the print dialog. The gates
// warn; a dismissed paper size or a view gone meanwhile ends it silently.
QCoro::Task<> printPrescription(QWidget* view, PrescriptionEnvironment& env);

// Greys a control out at 55 % without taking its taps: a disabled control
// still tells why it does nothing.
void setControlLook(QWidget* control, bool active);

// Why a disabled print or send control does nothing, which a tap tells.
enum class RxShareBlock { notSigned, linkExpired, noShareLink };

// Why a signed prescription cannot be shared: its link expired, or it never
// had one (no expiry or no token). None when it is shareable.
std::optional<RxShareBlock> shareBlockOf(const Prescription& rx, const QDateTime& now);

// "Print": green when enabled; disabled, a tap says why.
class PrintButton : public QWidget {
    Q_OBJECT
public:
    PrintButton(PrescriptionEnvironment& env, QWidget* parent = nullptr);
    void setFlags(bool enabled, RxShareBlock whyNot = RxShareBlock::notSigned);
    bool isActive() const { return enabled_; }
    QSize sizeHint() const override { return {200, 40}; }
    void tap();

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    PrescriptionEnvironment* env_;
    bool enabled_ = false;
    RxShareBlock whyNot_ = RxShareBlock::notSigned;
    bool hovered_ = false;
};

// "Send to patient", then the five-minute countdown from the last send.
class ShareButton : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kCooldown{300};

    ShareButton(PrescriptionEnvironment& env, QWidget* parent = nullptr);
    void setFlags(bool enabled, RxShareBlock whyNot = RxShareBlock::notSigned);
    Qv2RowButton* button() const { return button_; }
    QWidget* note() const { return note_; }
    bool isCountingDown() const { return countingDown_; }
    bool timerRunning() const { return tick_.active(); }

private:
    void refresh();
    void tap();

    PrescriptionEnvironment* env_;
    Qv2RowButton* button_;
    QWidget* note_;
    // Kept here: the environment may go before this control, and a running
    // countdown cancels its timer on the way out.
    std::shared_ptr<TimerSource> timerSource_;
    ScopedTimer tick_;
    bool enabled_ = false;
    RxShareBlock whyNot_ = RxShareBlock::notSigned;
    bool countingDown_ = false;
};

// "Revoke" (only for users who may sign), after a confirmation.
class RevokeButton : public QWidget {
    Q_OBJECT
public:
    RevokeButton(PrescriptionEnvironment& env, QWidget* parent = nullptr);
    Qv2RowButton* button() const { return button_; }
    QCoro::Task<> revoke();

private:
    void refresh();

    PrescriptionEnvironment* env_;
    Qv2RowButton* button_;
};

// The question before a signed prescription is revoked.
class RevokeConfirmDialog : public QWidget {
    Q_OBJECT
public:
    explicit RevokeConfirmDialog(QWidget* parent = nullptr);
    Qv2RowButton* cancelButton() const { return cancel_; }
    QWidget* revokeButton() const { return revoke_; }

private:
    Qv2RowButton* cancel_;
    QWidget* revoke_;
};

} // namespace orv
