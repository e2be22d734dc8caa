#pragma once
#include "features/medicine/presentation/entry/medicine_search_cubit.h"

#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace orv {

class MedicineSearchFooter;

// The card under a drug-name field: what the field's search holder has (a
// hint, searching, the matching drugs, no match or an error) and, while the
// query is not blank, the footer that keeps the name as typed. It lives on
// the window's top layer and never takes the keyboard focus, so the input
// keeps it while the card is pressed or scrolled.
class MedicineSearchDropdown : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 4;
    static constexpr int kMaxHeight = 320;
    static constexpr int kFallbackWidth = 280;

    struct Actions {
        std::function<void(const Medicine&)> onSelect;
        std::function<void()> onUseAsTyped;
    };

    MedicineSearchDropdown(QWidget* window, Actions actions);

    // `query` is the field's text, untrimmed.
    void show(const MedicineSearchState& state, const QString& query, bool dark);
    // Puts the card under `box` (in window coordinates): aligned to its
    // start, kGap below, as wide as the box (kFallbackWidth without a size).
    void place(const QRect& box);
    // The card's rectangle in window coordinates (the widget also holds its shadow).
    QRect cardGeometry() const;
    QScrollArea* resultList() const { return list_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuildBody(const MedicineSearchState& state, const QString& trimmed);
    void clearBody();
    int cardHeight(int width) const;

    Actions actions_;
    QWidget* card_;
    QVBoxLayout* cardLayout_;
    QWidget* body_ = nullptr;
    QScrollArea* list_ = nullptr;
    QWidget* divider_;
    MedicineSearchFooter* footer_;
    std::optional<MedicineSearchState> shown_;
    QString shownHintFor_;
    QLocale::Language shownLanguage_ = QLocale::AnyLanguage;
    bool dark_ = false;
    QRect box_;
};

} // namespace orv
