/*
 * Finds a component's field, types into it through real key events, and builds sample stages for
 * widget tests. A test picks a field with fieldOf, which may give null, and hands it to retype,
 * which reports that null as a failure.
 */
#pragma once
#include "features/clinical/presentation/widgets/clinical_component_field.h"
#include "features/clinical/presentation/widgets/clinical_input_box.h"
#include "support/fake_clinical_data.h"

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
    // A failed ASSERT leaves only this function. The test is marked failed but runs on.
    ASSERT_NE(f, nullptr);
    auto* box = f->findChild<ClinicalInputBox*>();
    ASSERT_NE(box, nullptr);
    box->edit()->setFocus();
    // With all selected, one Backspace empties the box whatever its length, so an empty text just
    // clears it.
    box->edit()->selectAll();
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(box->edit(), &erase);
    for (const QChar ch : text) {
        // The line edit inserts the event's text, so an unknown key code will do for any
        // character, such as a dot or an Arabic letter.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box->edit(), &press);
    }
}

// A writable, unsatisfied stage of known components.
inline clinical::StageView demoStage(const char* key, QStringList ids, bool satisfied = false)
{
    QList<clinical::ComponentView> components;
    for (const auto& id : ids)
        components << componentView(id);
    clinical::StageView s = stageView(QString::fromLatin1(key), components);
    s.satisfied = satisfied;
    return s;
}

// The stages of the local service's demo blueprint, check-in recorded.
inline QList<clinical::StageView> demoBlueprintStages()
{
    // Tests rely on this order, for example the examination at index 2.
    QList<clinical::StageView> stages{
        demoStage("check_in", {QStringLiteral("dob_documented_v1"), QStringLiteral("dob_estimated_v1")}, true),
        demoStage("presenting_complaint", {QStringLiteral("presenting_complaint_v1")}),
        demoStage("examination", {QStringLiteral("weight_v1"), QStringLiteral("height_v1"), QStringLiteral("systolic_bp_v1"),
                              QStringLiteral("diastolic_bp_v1"), QStringLiteral("heart_rate_v1"),
                              QStringLiteral("temperature_v1")}),
        demoStage("past_medical_history", {QStringLiteral("allergies_v1"), QStringLiteral("chronic_diseases_v1")})};
    // Both label lists run parallel to the stages, so a new stage needs an entry in each or the
    // loop reads past their end.
    const char* en[] = {"Check-in", "Presenting complaint", "Examination", "Past medical history"};
    const char* ar[] = {"الاستقبال", "الشكوى الحالية", "الفحص", "التاريخ المرضي"};
    for (int i = 0; i < stages.size(); ++i) {
        stages[i].labelEn = QString::fromUtf8(en[i]);
        stages[i].labelAr = QString::fromUtf8(ar[i]);
    }
    return stages;
}

} // namespace orv::test
