#pragma once
#include <QList>

namespace orv {

// One page of a paged answer, items in the answer's order.
template <typename T>
struct Paginated {
    qint64 total = 0;
    qint64 page = 1;
    qint64 pageSize = 0;
    QList<T> items;
};

} // namespace orv
