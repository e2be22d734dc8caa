#pragma once
#include "features/clinical/presentation/shared/clinical_component_field.h"
#include "features/clinical/presentation/shared/clinical_input_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace orv::test {

// The field of a component among fields, or none.
inline ClinicalComponentField* fieldOf(const QList<ClinicalComponentField*>& fields, const char* id)
{
    for (auto* f : fields) {
        if (f->component().componentId == QLatin1String(id))
            return f;
    }
    return nullptr;
}

// Replaces what the field's box holds, key by key, as a keyboard types.
inline void retype(ClinicalComponentField* f, const QString& text)
{
    ASSERT_NE(f, nullptr);
    auto* box = f->findChild<ClinicalInputBox*>();
    ASSERT_NE(box, nullptr);
    box->edit()->setFocus();
    box->edit()->selectAll();
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(box->edit(), &erase);
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box->edit(), &press);
    }
}

} // namespace orv::test
