#pragma once
#include "features/patients/presentation/widgets/patient_card_list.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace orv {

class PatientsBloc;
class PatientsSortMenu;
class Qv2Spinner;

// What search mode shows in place of the list: the hint, the spinner, the
// results (a count, a second sort menu and the rows, built by the page),
// "No patients found" with the query, or the failure with its Retry.
class PatientsSearchBody : public QWidget {
    Q_OBJECT
public:
    enum class View { hint, spinner, results, empty, failure };

    PatientsSearchBody(PatientsBloc& bloc, bool dark, QMargins insets, PatientCardList::RowBuilder rowBuilder,
                       QWidget* parent = nullptr);

    void setDark(bool dark);
    View view() const { return view_; }
    // Rebuilds the result cards (the right to open files changed).
    void rebuildRows();

    // Parts, for tests; null unless their view shows.
    QLabel* countLabel() const { return count_; }
    PatientsSortMenu* sortMenu() const { return sort_; }
    PatientCardList* results() const { return list_; }
    QLabel* messageLabel() const { return message_; }
    QLabel* queryLabel() const { return query_; }
    QWidget* retryButton() const { return retry_; }

protected:
    void changeEvent(QEvent* e) override;

private:
    void follow();
    void redraw();
    void clear();
    void showCentered(QWidget* content);

    QPointer<PatientsBloc> bloc_;
    bool dark_;
    QMargins insets_;
    PatientCardList::RowBuilder rowBuilder_;
    View view_ = View::hint;
    QWidget* content_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    PatientCardList* list_ = nullptr;
    QLabel* count_ = nullptr;
    PatientsSortMenu* sort_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* query_ = nullptr;
    QWidget* retry_ = nullptr;
    // What was drawn last, to redraw only on a change.
    int drawnKind_ = -1;
    QString drawnQuery_;
    QList<PatientProfile> drawnRows_;
    int drawnSort_ = -1;
};

} // namespace orv
