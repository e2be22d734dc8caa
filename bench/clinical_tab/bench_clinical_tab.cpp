// The Clinical tab's stages view offscreen with six stages made of the
// thirteen known components: 200 keystrokes into a number field (the key
// handled, errors recomputed, one event-loop pass that lays out and paints)
// and ten resizes across 530 and 720 (relaid out and painted).
#include "features/clinical/presentation/widgets/clinical_stages_view.h"
#include "features/clinical/presentation/widgets/clinical_component_field.h"
#include "features/clinical/presentation/widgets/clinical_input_box.h"

#include "core/theme/app_theme.h"
#include "core/theme/motion.h"
#include "support/fake_clinical_data.h"
#include "support/virtual_time.h"
#include "bench_support/figures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace orv;

constexpr int kKeystrokes = 200;
// Both aims are only printed next to the results; the exit code does not depend on them.
constexpr double kAimKeyMs = 16;
constexpr double kAimLayoutMs = 50;

using bench::Figures;

clinical::StageView stage(const char* key, QStringList ids)
{
    QList<clinical::ComponentView> components;
    for (const auto& id : ids)
        components << test::componentView(id);
    auto s = test::stageView(QString::fromLatin1(key), components);
    s.labelEn = QString::fromLatin1(key);
    return s;
}

QList<clinical::StageView> sixStages()
{
    // main() looks for weight_v1 by id, so one stage has to keep it.
    return {stage("check_in", {QStringLiteral("dob_documented_v1"), QStringLiteral("dob_estimated_v1")}),
            stage("complaint", {QStringLiteral("presenting_complaint_v1")}),
            stage("anthropometry", {QStringLiteral("weight_v1"), QStringLiteral("height_v1")}),
            stage("blood_pressure", {QStringLiteral("systolic_bp_v1"), QStringLiteral("diastolic_bp_v1")}),
            stage("vital_signs", {QStringLiteral("heart_rate_v1"), QStringLiteral("respiratory_rate_v1"),
                                  QStringLiteral("oxygen_saturation_v1"), QStringLiteral("temperature_v1")}),
            stage("history", {QStringLiteral("allergies_v1"), QStringLiteral("chronic_diseases_v1")})};
}

} // namespace

int main(int argc, char** argv)
{
    // Has to precede QApplication, which picks its platform plugin when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::apply(AppTheme::of(false, QLocale(QLocale::English)), qApp);
    // Keeps running animations out of the timed layouts and paints.
    Motion::setEnabled(false);

    // The clock and the streams are declared before the window so that they outlive the view,
    // which the window owns and destroys.
    test::VirtualTime time;
    StreamController<QList<clinical::StageView>> stages;
    StreamController<bool> sending;
    QWidget window;
    window.resize(900, 800);
    ClinicalStagesView::Options options;
    options.stages = sixStages();
    options.stagesStream = stages.stream();
    options.sending = sending.stream();
    options.clock = &time;
    // Finishes at once and stores nothing, so saving adds no cost to a keystroke.
    options.record = [](QString, int, Json) -> QCoro::Task<> { co_return; };
    auto* view = new ClinicalStagesView(std::move(options), &window);
    view->setGeometry(0, 0, 900, 800);
    window.show();
    // Gets the first layout and paint over before anything is timed.
    QApplication::processEvents();

    // Stays null when no card has the weight field, which the check on box below turns into exit
    // code 1.
    ClinicalComponentField* weight = nullptr;
    for (auto* card : view->cards()) {
        for (auto* f : card->fields()) {
            if (f->component().componentId == QLatin1String("weight_v1"))
                weight = f;
        }
    }
    auto* box = weight ? weight->findChild<ClinicalInputBox*>() : nullptr;
    if (!box) {
        std::fprintf(stderr, "bench_clinical_tab: no weight field\n");
        return 1;
    }
    box->edit()->setFocus();

    Figures keys, layouts;
    QElapsedTimer clock;
    // Types "7", "70", "700" (an error), then erases back: errors come and go.
    const QString digits = QStringLiteral("700");
    // Six steps make a cycle, so 200 keystrokes are 33 cycles and two more: the box ends at "70",
    // which the resizes then lay out.
    for (int i = 0; i < kKeystrokes; ++i) {
        const int step = i % 6;
        clock.start();
        if (step < 3) {
            // Digit key codes follow on from Key_0, so '7' gives Key_7; the line edit inserts the
            // event's text.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + digits[step].digitValue(), Qt::NoModifier, QString(digits[step]));
            QApplication::sendEvent(box->edit(), &press);
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
            QApplication::sendEvent(box->edit(), &press);
        }
        QApplication::processEvents();
        // Paints at once even if nothing asked for an update, so every sample contains a paint.
        view->repaint();
        keys.ms.push_back(clock.nsecsElapsed() / 1e6);
    }

    // Each step crosses at least one of the two widths: 900 to 500 crosses both, 500 to 600 only
    // 530, 600 to 760 only 720.
    const int widths[] = {500, 600, 760, 520, 700, 900, 480, 540, 730, 510};
    for (const int w : widths) {
        clock.start();
        window.resize(w, 800);
        // No layout ties the view to the window, so its size is set by hand.
        view->setGeometry(0, 0, w, 800);
        QApplication::processEvents();
        view->repaint();
        layouts.ms.push_back(clock.nsecsElapsed() / 1e6);
    }

    // For an even count median() takes the upper middle value: sorted index 100 of 200 keystrokes,
    // index 5 of 10 resizes.
    std::printf("bench_clinical_tab: %d keystrokes into the weight, median %.2f ms, worst %.2f ms (aim <= %.0f ms)\n",
                kKeystrokes, keys.median(), keys.worst(), kAimKeyMs);
    std::printf("bench_clinical_tab: %zu resizes across 530 and 720, median %.2f ms, worst %.2f ms (aim <= %.0f ms)\n",
                layouts.ms.size(), layouts.median(), layouts.worst(), kAimLayoutMs);
    return 0;
}
