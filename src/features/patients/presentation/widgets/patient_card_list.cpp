#include "features/patients/presentation/widgets/patient_card_list.h"

#include "features/patients/presentation/widgets/patient_row_card.h"

#include <QVBoxLayout>

namespace orv {

PatientCardList::PatientCardList(RowBuilder builder, int gap, QWidget* parent)
    : QWidget(parent), builder_(std::move(builder)), column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(gap);
}

void PatientCardList::setRows(const QList<PatientProfile>& rows)
{
    // The first place where the shown rows and the new ones part.
    qsizetype same = 0;
    while (same < rows_.size() && same < rows.size() && rows_[same] == rows[same])
        ++same;
    // Cards past it are reused by id when their row did not change.
    QHash<qint64, QList<PatientRowCard*>> spare;
    for (qsizetype i = same; i < cards_.size(); ++i) {
        column_->removeWidget(cards_[i]);
        if (i < rows_.size())
            spare[rows_[i].id].append(cards_[i]);
    }
    cards_.resize(same);
    for (qsizetype i = same; i < rows.size(); ++i) {
        PatientRowCard* card = nullptr;
        auto it = spare.find(rows[i].id);
        if (it != spare.end()) {
            for (qsizetype k = 0; k < it->size(); ++k) {
                if ((*it)[k]->profile() == rows[i]) {
                    card = it->takeAt(k);
                    break;
                }
            }
        }
        if (!card)
            card = builder_(rows[i], this);
        cards_.append(card);
        column_->addWidget(card);
        card->show();
    }
    for (const auto& left : std::as_const(spare)) {
        for (PatientRowCard* card : left) {
            card->hide();
            card->deleteLater();
        }
    }
    rows_ = rows;
}

void PatientCardList::rebuild()
{
    const QList<PatientProfile> rows = rows_;
    for (PatientRowCard* card : std::as_const(cards_)) {
        column_->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    cards_.clear();
    rows_.clear();
    setRows(rows);
}

void PatientCardList::setDark(bool dark)
{
    for (PatientRowCard* card : std::as_const(cards_))
        card->setDark(dark);
}

} // namespace orv
