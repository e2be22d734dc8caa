// 200 keystrokes into a drug-name field under the offscreen platform. For
// each: the key event handled and one pass of the event loop, which lays
// out and paints the window with its dropdown ("Searching…" once three
// characters are there); every fourth, after the pause, an answer of 50
// medicines turned into the list and painted the same way.
#include "features/prescribing/presentation/widgets/medicine_search_dropdown.h"
#include "features/prescribing/presentation/widgets/medicine_search_field.h"
#include "features/medicine/domain/usecases/medicine_use_cases.h"

#include "core/theme/app_theme.h"
#include "support/virtual_time.h"
#include "bench_support/figures.h"
#include "bench_support/widget_input.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollArea>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace orv;
using bench::key;
using bench::PaintCounter;
using namespace std::chrono_literals;

// Times two paths through one search field: from a key to the repainted dropdown, and from the end
// of the pause to the painted list. The repository answers from memory, and the field and its
// cubit share a virtual clock that main moves by hand, so no real waiting enters the figures.
// Three untimed letters prepare the field, then the loop adds and removes a fourth. A step that
// does not show what it should ends the run with 1.
constexpr int kKeystrokes = 200;
constexpr int kResults = 50;
constexpr double kAimKeyMs = 16;
constexpr double kAimListMs = 30;

// Both calls finish without awaiting anything, so a list's time is spent on the client's side
// alone.
class FiftyMedicines final : public MedicineRepository {
public:
    QCoro::Task<Result<QList<Medicine>>> searchMedicines(QString query) override
    {
        QList<Medicine> out;
        // The remainders mix the rows: row 0 is a controlled compound without a scientific name,
        // row 1 an uncontrolled product with one.
        for (int i = 0; i < kResults; ++i)
            out.append({.id = i + 1,
                        .name = query + QStringLiteral(" %1 mg tablets").arg(100 + i),
                        .type = i % 2 ? MedicineType::product : MedicineType::compound,
                        .scientificName = i % 3 ? std::optional(QStringLiteral("Amoxicillin trihydrate")) : std::nullopt,
                        .isControlled = i % 7 == 0,
                        .controlledCategory = QStringLiteral("Schedule IV")});
        co_return out;
    }
    QCoro::Task<Result<QList<DrugInteraction>>> checkInteractions(QList<qint64>) override
    {
        co_return QList<DrugInteraction>{};
    }
};

using bench::Figures;

// Only attaches the counter; whether anything was painted is read later from counter.paints. It is
// called before each key because the field may have made a new dropdown since. Without a dropdown
// it does nothing and returns false.
bool painted(MedicineSearchDropdown* dropdown, PaintCounter& counter)
{
    if (!dropdown)
        return false;
    dropdown->removeEventFilter(&counter);
    dropdown->installEventFilter(&counter);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The platform is read when QApplication is constructed, so it has to be set before that. A
    // value given from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::apply(AppTheme::of(false, QLocale(QLocale::English)), qApp);

    auto time = std::make_shared<test::VirtualTime>();
    auto repository = std::make_shared<FiftyMedicines>();
    QWidget window;
    window.resize(560, 720);
    auto* field = new MedicineSearchField(
        QString(), QStringLiteral("Drug name"), false, [](const QString&) {}, [](const Medicine&) {},
        {[repository, time] {
             return std::make_shared<MedicineSearchCubit>(std::make_shared<SearchMedicinesUseCase>(repository), *time);
         },
         time},
        &window);
    field->setGeometry(20, 20, 520, 70);
    window.show();
    // A widget gets the keyboard focus only while its window is active, so this comes before
    // setFocus.
    QApplication::setActiveWindow(&window);
    field->input()->setFocus();
    QApplication::processEvents();
    key(field->input(), Qt::Key_A, QStringLiteral("a"));
    key(field->input(), Qt::Key_M, QStringLiteral("m"));
    key(field->input(), Qt::Key_O, QStringLiteral("o"));
    QApplication::processEvents();

    Figures keystrokes, lists;
    PaintCounter counter;
    QElapsedTimer clock;
    for (int i = 0; i < kKeystrokes; ++i) {
        // Grows by a letter, then loses it again: always three or more characters.
        const bool add = i % 2 == 0;
        // Attached and reset before the clock starts, so neither is timed and earlier paints do
        // not count.
        painted(field->dropdown(), counter);
        counter.paints = 0;
        clock.start();
        if (add)
            key(field->input(), Qt::Key_O, QStringLiteral("o"));
        else
            key(field->input(), Qt::Key_Backspace, QString());
        QApplication::processEvents();
        MedicineSearchDropdown* dropdown = field->dropdown();
        // The dropdown is fetched afresh, since the key may have replaced it. This check runs
        // before the clock is read, so its small cost is part of the figure.
        if (!dropdown || !dropdown->findChild<QWidget*>(QStringLiteral("medicineSearchSearching"))) {
            std::fprintf(stderr, "bench_medicine_search: keystroke %d shows no \"Searching…\"\n", i);
            return 1;
        }
        keystrokes.ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        // A dropdown that first appears during a key has no counter on it yet, so keystroke 0 is
        // let off this check.
        if (i > 0 && counter.paints == 0) {
            std::fprintf(stderr, "bench_medicine_search: keystroke %d painted nothing\n", i);
            return 1;
        }

        // Every fourth keystroke waits out the pause and takes the answer.
        if (i % 4 == 3) {
            // Reached at i = 3, 7 and so on to 199, which makes 50 answers. Each follows a
            // Backspace, so the text is "amo" every time.
            counter.paints = 0;
            clock.start();
            // Moves the virtual clock by the whole pause at once; the event loop pass after it
            // paints the list.
            time->advance(MedicineSearchCubit::kDebounce);
            QApplication::processEvents();
            dropdown = field->dropdown();
            QScrollArea* list = dropdown ? dropdown->resultList() : nullptr;
            if (!list) {
                std::fprintf(stderr, "bench_medicine_search: no list after the answer\n");
                return 1;
            }
            lists.ms.push_back(double(clock.nsecsElapsed()) / 1e6);
            if (counter.paints == 0) {
                std::fprintf(stderr, "bench_medicine_search: the list was not painted\n");
                return 1;
            }
        }
    }
    // The aims are only printed: a run slower than them still returns 0.
    std::printf("bench_medicine_search: %d keystrokes, to \"Searching…\" painted: median %.2f ms, worst %.2f ms "
                "(aim <= %.0f)\n",
                kKeystrokes, keystrokes.median(), keystrokes.worst(), kAimKeyMs);
    std::printf("bench_medicine_search: %zu answers of %d medicines, to the list painted: median %.2f ms, worst "
                "%.2f ms (aim <= %.0f)\n",
                lists.ms.size(), kResults, lists.median(), lists.worst(), kAimListMs);
    // Deleted by hand while the counter, the clock and the repository still exist; the field also
    // takes itself off its parent, so the window does not delete it again.
    delete field;
    return 0;
}
