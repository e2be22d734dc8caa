// The drug-name field with its dropdown in each search state, and the
// drug-interaction banner collapsed, open, red, amber and after a failed
// check.
#include "gallery.h"

#include "features/prescribing/presentation/widgets/drug_interaction_banner.h"
#include "features/prescribing/presentation/widgets/medicine_search_field.h"
#include "features/medicine/domain/usecases/medicine_use_cases.h"

#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace orv::gallery {
namespace {

// Timers that fire on the next turn of the event loop, or never.
class PromptTimers final : public TimerSource {
public:
    explicit PromptTimers(bool fire) : fire_(fire) {}
    // The delay is ignored. An id is handed out even when nothing will fire, so callers can cancel
    // as usual.
    TimerId start(std::chrono::milliseconds, std::function<void()> fn) override
    {
        const TimerId id = next_++;
        // owner_ is the context object: when this object goes, Qt drops the pending call, and the
        // lambda never runs with a dangling `this`.
        if (fire_)
            QTimer::singleShot(0, &owner_, [this, id, fn = std::move(fn)] {
                // Looked up when the call fires, because cancel() does not withdraw the queued
                // call itself.
                if (!cancelled_.contains(id))
                    fn();
            });
        return id;
    }
    // Only notes the id. Ids count upwards and are not reused, so an old entry cannot silence a
    // later timer, and cancelling one that has already fired changes nothing.
    void cancel(TimerId id) override { cancelled_.append(id); }

private:
    bool fire_;
    QObject owner_;
    TimerId next_ = 1;
    QList<TimerId> cancelled_;
};

// Selects what a finished search returns. The state of still searching is not among these, as it
// comes from timers that do not fire.
enum class Answer { results, empty, failure };

// Ignores the query: apart from the empty and failure answers, any text finds the same five
// medicines.
class DemoCatalogue final : public MedicineRepository {
public:
    // The flag changes one thing only, the name of the first medicine.
    DemoCatalogue(Answer answer, bool arabic) : answer_(answer), arabic_(arabic) {}
    QCoro::Task<Result<QList<Medicine>>> searchMedicines(QString) override
    {
        if (answer_ == Answer::failure)
            co_return fail(Failure::network());
        if (answer_ == Answer::empty)
            co_return QList<Medicine>{};
        // The entries cover the row variants: a compound with a localised name, a product with a
        // scientific name, a name with markup in it beside a very long scientific name, and
        // controlled drugs with and without a category.
        QList<Medicine> out{
            {.id = 1, .name = arabic_ ? QStringLiteral("أموكسيسيلين") : QStringLiteral("Amoxicillin"),
             .type = MedicineType::compound},
            {.id = 2, .name = QStringLiteral("Amoxil 500 mg capsules"), .type = MedicineType::product,
             .scientificName = QStringLiteral("Amoxicillin trihydrate")},
            {.id = 3, .name = QStringLiteral("<b>Augmentin</b> 1 g"), .type = MedicineType::product,
             .scientificName = QStringLiteral("Amoxicillin sodium, potassium clavulanate (as clavulanate potassium "
                                              "diluted with microcrystalline cellulose)")},
            {.id = 4, .name = QStringLiteral("Amobarbital"), .type = MedicineType::compound, .isControlled = true,
             .controlledCategory = QStringLiteral("Schedule II")},
            {.id = 5, .name = QStringLiteral("Amodiaquine"), .type = MedicineType::compound, .isControlled = true},
        };
        co_return out;
    }
    QCoro::Task<Result<QList<DrugInteraction>>> checkInteractions(QList<qint64>) override
    {
        co_return QList<DrugInteraction>{};
    }

private:
    Answer answer_;
    bool arabic_;
};

// A field holding `typed`, focused, over a search that answers `answer`
// (or keeps searching).
void field(QWidget& window, const Look& look, const QString& typed, Answer answer, bool searching = false,
           bool alreadyThere = false)
{
    // With searching set, the timers are made not to fire, so a search that waits on one stays
    // pending whatever `answer` says.
    auto timers = std::make_shared<PromptTimers>(!searching);
    auto repository = std::make_shared<DemoCatalogue>(answer, look.dataArabic());
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(24, 24, 24, 24);
    // Text that is already there goes in through the constructor; otherwise the field starts empty
    // and the text is inserted further down.
    auto* f = new MedicineSearchField(
        alreadyThere ? typed : QString(), look.pick(QStringLiteral("Drug name"), QStringLiteral("اسم الدواء")),
        look.dark, [](const QString&) {}, [](const Medicine&) {},
        {[repository, timers] {
             // The cubit is given a plain reference to the timers, so something must keep them
             // alive: the lambda holds one shared pointer and the field receives another.
             return std::make_shared<MedicineSearchCubit>(std::make_shared<SearchMedicinesUseCase>(repository), *timers);
         },
         timers},
        &window);
    column->addWidget(f);
    column->addStretch(1);
    // Qt gives real keyboard focus only to widgets in the active window, so the window is
    // activated before the field asks for it.
    window.activateWindow();
    f->input()->setFocus();
    // Inserting makes the editor report a text change, as typing does, and so sets the search
    // going.
    if (!alreadyThere)
        f->input()->insertPlainText(typed);
}

// The answer and timers are those of the results page; only the shorter text ("am" against "amo")
// leads to a different state.
const Register hint(QStringLiteral("medicine-search-hint"), {460, 260}, [](QWidget& w, const Look& look) {
    field(w, look, look.pick(QStringLiteral("am"), QStringLiteral("أم")), Answer::results);
});
// Same text and answer as the results page, but the last argument holds the timers still.
const Register searching(QStringLiteral("medicine-search-searching"), {460, 260}, [](QWidget& w, const Look& look) {
    field(w, look, look.pick(QStringLiteral("amo"), QStringLiteral("أموك")), Answer::results, true);
});
const Register results(QStringLiteral("medicine-search-results"), {460, 480}, [](QWidget& w, const Look& look) {
    field(w, look, look.pick(QStringLiteral("amo"), QStringLiteral("أموك")), Answer::results);
});
// The odd text is only for show; Answer::empty is what makes the search find nothing.
const Register empty(QStringLiteral("medicine-search-empty"), {460, 300}, [](QWidget& w, const Look& look) {
    field(w, look, look.pick(QStringLiteral("zzqx"), QStringLiteral("زززز")), Answer::empty);
});
const Register error(QStringLiteral("medicine-search-error"), {460, 260}, [](QWidget& w, const Look& look) {
    field(w, look, look.pick(QStringLiteral("amo"), QStringLiteral("أموك")), Answer::failure);
});
// The last argument passes the long text as the initial value, so no insertion follows and no edit
// starts a search.
const Register kept(QStringLiteral("medicine-search-footer-only"), {460, 220}, [](QWidget& w, const Look& look) {
    field(w, look,
          look.pick(QStringLiteral("Paracetamol 500 mg with a very long free-text name that goes on and on"),
                    QStringLiteral("باراسيتامول ٥٠٠ ملغ باسم حر طويل جدا يمتد ويمتد")),
          Answer::results, false, true);
});

// Starts from three fixed pairs, adds numbered ones if more are wanted, and cuts to `count` at the
// end. `severe` touches only the first pair, turning Moderate into Major.
QList<DrugInteraction> pairs(const Look& look, bool severe, int count)
{
    QList<DrugInteraction> out;
    out.append({look.pick(QStringLiteral("Warfarin"), QStringLiteral("وارفارين")), QStringLiteral("Aspirin"),
                look.pick(QStringLiteral("Raises the risk of bleeding."), QStringLiteral("يزيد خطر النزيف.")),
                severe ? QStringLiteral("Major") : QStringLiteral("Moderate")});
    // The severity is in lower case here and capitalised in the first pair, so both spellings
    // reach the banner.
    out.append({QStringLiteral("Simvastatin"), QStringLiteral("Clarithromycin"),
                QStringLiteral("Higher statin levels; muscle pain may follow."), QStringLiteral("moderate")});
    // A pair with neither description nor severity, and with markup in a name. It appears only
    // when `count` is at least 3.
    out.append({QStringLiteral("Metformin"), QStringLiteral("<i>Contrast</i> agent"), QString(), QString()});
    // Starts at 3 because three pairs are already in the list: a count of 12 adds nine, from Drug
    // 3 with Drug 4 up to Drug 11 with Drug 12.
    for (int i = 3; i < count; ++i)
        out.append({QStringLiteral("Drug %1").arg(i), QStringLiteral("Drug %1").arg(i + 1),
                    QStringLiteral("Additive effect."), QStringLiteral("Minor")});
    // Needed for counts below three: a count of 2 drops the Metformin pair.
    return out.mid(0, count);
}

void banner(QWidget& window, const Look& look, QList<DrugInteraction> list, bool failed, bool open)
{
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* view = new DrugInteractionBannerView(look.dark, [] {}, &window);
    column->addWidget(view);
    column->addStretch(1);
    // Comes before body() is asked for, since the pointer may be null and depends on what the view
    // has been given to show.
    view->setInteractions(list, failed);
    // toggle() flips the state rather than setting it, so this opens the banner only if the body
    // starts closed.
    if (open && view->body())
        view->body()->toggle();
}

// Two pairs, Moderate and moderate, with no Major among them.
const Register collapsed(QStringLiteral("drug-interactions-collapsed-amber"), {560, 200},
                         [](QWidget& w, const Look& look) { banner(w, look, pairs(look, false, 2), false, false); });
// Three pairs led by a Major one, so the pair without a severity shows beside it.
const Register openRed(QStringLiteral("drug-interactions-open-red"), {560, 420},
                       [](QWidget& w, const Look& look) { banner(w, look, pairs(look, true, 3), false, true); });
const Register openMany(QStringLiteral("drug-interactions-open-capped"), {560, 520},
                        [](QWidget& w, const Look& look) { banner(w, look, pairs(look, false, 12), false, true); });
// The check failed and there are no pairs to fall back on.
const Register failedEmpty(QStringLiteral("drug-interactions-failed"), {560, 200},
                           [](QWidget& w, const Look& look) { banner(w, look, {}, true, false); });
// The check failed while two earlier pairs, one of them Major, are still passed along with the
// failure.
const Register failedKept(QStringLiteral("drug-interactions-failed-kept-red"), {560, 220},
                          [](QWidget& w, const Look& look) { banner(w, look, pairs(look, true, 2), true, false); });

} // namespace
} // namespace orv::gallery
