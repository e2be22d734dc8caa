// The lab referral composer over a repository that answers at once.
#include "gallery.h"

#include "features/lab_referrals/domain/usecases/lab_referral_use_cases.h"
#include "features/lab_referrals/presentation/state/lab_referral_bloc.h"
#include "features/lab_referrals/presentation/state/lab_test_search_cubit.h"
#include "features/lab_referrals/presentation/widgets/lab_composer.h"

#include "core/time/random_source.h"
#include "core/analytics/analytics_service.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <map>

namespace orv::gallery {
namespace {

// The reads answer with fixed data and the changes fail with a network failure. None of the
// coroutines waits for anything, so a result is there as soon as it is asked for, which the pages
// below rely on when they read the state right after adding an event.
class ShownLabs final : public LabReferralRepository {
public:
    explicit ShownLabs(bool withLabs, bool arabic) : withLabs_(withLabs), arabic_(arabic) {}
    // Picks the language of the data by the flag given at construction, so names from the
    // repository can differ in language from the texts chosen with look.pick.
    QString t(const char* en, const char* ar) const { return QString::fromUtf8(arabic_ ? ar : en); }

    QCoro::Task<Result<QList<LabReferral>>> getReferralsForPatient(qint64) override { co_return QList<LabReferral>{}; }
    QCoro::Task<Result<QList<Lab>>> getLabs() override
    {
        // The flag affects only this list; the tests and the search answer the same either way.
        if (!withLabs_)
            co_return QList<Lab>{};
        // The third name is far longer than the other two, so the page also covers a label that
        // may not fit. The order matters too, since the pages take labs by position.
        co_return QList<Lab>{Lab{3, t("Central Lab", "المختبر المركزي")}, Lab{4, t("Al-Noor Laboratories", "مختبرات النور")},
                             Lab{5, t("Dar Al-Shifa Diagnostic and Pathology Centre of the Northern District",
                                      "مركز دار الشفاء للتشخيص والتحليلات المرضية في المنطقة الشمالية")}};
    }
    // The lab id is ignored, so each lab offers the same four tests. The first two carry a code
    // and the last two have none, which covers both cases; the pages pick tests by their position
    // here.
    QCoro::Task<Result<QList<LabTest>>> getLabTests(qint64) override
    {
        co_return QList<LabTest>{LabTest{501, t("Complete blood count", "تعداد الدم الكامل"), QStringLiteral("58410-2")},
                                 LabTest{502, t("HbA1c", "السكر التراكمي"), QStringLiteral("4548-4")},
                                 LabTest{503, t("Lipid panel", "صورة الدهون"), {}},
                                 LabTest{504, t("TSH", "الهرمون المحفز للدرقية"), {}}};
    }
    QCoro::Task<Result<LabReferral>> createReferral(qint64, QList<LabReferralLineItem>, QString, qint64,
                                                    LabReferralUrgency, std::optional<qint64>, QString) override
    {
        co_return fail(Failure::network());
    }
    QCoro::Task<Result<LabReferral>> getReferral(qint64) override { co_return fail(Failure::network()); }
    QCoro::Task<Result<void>> revokeReferral(qint64) override { co_return fail(Failure::network()); }
    QCoro::Task<Result<Lab>> createLab(QString, QString) override { co_return fail(Failure::network()); }
    QCoro::Task<Result<LabTest>> createTest(QString, QString) override { co_return fail(Failure::network()); }
    // Held, so a picked test stays a draft-only chip.
    QCoro::Task<Result<void>> attachTest(qint64, qint64) override { co_return fail(Failure::network()); }
    QCoro::Task<Result<void>> detachTest(qint64, qint64) override { co_return fail(Failure::network()); }
    QCoro::Task<Result<QString>> getAttachmentDownloadUrl(qint64, qint64) override { co_return fail(Failure::network()); }
    // The query is ignored and these three come back for any text. Test 502 is also on the menu of
    // the labs, while 610 and 611 are not, so the results mix known and new tests.
    QCoro::Task<Result<QList<LabTest>>> searchTests(QString) override
    {
        co_return QList<LabTest>{LabTest{502, t("HbA1c", "السكر التراكمي"), QStringLiteral("4548-4")},
                                 LabTest{610, t("Ferritin", "الفيريتين"), QStringLiteral("2276-4")},
                                 LabTest{611, t("Vitamin D (25-OH)", "فيتامين د"), {}}};
    }

private:
    bool withLabs_;
    bool arabic_;
};

// Timers that run when told to, so the search answers before the capture.
class HeldTimers final : public TimerSource {
public:
    // The delay is ignored: the function waits until flush. Ids count up from 1 and are not
    // reused, so an old id cannot cancel a newer timer.
    TimerId start(std::chrono::milliseconds, std::function<void()> fn) override
    {
        pending_.emplace(next_, std::move(fn));
        return next_++;
    }
    // Erasing an id that has already run or been cancelled does nothing, so a late cancel is
    // harmless.
    void cancel(TimerId id) override { pending_.erase(id); }
    // Runs the timers in the order they were started, including those started while it runs. With
    // 1 and 2 pending, if 1 starts 3, the order is 1, 2, 3. A function that restarts itself each
    // time would keep this loop from ending.
    void flush()
    {
        while (!pending_.empty()) {
            // The function is moved out and its entry erased before the call, so it can start or
            // cancel timers without disturbing the entry being run.
            auto fn = std::move(pending_.begin()->second);
            pending_.erase(pending_.begin());
            fn();
        }
    }

private:
    TimerId next_ = 1;
    std::map<TimerId, std::function<void()>> pending_;
};

// Plain pointers that own nothing. The window owns the bloc, the search and the composer, and the
// timers are freed with it, so none may be used after the window is gone.
struct Parts {
    LabReferralBloc* bloc;
    LabTestSearchCubit* search;
    HeldTimers* timers;
    LabComposer* composer;
};

Parts composer(QWidget& window, const Look& look, bool withLabs)
{
    // One repository is shared by all the use cases, so they see the same labs. It stays alive as
    // long as one of them holds it.
    auto r = std::make_shared<ShownLabs>(withLabs, look.dataArabic());
    auto* bloc = new LabReferralBloc(
        std::make_shared<GetPatientLabReferralsUseCase>(r), std::make_shared<GetLabsUseCase>(r),
        std::make_shared<GetLabTestsUseCase>(r), std::make_shared<CreateLabReferralUseCase>(r),
        ListedLabReferrals{std::make_shared<GetLabReferralUseCase>(r), std::make_shared<RevokeLabReferralUseCase>(r),
                           std::make_shared<GetLabAttachmentUrlUseCase>(r)},
        std::make_shared<CreateLabUseCase>(r), std::make_shared<CreateLabTestUseCase>(r),
        std::make_shared<AttachLabTestUseCase>(r), std::make_shared<DetachLabTestUseCase>(r),
        silentAnalytics(), SecureRandom::instance(), &window);
    auto* timers = new HeldTimers;
    auto* search = new LabTestSearchCubit(std::make_shared<SearchLabTestsUseCase>(r), *timers, &window);
    // HeldTimers is no QObject and cannot be a child of the window, so it is freed through the
    // destroyed signal instead.
    QObject::connect(&window, &QObject::destroyed, [timers] { delete timers; });
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(24, 24, 24, 24);
    auto* c = new LabComposer(*bloc, *search, 1, 12, [] {}, &window);
    column->addWidget(c);
    column->addStretch(1);
    // Added once the composer exists. The repository answers without waiting, so the callers can
    // go on to read the labs from the state.
    bloc->add(LabReferralStarted{1});
    return {bloc, search, timers, c};
}

const Register noLabs(QStringLiteral("lab-composer-no-labs"), {720, 420},
                      [](QWidget& window, const Look& look) { composer(window, look, false); });

const Register withLab(QStringLiteral("lab-composer"), {720, 860}, [](QWidget& window, const Look& look) {
    Parts p = composer(window, look, true);
    // Needs withLabs to be true: first() on an empty list is not allowed. It picks lab 3, and the
    // menu is read only after this selection.
    p.bloc->add(LabSelected{p.bloc->state().labs.first()});
    // Copied, because each toggle below can change the state. The positions then keep pointing at
    // the same tests: 0 is 501 and 2 is 503.
    const QList<LabTest> menu = p.bloc->state().menuTests;
    p.bloc->add(LabDraftTestToggled{menu[0]});
    p.bloc->add(LabDraftTestToggled{menu[2]});
    // Test 611 is not on the menu of the lab, so it enters the draft by way of the catalogue and
    // not by a toggle.
    p.bloc->add(LabCatalogueTestPicked{LabTest{611, look.pick(QStringLiteral("Vitamin D (25-OH)"), QStringLiteral("فيتامين د")), {}}});
    p.composer->setUrgency(LabReferralUrgency::urgent);
    p.composer->notesField()->setPlainText(look.pick(QStringLiteral("Fasting sample, please."), QStringLiteral("عينة صائمة من فضلك.")));
    // Setting the text sets off the search, whose timer is held until the flush below. Without
    // that flush no results would show.
    p.composer->searchField()->setText(look.pick(QStringLiteral("ferr"), QStringLiteral("فيت")));
    p.timers->flush();
});

const Register switching(QStringLiteral("lab-composer-switch"), {720, 860}, [](QWidget& window, const Look& look) {
    Parts p = composer(window, look, true);
    p.bloc->add(LabSelected{p.bloc->state().labs.first()});
    // One drafted test, 502, is in place before the lab is changed, so the switch does not start
    // from an empty draft.
    p.bloc->add(LabDraftTestToggled{p.bloc->state().menuTests[1]});
    // Goes through the composer and not straight to the bloc, so the composer's own handling of a
    // change of lab is what the page shows. Position 1 is lab 4.
    p.composer->pickLab(p.bloc->state().labs[1]);
});

} // namespace
} // namespace orv::gallery
