#include "core/widgets/qv2_widgets/field_look.h"

#include <QStyle>
#include <QWidget>

namespace orv {

namespace {

void setLook(QWidget* field, const char* look)
{
    if (!field || field->property("orvField").toString() == QLatin1String(look))
        return;
    field->setProperty("orvField", QString::fromLatin1(look));
    // A property selector is matched when the style polishes the widget.
    field->style()->unpolish(field);
    field->style()->polish(field);
}

} // namespace

void makeBareField(QWidget* field) { setLook(field, "bare"); }

void makeCompactField(QWidget* field) { setLook(field, "compact"); }

} // namespace orv
