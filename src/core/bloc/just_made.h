#pragma once
#include <QList>

#include <algorithm>
#include <utility>

namespace orv {

// The items a holder made itself (a referral sent, a report saved), kept so
// that a list asked for before one was made, and answered without it, does
// not drop it: such an answer would make a just-sent order vanish. A load
// notes `mark()` before it asks and hands it to `keepIn` with the answer.
template <typename Item>
class JustMade {
public:
    quint64 mark() const { return made_; }

    void made(const Item& item) { items_.append({made_++, item}); }

    // Items made since `mark` that `list` lacks go first, newest first.
    void keepIn(QList<Item>& list, quint64 mark) const
    {
        for (const auto& [seq, item] : items_) {
            const bool listed =
                std::any_of(list.cbegin(), list.cend(), [&](const Item& x) { return x.id == item.id; });
            if (seq >= mark && !listed)
                list.prepend(item);
        }
    }

private:
    QList<std::pair<quint64, Item>> items_;
    quint64 made_ = 0;
};

} // namespace orv
