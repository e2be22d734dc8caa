#pragma once
#include "features/patients/domain/entities/patient.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace orv {

class PatientRowCard;

// A column of row cards keyed by patient id: a card whose row is unchanged
// is kept (with its hover and pinned state) when the rows change, new rows
// get new cards, and appending a page only adds the page's cards.
class PatientCardList : public QWidget {
    Q_OBJECT
public:
    using RowBuilder = std::function<PatientRowCard*(const PatientProfile&, QWidget* parent)>;

    PatientCardList(RowBuilder builder, int gap, QWidget* parent = nullptr);

    void setRows(const QList<PatientProfile>& rows);
    // Builds every card anew (the right to open files changed).
    void rebuild();
    void setDark(bool dark);
    const QList<PatientRowCard*>& cards() const { return cards_; }

private:
    RowBuilder builder_;
    QVBoxLayout* column_;
    QList<PatientProfile> rows_;
    QList<PatientRowCard*> cards_;
};

} // namespace orv
