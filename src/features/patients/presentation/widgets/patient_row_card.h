#pragma once
#include "features/patients/domain/entities/patient.h"

#include "core/widgets/qv2_widgets/elided_label.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace orv {

class Clock;
class GenderAvatar;
class Qv2HoverBox;
class Qv2HoverLift;

// What a row's buttons do; the page supplies them.
struct PatientRowActions {
    std::function<void(const PatientProfile&)> contact;
    std::function<void(const PatientProfile&)> edit;
    std::function<void(const PatientProfile&)> openFile;
};

// The last visit of a row: "No visits yet", or the relative text that shows
// the "dd/MM/yyyy" date while hovered and pinned differ (a click pins).
class PatientLastVisit : public QWidget {
    Q_OBJECT
public:
    PatientLastVisit(std::optional<QDateTime> when, const Clock& clock, QWidget* parent = nullptr);
    QString valueText() const;
    bool pinned() const { return pinned_; }
    bool hovered() const { return hovered_; }

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void refresh();
    std::optional<QDateTime> when_;
    const Clock* clock_;
    bool hovered_ = false;
    bool pinned_ = false;
    QLabel* label_;
    QLabel* value_;
};

// The age a row shows: the one the file's date of birth gives when it has
// one, so the list and the visit page agree; else the stored whole years.
std::optional<qint64> patientRowAge(const PatientProfile& profile, QDate today);

// One patient of the Patients tab, laid out by its own width: the last
// visit from 520, the "Patient file" button beside from 860 and under the
// phone below it (only with canReadProfile), the age in a slot of 74 that
// stays when there is no age, and the edit button; the card lifts on hover.
class PatientRowCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLastVisitFrom = 520;
    static constexpr int kFileBesideFrom = 860;

    PatientRowCard(PatientProfile profile, bool canReadProfile, PatientRowActions actions,
                   const Clock& clock, QWidget* parent = nullptr);

    const PatientProfile& profile() const { return profile_; }
    // A theme change: redrawn in place, keeping hover and pin.
    qint64 patientId() const { return profile_.id; }

    // Parts, for tests.
    GenderAvatar* avatar() const { return avatar_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* phoneLabel() const { return phone_; }
    QLabel* ageLabel() const { return age_; }
    QWidget* ageSlot() const { return ageSlot_; }
    PatientLastVisit* lastVisit() const { return lastVisit_; }
    Qv2HoverBox* contactButton() const { return contact_; }
    Qv2HoverBox* editButton() const { return edit_; }
    // The patient-file button shown now (beside or under the phone), or null.
    Qv2HoverBox* fileButton() const;
    bool fileBeside() const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void arrange();
    void refreshTexts();

    PatientProfile profile_;
    bool canReadProfile_;
    PatientRowActions actions_;
    const Clock* clock_;
    Qv2HoverLift* lift_;
    GenderAvatar* avatar_;
    ElidedLabel* name_;
    QLabel* phone_;
    Qv2HoverBox* contact_;
    Qv2HoverBox* fileUnder_;
    Qv2HoverBox* fileSide_;
    QWidget* divider_;
    PatientLastVisit* lastVisit_;
    QWidget* ageSlot_;
    QLabel* age_;
    Qv2HoverBox* edit_;
};

} // namespace orv
