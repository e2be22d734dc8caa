#pragma once
#include "features/patients/domain/entities/patient.h"

#include "core/booking/queue_entry.h"
#include "core/error/result.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orv {

class ModalGenderPicker;
class ModalActions;
class ModalFormField;
class QueueV2Bloc;
class Qv2Hover;
class Qv2HoverBox;
class SearchPatientsUseCase;

// The details of a booking that becomes a new patient: name and phone as
// booked (read-only) and the gender to choose.
class QueueArriveDetailsFormV2 : public QWidget {
    Q_OBJECT
public:
    QueueArriveDetailsFormV2(QueueEntry entry, std::optional<QString> notice, bool busy, bool dark, bool phoneLayout,
                             std::function<void(const QString&)> onSubmit, std::function<void()> onCancel,
                             QWidget* parent = nullptr);

    void submit();
    // While busy the form is dimmed and takes no input.
    void setBusy(bool busy);
    const QString& gender() const { return gender_; }
    ModalGenderPicker* genderPicker() const { return picker_; }
    ModalFormField* genderField() const { return genderField_; }
    // The notice, or null without one.
    QLabel* notice() const { return notice_; }
    // Confirm and Cancel: the actions row, or the phone layout's two buttons.
    Qv2Hover* confirmButton() const { return confirm_; }
    Qv2Hover* cancelButton() const { return cancel_; }

private:
    void setGender(const QString& gender);
    void showErrors();

    QueueEntry entry_;
    bool busy_;
    std::function<void(const QString&)> onSubmit_;
    std::function<void()> onCancel_;
    QString gender_;
    QHash<QString, QString> errors_;
    bool submitted_ = false;
    QLabel* notice_ = nullptr;
    ModalGenderPicker* picker_ = nullptr;
    ModalFormField* genderField_ = nullptr;
    Qv2Hover* confirm_ = nullptr;
    Qv2Hover* cancel_ = nullptr;
    ModalActions* actions_ = nullptr;
    QWidget* ring_ = nullptr;
};

// Checks in a booking that has no patient record yet: looks its phone up
// among the clinic's patients, offers the ones with the same number, or
// registers a new patient; closes itself when the entry's request ends.
// Below 600 wide it is a bottom sheet with a handle and no barrier.
class QueueArriveExistingModalV2 : public QWidget {
    Q_OBJECT
public:
    enum class Step { checking, matches, form, error };
    static constexpr int kMaxCardWidth = 540;

    QueueArriveExistingModalV2(QueueV2Bloc* bloc, std::shared_ptr<SearchPatientsUseCase> search, QueueEntry entry,
                               bool dark, std::function<void()> onClose,
                               std::optional<QList<Patient>> initialMatches, bool lookupFailed, bool walkInMode,
                               std::function<void(const QueueEntry&)> onArrived, QWidget* parent = nullptr);

    Step step() const { return step_; }
    bool busy() const { return busy_; }
    bool phoneLayout() const { return phoneLayout_; }
    const QList<Patient>& matches() const { return matches_; }
    bool noMatchNotice() const { return noMatchNotice_; }
    std::optional<qint64> pickedPatientId() const { return pickedPatientId_; }
    bool creatingNew() const { return creatingNew_; }

    QWidget* panel() const { return panel_; }
    QLabel* title() const { return title_; }
    Qv2HoverBox* closeButton() const { return close_; }
    // The rows of the matches step, in order.
    const QList<Qv2HoverBox*>& matchRows() const { return rows_; }
    Qv2HoverBox* createNewButton() const { return createNew_; }
    Qv2Hover* retryButton() const { return retry_; }
    QueueArriveDetailsFormV2* detailsForm() const { return form_; }

    // What the search is given: the phone's digits 0-9, all else dropped.
    static QString searchText(const QString& phone);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent*) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void runSearch();
    void searchAnswered(const Result<QList<Patient>>& found);
    void retry();
    void pick(const Patient& patient);
    void createNew();
    void createNewAndArrive();
    void submitDetails(const QString& gender);
    void close();
    void follow();
    void setStep(Step step);
    void rebuild();
    // Busy, pick and creating marks onto the widgets of the step shown.
    void refresh();
    void placePanel();
    QWidget* buildChecking();
    QWidget* buildMatches();
    QWidget* buildForm();
    QWidget* buildError();

    QPointer<QueueV2Bloc> bloc_;
    std::shared_ptr<SearchPatientsUseCase> search_;
    QueueEntry entry_;
    bool dark_;
    std::function<void()> onClose_;
    bool walkInMode_;
    std::function<void(const QueueEntry&)> onArrived_;

    Step step_ = Step::checking;
    // Why the last search failed, for its message.
    std::optional<Failure> searchFailure_;
    QList<Patient> matches_;
    bool noMatchNotice_ = false;
    std::optional<qint64> pickedPatientId_;
    bool creatingNew_ = false;
    bool busy_ = false;
    bool lastLoadedBusy_ = false;
    bool phoneLayout_ = false;
    bool ended_ = false;
    // Answers of a search started before this count are dropped.
    int searchGeneration_ = 0;

    QWidget* panel_;
    QWidget* handle_;
    QWidget* badge_;
    QLabel* title_;
    Qv2HoverBox* close_;
    QVBoxLayout* panelLayout_;
    QWidget* content_ = nullptr;
    QWidget* fixedTop_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* footer_ = nullptr;
    QList<Qv2HoverBox*> rows_;
    QList<QWidget*> rowRings_;
    QWidget* createNewRing_ = nullptr;
    Qv2HoverBox* createNew_ = nullptr;
    Qv2Hover* retry_ = nullptr;
    QueueArriveDetailsFormV2* form_ = nullptr;
};

} // namespace orv
