#pragma once
#include <QPointer>
#include <QWidget>

class QLineEdit;

namespace orv {

class AnimatedValue;
class PatientsBloc;
class PatientsSortMenu;
class Qv2HoverBox;

// The search row of the Patients tab: the back button (search mode only),
// the field box and the sort menu (outside search mode only). Outside search
// mode the field is read-only and a click on it enters search mode; in it
// the field takes the focus, every edit is a search, the clear button and
// Escape act, and leaving clears the field without a search.
class PatientsSearchBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;
    static constexpr int kSlideMs = 200;
    static constexpr int kBorderMs = 160;

    PatientsSearchBar(PatientsBloc& bloc, bool dark, QWidget* parent = nullptr);

    void setDark(bool dark);
    bool searchMode() const { return searchMode_; }

    // Parts, for tests.
    QLineEdit* field() const { return field_; }
    Qv2HoverBox* backButton() const { return back_; }
    Qv2HoverBox* clearButton() const { return clear_; }
    PatientsSortMenu* sortMenu() const { return sort_; }
    // Whether the back button and the sort menu take room now.
    bool backShown() const;
    bool sortShown() const;
    QWidget* fieldBox() const { return box_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* e) override;

private:
    void follow();
    void applyMode();
    void applySlots();
    void refreshTexts();
    void onEdited(const QString& text);

    QPointer<PatientsBloc> bloc_;
    bool dark_;
    bool searchMode_ = false;
    bool quiet_ = false;
    QWidget* backSlot_;
    Qv2HoverBox* back_;
    QWidget* box_;
    QLineEdit* field_;
    Qv2HoverBox* clear_;
    QWidget* sortSlot_;
    PatientsSortMenu* sort_;
    AnimatedValue* slide_;
    AnimatedValue* border_;
};

} // namespace orv
