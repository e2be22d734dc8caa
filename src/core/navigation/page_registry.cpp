/*
 * Builds a page by trying the registered factory first, then the placeholder maker, then an empty
 * centred label.
 */
#include "core/navigation/page_registry.h"

#include <QLabel>

namespace orv {

QWidget* PageRegistry::build(const QString& pageName, const Args& args) const
{
    if (auto it = factories_.constFind(pageName); it != factories_.constEnd())
        return (*it)(args);
    if (placeholder_) {
        // The maker is given no parent, so the page is attached afterwards.
        auto* page = placeholder_(pageName);
        if (page && args.parent)
            page->setParent(args.parent);
        return page;
    }
    auto* label = new QLabel(args.parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace orv
