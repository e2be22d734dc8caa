#include "features/patients/presentation/widgets/patient_card_list.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "features/patients/presentation/widgets/patient_row_card.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHash>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace orv {

namespace {
constexpr int kNear = 240;
} // namespace

PatientCardList::PatientCardList(RowBuilder builder, int gap, QWidget* parent)
    : QWidget(parent), builder_(std::move(builder)), gap_(gap)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleRoleOf(this, QAccessible::List);
    exposeListRows(this, {[this] { return int(rows_.size()); },
                          [this](int row, bool make) -> QWidget* {
                              if (row < 0 || row >= cards_.size())
                                  return nullptr;
                              if (!cards_[row] && make) {
                                  build(row);
                                  place();
                              }
                              return cards_[row];
                          }});
}

void PatientCardList::setRows(const QList<PatientProfile>& rows)
{
    // The first place where the shown rows and the new ones part.
    qsizetype same = 0;
    while (same < rows_.size() && same < rows.size() && rows_[same] == rows[same])
        ++same;
    // Built cards past it are reused by id when their row did not change.
    QHash<qint64, QList<PatientRowCard*>> spare;
    for (qsizetype i = same; i < cards_.size(); ++i) {
        if (cards_[i])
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
        cards_.append(card);
    }
    for (const auto& left : std::as_const(spare)) {
        for (PatientRowCard* card : left) {
            card->hide();
            card->deleteLater();
        }
    }
    // An appended page leaves the rows above it where they are.
    const bool appended = same > 0 && same == rows_.size();
    rows_ = rows;
    place(appended ? same - 1 : 0);
}

void PatientCardList::rebuild()
{
    const QList<PatientProfile> rows = rows_;
    for (PatientRowCard* card : std::as_const(cards_)) {
        if (card) {
            card->hide();
            card->deleteLater();
        }
    }
    cards_.clear();
    rows_.clear();
    setRows(rows);
}

PatientRowCard* PatientCardList::builtCard(qsizetype row) const
{
    return row >= 0 && row < cards_.size() ? cards_[row] : nullptr;
}

QList<PatientRowCard*> PatientCardList::cards()
{
    bool built = false;
    for (qsizetype i = 0; i < cards_.size(); ++i) {
        if (!cards_[i]) {
            build(i);
            built = true;
        }
    }
    if (built)
        place();
    return cards_;
}

PatientRowCard* PatientCardList::build(qsizetype row)
{
    PatientRowCard* card = builder_(rows_[row], this);
    // Given the list's width before it is measured, so it is measured and
    // shown in the arrangement of that width and laid out once.
    card->resize(width(), card->height());
    card->resize(width(), heightOf(card));
    card->show();
    cards_[row] = card;
    return card;
}

int PatientCardList::heightOf(PatientRowCard* card) const
{
    if (card->hasHeightForWidth())
        return card->heightForWidth(width());
    return std::max(card->sizeHint().height(), card->minimumSizeHint().height());
}

QRect PatientCardList::nearView() const
{
    if (!isVisible())
        return {};
    if (!area_)
        return QRect(0, 0, width(), std::max(height(), hint_.height()) + 1);
    const QWidget* viewport = area_->viewport();
    const QRect view(mapFrom(viewport, QPoint(0, 0)), viewport->size());
    // About three rows above and below it.
    return view.adjusted(0, -kNear, 0, kNear);
}

void PatientCardList::watchScrollArea()
{
    QAbstractScrollArea* area = nullptr;
    for (QWidget* w = parentWidget(); w && !area; w = w->parentWidget()) {
        if (auto* a = qobject_cast<QAbstractScrollArea*>(w->parentWidget()); a && a->viewport() == w)
            area = a;
    }
    if (area == area_)
        return;
    if (area_)
        area_->verticalScrollBar()->disconnect(this);
    area_ = area;
    if (area_) {
        connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, this, &PatientCardList::buildNearView);
        connect(area_->verticalScrollBar(), &QScrollBar::rangeChanged, this, &PatientCardList::buildNearView);
    }
}

void PatientCardList::place(qsizetype from)
{
    if (placing_)
        return;
    placing_ = true;
    const int w = width();
    const QRect near = nearView();
    // Rows above `from` kept their places and heights, so only the rest is placed.
    if (from <= 0 || from >= qsizetype(tops_.size()) || from >= rows_.size())
        from = 0;
    if (from == 0) {
        // The first card gives the height the others are placed at until built.
        if (!rows_.isEmpty() && !cards_[0])
            build(0);
        if (!rows_.isEmpty()) {
            cards_[0]->resize(w, cards_[0]->height());
            slot_ = heightOf(cards_[0]);
        }
        widest_ = 0;
        narrowest_ = 0;
    }
    int y = from == 0 ? 0 : tops_[std::size_t(from)];
    tops_.resize(std::size_t(rows_.size()));
    for (qsizetype i = from; i < rows_.size(); ++i) {
        PatientRowCard* card = cards_[i];
        if (!card && y <= near.bottom() && y + slot_ >= near.top())
            card = build(i);
        const int h = card ? heightOf(card) : slot_;
        if (card) {
            card->setGeometry(0, y, w, h);
            widest_ = std::max(widest_, card->sizeHint().width());
            narrowest_ = std::max(narrowest_, card->minimumSizeHint().width());
        }
        tops_[std::size_t(i)] = y;
        y += h + gap_;
    }
    const QSize hint(widest_, rows_.isEmpty() ? 0 : y - gap_);
    minWidth_ = narrowest_;
    placing_ = false;
    if (hint != hint_) {
        hint_ = hint;
        updateGeometry();
    }
}

void PatientCardList::buildNearView()
{
    const QRect near = nearView();
    if (near.isEmpty() || tops_.size() != std::size_t(rows_.size()))
        return;
    // The first row reaching into the window, then on while rows start in it.
    auto it = std::upper_bound(tops_.begin(), tops_.end(), near.top());
    qsizetype i = std::max<qsizetype>(0, qsizetype(it - tops_.begin()) - 1);
    qsizetype moved = -1;
    for (; i < rows_.size() && tops_[std::size_t(i)] <= near.bottom(); ++i) {
        if (cards_[i])
            continue;
        PatientRowCard* card = build(i);
        const int h = heightOf(card);
        card->setGeometry(0, tops_[std::size_t(i)], width(), h);
        widest_ = std::max(widest_, card->sizeHint().width());
        narrowest_ = std::max(narrowest_, card->minimumSizeHint().width());
        if (moved < 0 && h != slot_)
            moved = i;
    }
    // A card taller or shorter than its place moves the ones below it.
    if (moved >= 0)
        place(moved);
}

bool PatientCardList::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::LayoutRequest: // a card asking for another height
        place();
        break;
    case QEvent::Show:
    case QEvent::ParentChange:
        watchScrollArea();
        place();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void PatientCardList::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The height is the one the rows asked for; only a new width moves them.
    if (e->size().width() != e->oldSize().width())
        place();
}

} // namespace orv
