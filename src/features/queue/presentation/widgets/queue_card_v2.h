#pragma once
#include "core/booking/queue_entry.h"
#include "core/time/timer_source.h"

#include <QDateTime>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class QLabel;

namespace orv {

class AnimatedValue;
class AppLocalizations;
class Qv2Hover;
class Qv2RowButton;
class Qv2Shimmer;
class Qv2TimeChip;
class Qv2TimeText;
class Qv2VitalsButton;

// What a queue card hands to the page.
enum class QueueCardActionV2 {
    arrive,
    pay,
    startVisit,
    viewVisit,
    endVisit,
    call,
    edit,
    remove,
    refund,
    recordVitals,
    checkIn,
    uploadDocument
};

// The card's time label: "Just added" under a minute (also for a time in
// the future), the arrival date from 24 hours on, else the waited (or, in
// progress, elapsed) hours and minutes, in the language's digits.
QString formatQueueWaitLabel(const QLocale& locale, const AppLocalizations& l10n, std::chrono::milliseconds waited,
                             const QDateTime& arrivedAt, bool inProgress);

// The wait's tone: from 30 whole minutes red, from 20 amber, else neutral.
enum class QueueWaitTone { neutral, amber, red };
QueueWaitTone queueWaitTone(std::chrono::milliseconds waited);

// A quiet action of a card: shown while hovered, in this order.
struct QueueQuietActionV2 {
    QString label;
    bool destructive = false;
    QueueCardActionV2 action = QueueCardActionV2::edit;
};
QList<QueueQuietActionV2> queueQuietActions(const QueueEntry& entry, const AppLocalizations& l10n);

// What the card's buttons are for an entry: the primary by state, and the
// secondary "View visit" (a check-in button takes its place when the
// clinical scope asks for it).
struct QueueCardButtonsV2 {
    QueueCardActionV2 primary = QueueCardActionV2::startVisit;
    QString primaryLabel;
    bool viewVisit = false;
};
QueueCardButtonsV2 queueCardButtons(const QueueEntry& entry, const AppLocalizations& l10n);

// What the card reads from around the page.
struct QueueCardContext {
    // "Now" at this build; the card runs no clock of its own.
    QDateTime now;
    // The check-in stage's label when the clinical scope asks for the
    // patient's check-in data; none without a scope or without the need.
    std::optional<QString> checkInLabel;
    // A clinical scope is present (the vitals marker only shows without one).
    bool hasAttentionScope = false;
    // Documents of the patient are being uploaded.
    bool uploading = false;
    // The page's timers; every card is handed them.
    TimerSource* timers = nullptr;
};

// One entry of the queue: its number, name, phone, payment, time and the
// controls that act on it; every control hands one action to the page.
class QueueCardV2 : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kHoverDelay{250};
    static constexpr int kQuietMs = 180;

    QueueCardV2(QueueEntry entry, int number, bool dark, std::function<void(QueueCardActionV2)> onAction, bool busy,
                bool completed, QueueCardContext context, QWidget* parent = nullptr);
    ~QueueCardV2() override;

    const QueueEntry& entry() const { return entry_; }
    // Takes the entry again when what the card is built from stayed the
    // same: it shows the new name and phone, and the wait as of `now`, in
    // place.
    void showInPlace(QueueEntry entry, const QDateTime& now);
    int number() const { return number_; }
    bool hovered() const { return hovered_; }
    bool busy() const { return busy_; }
    Qv2RowButton* primaryButton() const { return primary_; }
    Qv2RowButton* secondaryButton() const { return secondary_; }
    // The quiet actions shown now (none unless hovered), and their row.
    QList<Qv2Hover*> quietButtons() const;
    QWidget* quietRow() const { return quiet_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* phoneLabel() const { return phone_; }
    QWidget* phoneIcon() const { return phoneIcon_; }
    // The texts of the pills under the name, in order.
    QStringList pillTexts() const;
    QString timeText() const { return timeText_; }
    QueueWaitTone tone() const { return tone_; }
    Qv2VitalsButton* vitalsButton() const { return vitals_; }
    QWidget* uploadingChip() const { return uploading_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    // Builds the card's contents for the entry, the context and the locale.
    void build();
    // Every text, digit and time of the card is the language's: after a
    // switch the card is built again, in place.
    void rebuild();
    void buildActive(const QueueCardContext& context);
    void buildCompleted(const QueueCardContext& context);
    void showPhone();
    void showWait(const QDateTime& now);
    void setHovered(bool hovered);

    QueueEntry entry_;
    int number_;
    bool dark_;
    std::function<void(QueueCardActionV2)> onAction_;
    bool busy_;
    bool completed_;
    // As built, with "now" moved on by each showing of the wait.
    QueueCardContext context_;
    TimerSource* timers_;
    std::unique_ptr<ScopedTimer> hoverTimer_;
    bool hovered_ = false;
    QString timeText_;
    QueueWaitTone tone_ = QueueWaitTone::neutral;
    // The wait's chip (in progress) or text (waiting), once the patient arrived.
    Qv2TimeChip* waitChip_ = nullptr;
    Qv2TimeText* waitText_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* phone_ = nullptr;
    QWidget* phoneIcon_ = nullptr;
    QWidget* pills_ = nullptr;
    Qv2RowButton* primary_ = nullptr;
    Qv2RowButton* secondary_ = nullptr;
    Qv2VitalsButton* vitals_ = nullptr;
    QWidget* uploading_ = nullptr;
    QWidget* quiet_ = nullptr;
    AnimatedValue* quietHeight_ = nullptr;
};

// "With Doctor" and "Waiting" headers: mint or amber dot and count chip.
enum class QueueGroupAccentV2 { mint, amber };
QWidget* makeQueueGroupHeaderV2(const QString& title, qint64 count, bool dark, QueueGroupAccentV2 accent,
                                int topPadding, QWidget* parent);

// "The queue is clear".
class QueueEmptyStateV2 : public QWidget {
    Q_OBJECT
public:
    explicit QueueEmptyStateV2(bool dark, QWidget* parent = nullptr);
};

// The frame of a card with shimmering blocks, while the first page loads.
class QueueSkeletonCardV2 : public QWidget {
    Q_OBJECT
public:
    explicit QueueSkeletonCardV2(bool dark, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    bool dark_;
    Qv2Shimmer* shimmer_;
};

} // namespace orv
