#pragma once
#include <QString>

namespace orv {

// One laboratory known to the clinic. Two labs are the same lab when their
// ids are equal; the records themselves have no equality.
struct Lab {
    qint64 id = 0;
    QString name;
};

} // namespace orv
