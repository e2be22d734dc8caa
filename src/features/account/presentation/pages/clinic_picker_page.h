#pragma once
#include "features/account/domain/entities/account.h"
#include "features/account/presentation/entry/clinic_selection.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace orv {

class AccountBloc;
class AnalyticsService;
class Clock;
class ClinicPreferencesService;
class ClinicRow;
class Qv2HoverBox;
class Qv2RowButton;
class TimerSource;

// The screen of "/clinic-picker": the account's clinics to choose from with
// the mouse (double click confirms) or the keyboard (arrows, Enter). The
// choice is stored like the account loader stores it and "/" opens.
class ClinicPickerPage : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kMinimumConfirm{450};

    ClinicPickerPage(std::shared_ptr<AccountBloc> bloc, std::shared_ptr<ClinicPreferencesService> prefs,
                     std::shared_ptr<AnalyticsService> analytics, PageNavigation navigation, QList<Clinic> clinics,
                     const Clock& clock, TimerSource& timers, QWidget* parent = nullptr);

    std::optional<qint64> selectedId() const { return selected_; }
    bool isConfirming() const { return confirming_; }
    bool isSelectEnabled() const;
    QList<Clinic> clinics() const;
    QString eyebrowText() const;
    QString errorMessage() const;
    ClinicRow* rowFor(qint64 clinicId) const { return rows_.value(clinicId); }
    QWidget* keyTarget() const { return keys_; }
    void confirm();
    // Asks for the account again: opened after the service changed the
    // user's access, the clinics and rights loaded at sign-in are stale.
    void reloadAccount();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    enum class Body { loading, error, list };
    Body body() const;
    void onState();
    void rebuildList();
    void refresh();
    void select(qint64 id);
    void moveSelection(int step);
    void syncSelection();
    QCoro::Task<> runConfirm();

    std::shared_ptr<AccountBloc> bloc_;
    std::shared_ptr<ClinicPreferencesService> prefs_;
    std::shared_ptr<AnalyticsService> analytics_;
    PageNavigation nav_;
    QList<Clinic> pageClinics_;
    const Clock* clock_;
    TimerSource* timers_;

    std::optional<qint64> selected_;
    bool confirming_ = false;
    bool wasLoaded_ = false;
    QList<Clinic> shown_;
    QHash<qint64, ClinicRow*> rows_;

    QWidget* keys_;
    Qv2HoverBox* back_;
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* eyebrow_;
    QWidget* eyebrowSpinner_;
    QStackedWidget* body_;
    QScrollArea* listScroll_;
    QWidget* listHost_;
    QVBoxLayout* listLayout_;
    QLabel* errorTitle_;
    QLabel* errorMessage_;
    Qv2RowButton* retry_;
    class SelectButton;
    SelectButton* select_;
};

} // namespace orv
