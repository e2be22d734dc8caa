// The Clinical tab at its widths and the record fields with collected
// values, over the demo blueprint's stages.
#include "gallery.h"

#include "clinical_data/components/component_registry.h"
#include "core/async/stream.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "features/clinical/presentation/widgets/clinical_stages_view.h"
#include "features/clinical/presentation/widgets/clinical_component_field.h"

#include <QVBoxLayout>

namespace orv::gallery {
namespace {

using clinical::ComponentView;
using clinical::StageView;

// Fills the labels, property key and group from the component registry, looked up by id. An id the
// registry does not know still yields a view, but with only the id and the writable flag set, so a
// mistyped id shows up as a field without its labels.
ComponentView component(const QString& id, std::optional<Json> value = std::nullopt)
{
    ComponentView c;
    c.componentId = id;
    if (const auto* definition = clinical::componentFor(id, 1)) {
        c.propertyKey = definition->propertyKey();
        c.labelEn = definition->labelEn();
        c.labelAr = definition->labelAr();
        c.groupId = definition->groupId();
    }
    c.writable = true;
    // Passing a value is what makes a component look collected: the mode becomes reference and
    // satisfied turns true. Without one, both keep the defaults of ComponentView, as for
    // temperature_v1 on the fields page.
    if (value) {
        c.value = std::move(value);
        c.mode = clinical::ComponentMode::reference;
        c.satisfied = true;
    }
    return c;
}

// The satisfied flag is set on the stage alone. Its components are built without values, so
// check_in is a satisfied stage whose two components hold no value of their own.
StageView stage(const char* key, const char* en, const char* ar, const QStringList& ids, bool satisfied = false)
{
    StageView s;
    // The key is plain ASCII, so Latin-1 is enough. The labels must go through UTF-8, because the
    // Arabic text takes several bytes per letter.
    s.stage = QString::fromLatin1(key);
    s.labelEn = QString::fromUtf8(en);
    s.labelAr = QString::fromUtf8(ar);
    s.writable = true;
    s.satisfied = satisfied;
    for (const QString& id : ids)
        s.components << component(id);
    return s;
}

// The order of this list is the order of the stages in the view, and stagesView moves to one of
// them by number, so inserting or moving a stage can change which one the pages open on.
QList<StageView> demoStages()
{
    return {stage("check_in", "Check-in", "الاستقبال", {QStringLiteral("dob_documented_v1"), QStringLiteral("dob_estimated_v1")},
                  true),
            stage("presenting_complaint", "Presenting complaint", "الشكوى الحالية", {QStringLiteral("presenting_complaint_v1")}),
            stage("examination", "Examination", "الفحص",
                  {QStringLiteral("weight_v1"), QStringLiteral("height_v1"), QStringLiteral("systolic_bp_v1"),
                   QStringLiteral("diastolic_bp_v1"), QStringLiteral("heart_rate_v1"), QStringLiteral("temperature_v1")}),
            stage("past_medical_history", "Past medical history", "التاريخ المرضي",
                  {QStringLiteral("allergies_v1"), QStringLiteral("chronic_diseases_v1")})};
}

// The streams the view listens to live as long as the window.
template <typename T>
StreamController<T>& heldBy(QWidget& window)
{
    // Each call makes a new controller, so asking twice for the same type gives two unrelated
    // streams. The reference is valid until the window is destroyed, when the connected lambda
    // frees the controller.
    auto* controller = new StreamController<T>();
    QObject::connect(&window, &QObject::destroyed, [controller] { delete controller; });
    return *controller;
}

void stagesView(QWidget& window, int width)
{
    ClinicalStagesView::Options o;
    o.stages = demoStages();
    // Only the stream is taken from the controller and nothing is added to it here, so the view
    // keeps the stages given above and no sending state arrives.
    o.stagesStream = heldBy<QList<StageView>>(window).stream();
    o.sending = heldBy<bool>(window).stream();
    o.clock = &SystemClock::instance();
    // Recording finishes at once and drops its arguments, so input on the page is stored nowhere.
    o.record = [](QString, int, Json) -> QCoro::Task<> { co_return; };
    auto* view = new ClinicalStagesView(std::move(o), &window);
    // No layout manages the view, so its size is fixed here: the width from the caller, the height
    // from the window.
    view->setGeometry(0, 0, width, window.height());
    view->show();
    view->goTo(2);
}

// The three tab pages differ only in width. The width in the window size and the one passed to
// stagesView must agree, or the view is cut off or leaves a gap.
const Register wide(QStringLiteral("clinical-tab-wide"), {880, 760}, [](QWidget& window, const Look&) { stagesView(window, 880); });
const Register middle(QStringLiteral("clinical-tab-middle"), {620, 760}, [](QWidget& window, const Look&) { stagesView(window, 620); });
const Register narrow(QStringLiteral("clinical-tab-narrow"), {480, 760}, [](QWidget& window, const Look&) { stagesView(window, 480); });

const Register fields(QStringLiteral("clinical-fields-collected"), {520, 640}, [](QWidget& window, const Look& look) {
    // Lets the window paint the Window colour set below, so that the fields sit on the card colour
    // of the light or dark look.
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, Qv2Palette(look.dark).card());
    window.setPalette(pal);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(16, 16, 16, 16);
    // The component is taken by value and moved into its field, so the readOnly variable below is
    // copied and each field has its own. Adding the field to the column gives it the window as
    // parent.
    const auto add = [&](ComponentView c) { column->addWidget(new ClinicalComponentField(std::move(c), {}, false, {}, {}, {}, SystemClock::instance())); };
    add(component(QStringLiteral("weight_v1"), Json{{"kg", 70.0}}));
    add(component(QStringLiteral("dob_estimated_v1"), Json{{"date", "2024-02-10"}}));
    add(component(QStringLiteral("chronic_diseases_v1"), Json{{"items", {"Hypertension", "Asthma"}}}));
    // This field has no value and cannot be written, while temperature_v1 below is equally empty
    // but writable, so the two empty forms can be compared.
    auto readOnly = component(QStringLiteral("heart_rate_v1"));
    readOnly.writable = false;
    add(readOnly);
    add(component(QStringLiteral("temperature_v1")));
    column->addStretch(1);
});

} // namespace
} // namespace orv::gallery
