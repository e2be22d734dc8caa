// The Lab tab over a repository that answers at once: three groups, one
// card expanded with results, and the cancel question.
#include "gallery.h"

#include "features/lab_referrals/domain/usecases/lab_referral_use_cases.h"
#include "features/lab_referrals/presentation/state/lab_referral_bloc.h"
#include "features/lab_referrals/presentation/state/lab_test_search_cubit.h"
#include "features/lab_referrals/presentation/widgets/lab_referral_card.h"
#include "features/lab_referrals/presentation/widgets/lab_referral_tab.h"

#include "core/analytics/analytics_service.h"
#include "core/attachments/attachment_image_viewer.h"
#include "core/time/clock.h"

#include <QDir>
#include <QVBoxLayout>

namespace orv::gallery {
namespace {

// Shows the lab referral widgets over data built in memory. One ListedLabs object stands behind
// all the use cases that tab() wires into the scope's two factories, so every bloc or search cubit
// made there reads the same answers. The referral list succeeds with three entries, the catalogue
// calls succeed with empty lists, and the remaining calls end in a network failure; none of them
// waits on anything. Each registered page first calls tab() and then finds its card by an id
// written in getReferralsForPatient, so those ids have to change together.
class ListedLabs final : public LabReferralRepository {
public:
    // Keeps its own copy of the Look, because the repository lives on inside the factories after
    // the page's set-up function has returned.
    explicit ListedLabs(const Look& look) : look_(look) {}
    // The literals reach here as UTF-8 bytes, so both are decoded with fromUtf8 before one is
    // picked; a Latin-1 conversion would garble the Arabic.
    QString t(const char* en, const char* ar) const { return look_.pick(QString::fromUtf8(en), QString::fromUtf8(ar)); }
    // Odd ids get the first lab name and even ids the second: 701 and 703 share a lab, 702 has the
    // other. Days are counted back from a fixed 20 March 2026, so the dates stay the same whenever
    // the gallery runs.
    LabReferral make(qint64 id, qint64 visit, int daysAgo, LabReferralStatus status, LabReferralUrgency urgency,
                     QStringList tests) const
    {
        LabReferral r;
        r.id = id;
        r.labName = id % 2 ? t("Central Lab", "المختبر المركزي") : t("Al-Noor Laboratories", "مختبرات النور");
        r.visitId = visit;
        r.status = status;
        r.urgency = urgency;
        r.createdAt = QDateTime(QDate(2026, 3, 20).addDays(-daysAgo), QTime(10, 0), Qt::UTC);
        // The expiry hangs on the creation date: 701, made 12 days back on 8 March, runs to 7
        // April, while 702, made 60 days back on 19 January, ended on 18 February.
        r.expiresAt = r.createdAt.addDays(30);
        // The number comes from the list's size before the append, giving 500, 501, 502 and so on.
        // It is unique within one referral only, since each referral starts again at 500.
        for (const QString& name : tests)
            r.lineItems.append(LabReferralLineItem{qint64(500 + r.lineItems.size()), name, {}, {}});
        return r;
    }
    // The patient id is ignored, so any patient gets the same three referrals. They come newest
    // first: 0, 12 and 60 days old.
    QCoro::Task<Result<QList<LabReferral>>> getReferralsForPatient(qint64) override
    {
        LabReferral results = make(701, 2, 12, LabReferralStatus::resultsAdded, LabReferralUrgency::normal,
                                   {t("Complete blood count", "تعداد الدم الكامل"), t("HbA1c", "السكر التراكمي"),
                                    t("Lipid profile", "صورة الدهون"), t("TSH", "الهرمون المحفز للدرقية")});
        // Takes the test id off the last line (TSH), so this one card holds lines with an id and a
        // line without. last() needs a non-empty list, which the four names above ensure.
        results.lineItems.last().labTestId.reset();
        results.notes = t("Fasting sample, please.", "عينة صائمة من فضلك.");
        // The note is dated two days after the referral, 10 March at 10:00 UTC.
        results.labNotes.append(LabNote{t("Haemoglobin slightly low; the rest within range.", "الهيموغلوبين منخفض قليلاً؛ البقية ضمن المدى."),
                                        results.createdAt.addDays(2)});
        // One image name and one PDF name, so both kinds of attachment appear on the card. Asking
        // for the download URL of either ends in the network failure below.
        results.labAttachments.append(LabAttachment{801, QStringLiteral("blood-film.png")});
        results.labAttachments.append(LabAttachment{802, QStringLiteral("report.pdf")});
        co_return QList<LabReferral>{
            make(703, 3, 0, LabReferralStatus::sent, LabReferralUrgency::urgent, {t("Serum ferritin", "الفيريتين")}),
            results,
            make(702, 1, 60, LabReferralStatus::revoked, LabReferralUrgency::low, {t("Urinalysis", "تحليل البول")})};
    }
    // An empty list is a success, not a failure: callers see a catalogue that loaded and holds
    // nothing.
    QCoro::Task<Result<QList<Lab>>> getLabs() override { co_return QList<Lab>{}; }
    QCoro::Task<Result<QList<LabTest>>> getLabTests(qint64) override { co_return QList<LabTest>{}; }
    QCoro::Task<Result<LabReferral>> createReferral(qint64, QList<LabReferralLineItem>, QString, qint64,
                                                    LabReferralUrgency, std::optional<qint64>, QString) override
    {
        co_return fail(Failure::network());
    }
    QCoro::Task<Result<LabReferral>> getReferral(qint64) override { co_return fail(Failure::network()); }
    QCoro::Task<Result<void>> revokeReferral(qint64) override { co_return fail(Failure::network()); }
    QCoro::Task<Result<Lab>> createLab(QString, QString) override { co_return fail(Failure::network()); }
    QCoro::Task<Result<LabTest>> createTest(QString, QString) override { co_return fail(Failure::network()); }
    QCoro::Task<Result<void>> attachTest(qint64, qint64) override { co_return fail(Failure::network()); }
    QCoro::Task<Result<void>> detachTest(qint64, qint64) override { co_return fail(Failure::network()); }
    QCoro::Task<Result<QString>> getAttachmentDownloadUrl(qint64, qint64) override { co_return fail(Failure::network()); }
    QCoro::Task<Result<QList<LabTest>>> searchTests(QString) override { co_return QList<LabTest>{}; }

private:
    Look look_;
};

LabReferralTab* tab(QWidget& window, const Look& look)
{
    // Shared, because both factory lambdas copy the pointer and may run after this function has
    // returned.
    auto r = std::make_shared<ListedLabs>(look);
    // The scope is made before the tab, which takes it by reference, and is handed the window as
    // its parent. The 1102 here must match the one given to the tab below.
    auto* scope = new LabReferralScope(
        1102, 40, QStringLiteral("female"),
        LabReferralScope::Factories{
            [r] {
                // Each call builds a new bloc with new use cases, yet all of them lead to the one
                // repository captured in r.
                return std::make_shared<LabReferralBloc>(
                    std::make_shared<GetPatientLabReferralsUseCase>(r), std::make_shared<GetLabsUseCase>(r),
                    std::make_shared<GetLabTestsUseCase>(r), std::make_shared<CreateLabReferralUseCase>(r),
                    ListedLabReferrals{std::make_shared<GetLabReferralUseCase>(r),
                                       std::make_shared<RevokeLabReferralUseCase>(r),
                                       std::make_shared<GetLabAttachmentUrlUseCase>(r)},
                    std::make_shared<CreateLabUseCase>(r), std::make_shared<CreateLabTestUseCase>(r),
                    std::make_shared<AttachLabTestUseCase>(r), std::make_shared<DetachLabTestUseCase>(r),
                    silentAnalytics(),
                    SecureRandom::instance());
            },
            [r] { return std::make_shared<LabTestSearchCubit>(std::make_shared<SearchLabTestsUseCase>(r), QtTimerSource::instance()); }},
        LabReferralScope::Services{{}, &SystemClock::instance()}, &window);
    // Captures by reference, which holds only because it is called within this function.
    auto makeVisit = [&](qint64 id, int daysAgo, const char* en, const char* ar) {
        Visit v;
        v.id = id;
        // Visits fall at 09:00, an hour before the referrals made the same day.
        v.createdAt = QDateTime(QDate(2026, 3, 20).addDays(-daysAgo), QTime(9, 0), Qt::UTC);
        v.title = look.pick(QString::fromUtf8(en), QString::fromUtf8(ar));
        return v;
    };
    // Ids and ages must agree with getReferralsForPatient: visit 3 goes with referral 703, 2 with
    // 701 and 1 with 702. The newest visit has an empty title, so the untitled case is on the page
    // too.
    const QList<Visit> visits{makeVisit(3, 0, "", ""), makeVisit(2, 12, "Fatigue and dizziness", "إرهاق ودوخة"),
                              makeVisit(1, 60, "Follow-up", "مراجعة")};
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* t = new LabReferralTab(*scope, 1102, 3, visits, std::nullopt, false, &window);
    column->addWidget(t);
    // The window owns the tab through its layout, so callers use the pointer but must not delete
    // it.
    return t;
}

const Register list(QStringLiteral("lab-tab"), {760, 1100}, [](QWidget& window, const Look& look) {
    LabReferralTab* t = tab(window, look);
    // 701 is the referral with results, notes and attachments. If the tab has no such card, the
    // page is still built, just without an expanded one.
    if (LabReferralCard* c = t->card(701))
        c->setExpanded(true);
});

const Register cancel(QStringLiteral("lab-tab-cancel"), {760, 700}, [](QWidget& window, const Look& look) {
    LabReferralTab* t = tab(window, look);
    // 703 is the referral in the sent state; 702 is already revoked and 701 has its results.
    if (LabReferralCard* c = t->card(703))
        c->confirmCancel();
});

} // namespace
} // namespace orv::gallery
