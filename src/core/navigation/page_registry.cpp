#include "core/navigation/page_registry.h"

#include <QLabel>

namespace orv {

QWidget* PageRegistry::build(const QString& pageName, const Args& args) const
{
    if (auto it = factories_.constFind(pageName); it != factories_.constEnd())
        return (*it)(args);
    if (placeholder_)
        return placeholder_(pageName);
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace orv
