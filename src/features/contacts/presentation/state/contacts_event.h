/*
 * Holds the requests a contacts page can send to its state holder, as plain values joined in one
 * variant.
 */
#pragma once
#include <QString>

#include <variant>

namespace orv {

struct ContactsLoadRequested {};
struct ContactsCreateRequested {
    QString name;
    QString phone;
    QString specialty;
    QString notes;
};
// Carries every text, changed or not: a field left empty here is sent empty.
struct ContactsUpdateRequested {
    qint64 id = 0;
    QString name;
    QString phone;
    QString specialty;
    QString notes;
};
struct ContactsDeleteRequested {
    qint64 id = 0;
};
struct ContactsMutationErrorDismissed {};

using ContactsEvent = std::variant<ContactsLoadRequested, ContactsCreateRequested, ContactsUpdateRequested,
                                   ContactsDeleteRequested, ContactsMutationErrorDismissed>;

} // namespace orv
