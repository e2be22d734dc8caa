/*
 * Works out the page's frame sizes and filters the list, using nothing but its arguments.
 */
#include "features/contacts/presentation/widgets/contacts_layout_rules.h"

#include <algorithm>

namespace orv {

ContactsFrameMetrics contactsFrameMetrics(double windowWidth, int maxContentWidth)
{
    const bool wide = windowWidth >= 840;
    ContactsFrameMetrics m;
    m.sideMargin = wide ? 24 : 16;
    m.verticalMargin = wide ? 32 : 20;
    m.headerGap = wide ? 20 : 16;
    const double available = std::min(windowWidth, double(maxContentWidth)) - 2.0 * m.sideMargin;
    // A window of 700 leaves 700 - 32 = 668 and a list of 253.84; one of 500 leaves 468, whose
    // 177.84 is raised to 220. From 760 on the list is 340.
    m.listWidth = available >= 760 ? 340.0 : std::clamp(0.38 * available, 220.0, 340.0);
    return m;
}

QList<Contact> filterContacts(const QList<Contact>& contacts, const QString& search)
{
    if (search.isEmpty())
        return contacts;
    const QString needle = search.toLower();
    QList<Contact> out;
    for (const Contact& c : contacts) {
        if (c.name.toLower().contains(needle) || c.specialty.toLower().contains(needle))
            out.append(c);
    }
    return out;
}

} // namespace orv
