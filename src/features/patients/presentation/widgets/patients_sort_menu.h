#pragma once
#include "features/patients/presentation/state/patients_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace orv {

class AnimatedValue;
class AppLocalizations;
class Qv2HoverBox;

// The menu label of a sort.
QString patientsSortLabel(const AppLocalizations& l10n, PatientsSort sort);

// The sort control of the Patients tab: a face reading "Sort" (or the
// chosen order's label, then highlighted) that opens the seven orders below
// it; a choice runs the action, even for the order already in use.
class PatientsSortMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 220;
    static constexpr int kFadeMs = 140;

    PatientsSortMenu(bool dark, int height, PatientsSort current, std::function<void(PatientsSort)> onChoose,
                     QWidget* parent = nullptr);

    PatientsSort current() const { return current_; }
    void setCurrent(PatientsSort sort);
    void setDark(bool dark);
    QString faceText() const;
    bool active() const { return current_ != PatientsSort::defaultOrder; }
    // The open list of orders, or null.
    QWidget* popup() const { return popup_; }
    QWidget* openPopup();
    // Chooses a row of the open list, as a click would.
    void choose(PatientsSort sort);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool dark_;
    int height_;
    PatientsSort current_;
    std::function<void(PatientsSort)> onChoose_;
    AnimatedValue* hover_;
    AnimatedValue* activeness_;
    QPointer<QWidget> popup_;
};

} // namespace orv
