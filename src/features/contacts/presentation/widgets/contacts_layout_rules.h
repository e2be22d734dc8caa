#pragma once
#include "features/contacts/domain/entities/contact.h"

#include <QList>
#include <QString>

namespace orv {

// The page frame at a window width: margins and the gap under the header by
// the 840 threshold, content at most 880 wide, and the list's width.
struct ContactsFrameMetrics {
    int sideMargin = 0;
    int verticalMargin = 0;
    int headerGap = 0;
    double listWidth = 0;
};

inline constexpr int kContactsMaxContentWidth = 880;

ContactsFrameMetrics contactsFrameMetrics(double windowWidth, int maxContentWidth = kContactsMaxContentWidth);

// The contacts whose name or specialty, lower-cased, holds the search text
// lower-cased; the text is neither trimmed nor converted. Order kept; an
// empty text keeps all.
QList<Contact> filterContacts(const QList<Contact>& contacts, const QString& search);

} // namespace orv
