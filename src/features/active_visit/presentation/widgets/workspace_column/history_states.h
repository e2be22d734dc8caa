#pragma once
#include "features/active_visit/presentation/entry/active_visit_state.h"

#include <QWidget>

class QLabel;

namespace orv {

// A centred icon over a muted line: the empty past-visit tab and the locked
// workspace.
class WorkspaceNotice : public QWidget {
    Q_OBJECT
public:
    // A past visit without a note or a prescription, under its tab's icon.
    static WorkspaceNotice* emptyHistory(VisitTab tab, bool dark, QWidget* parent);
    // "Start a new visit to begin documenting", while no visit is selected.
    static WorkspaceNotice* locked(bool dark, QWidget* parent);

    QString text() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    WorkspaceNotice(QString icon, int iconSide, int gap, const QString& text, bool dark, QWidget* parent);

    QString icon_;
    int iconSide_;
    bool dark_;
    QWidget* iconBox_;
    QLabel* text_;
};

} // namespace orv
