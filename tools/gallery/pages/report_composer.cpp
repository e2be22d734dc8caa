// The medical report composer: a new report, an unsigned one being edited
// and a signed one, over reports held in memory.
#include "gallery.h"

#include "core/time/random_source.h"
#include "core/time/clock.h"
#include "features/medical_reports/domain/usecases/medical_report_use_cases.h"
#include "features/medical_reports/presentation/state/medical_report_bloc.h"
#include "features/medical_reports/presentation/state/template_cubit.h"
#include "features/medical_reports/presentation/widgets/medical_report_composer.h"
#include "features/medical_reports/presentation/widgets/medical_report_scope.h"

#include <QVBoxLayout>

namespace orv::gallery {
namespace {

// The stored report, the scope and the composer's arguments all use this id, so that the report
// belongs to the patient the composer is opened for.
constexpr qint64 kComposerPatient = 1101;

// Makes the report to be edited, either unsigned or signed. Its visit id is the same 11010 that
// composer() passes in its arguments.
MedicalReport storedReport(const Look& look, qint64 id, bool signedToo)
{
    MedicalReport r;
    r.id = id;
    r.visitId = 11010;
    r.patientId = kComposerPatient;
    r.title = look.pick(QStringLiteral("Medical Leave Certificate"), QStringLiteral("شهادة إجازة مرضية"));
    r.language = look.dataArabic() ? ReportLanguage::ar : ReportLanguage::en;
    r.body = look.pick(QStringLiteral("This is to certify that Sara Ahmed was examined today and is advised three days "
                                      "of rest, returning to work on Sunday."),
                       QStringLiteral("نشهد بأن سارة أحمد قد فُحصت اليوم ويُنصح بالراحة لمدة ثلاثة أيام على أن تعود إلى "
                                      "العمل يوم الأحد."));
    r.status = signedToo ? ReportStatus::signed_ : ReportStatus::unsigned_;
    r.createdAt = QStringLiteral("2026-03-05T10:00:00Z");
    // The signing time and the token go with the signed status and stay unset otherwise. Signing
    // comes an hour after creation, 11:00 against 10:00.
    if (signedToo) {
        r.signedAt = QStringLiteral("2026-03-05T11:00:00Z");
        r.token = QStringLiteral("tok");
    }
    return r;
}

// Lists what it holds; every other call fails.
class HeldReports final : public MedicalReportRepository {
public:
    explicit HeldReports(QList<MedicalReport> reports) : reports_(std::move(reports)) {}
    // Returns the same list for any patient, so the reports held must already be those of
    // kComposerPatient.
    QCoro::Task<Result<QList<MedicalReport>>> getPatientReports(qint64) override { co_return reports_; }
    QCoro::Task<Result<ReportDraft>> generate(ReportGenerationOptions, qint64) override { co_return no(); }
    QCoro::Task<Result<MedicalReport>> saveReport(QString, ReportLanguage, qint64, QString, qint64, QString) override
    {
        co_return no();
    }
    QCoro::Task<Result<MedicalReport>> updateReport(QString, qint64, QString) override { co_return no(); }
    QCoro::Task<Result<MedicalReport>> signReport(qint64, QString) override { co_return no(); }

private:
    // std::unexpected converts to a Result of any value type, so one helper serves calls that
    // return a draft, a report or a list.
    static std::unexpected<Failure> no() { return fail(Failure::network()); }
    QList<MedicalReport> reports_;
};

// Listing succeeds with an empty list, which is not the same as failing: the composer learns that
// there are no templates, not that loading them went wrong. The calls that would change a template
// fail.
class NoTemplates final : public MedicalReportTemplateRepository {
public:
    QCoro::Task<Result<QList<MedicalReportTemplate>>> listTemplates() override { co_return QList<MedicalReportTemplate>{}; }
    QCoro::Task<Result<MedicalReportTemplate>> createTemplate(QString, QString) override { co_return no(); }
    QCoro::Task<Result<MedicalReportTemplate>> updateTemplate(QString, qint64, QString) override { co_return no(); }
    QCoro::Task<Result<MedicalReportTemplate>> createFromSample(QString) override { co_return no(); }
    QCoro::Task<Result<void>> deleteTemplate(qint64) override { co_return no(); }

private:
    static std::unexpected<Failure> no() { return fail(Failure::network()); }
};

// Sets up the window and opens the composer over it. The order matters: repositories first, then
// the state holder and services, then the scope holding the anchor, and last the composer, which
// is opened from that anchor.
void composer(QWidget& window, const Look& look, std::optional<MedicalReport> existing)
{
    // Copies the report into the repository, so the list and the composer start from the same
    // data. This must come before existing is moved into the arguments below.
    auto reports = std::make_shared<HeldReports>(existing ? QList<MedicalReport>{*existing} : QList<MedicalReport>{});
    auto bloc = std::make_shared<MedicalReportBloc>(
        std::make_shared<GetPatientReportsUseCase>(reports), std::make_shared<GenerateReportUseCase>(reports),
        std::make_shared<SaveReportUseCase>(reports), std::make_shared<UpdateReportUseCase>(reports),
        std::make_shared<SignReportUseCase>(reports), silentAnalytics(), SecureRandom::instance());
    auto templates = std::make_shared<NoTemplates>();
    MedicalReportServices services;
    // Each call builds a new cubit, but all of them share one repository. Capturing the shared
    // pointer by value keeps that repository alive after this function returns.
    services.templates = [templates] {
        return std::make_shared<TemplateCubit>(
            std::make_shared<GetTemplatesUseCase>(templates), std::make_shared<CreateTemplateUseCase>(templates),
            std::make_shared<CreateTemplateFromSampleUseCase>(templates), std::make_shared<UpdateTemplateUseCase>(templates),
            std::make_shared<DeleteTemplateUseCase>(templates));
    };
    // A default-constructed QFuture is already cancelled and finished and holds no result, so
    // opening the templates page from here leads nowhere.
    services.openTemplates = [] { return QFuture<std::any>(); };
    // The clock is a shared instance this pointer does not own, hence the deleter that does
    // nothing. The usual one would try to delete it.
    services.clock = std::shared_ptr<const Clock>(&SystemClock::instance(), [](const Clock*) {});
    auto* anchor = new QWidget;
    // The callback hands out the same state holder each time, and its captured pointer keeps that
    // holder alive after composer() ends.
    auto* scope = new MedicalReportScope([bloc] { return bloc; }, services, kComposerPatient, 41, QStringLiteral("female"),
                                         anchor, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scope);
    MedicalReportComposerArgs args;
    args.patientId = kComposerPatient;
    args.visitId = 11010;
    // Moved because this is the last use. Without a report it stays empty, and the composer starts
    // a new one.
    args.existing = std::move(existing);
    args.patientName = look.pick(QStringLiteral("Sara Ahmed"), QStringLiteral("سارة أحمد"));
    args.patientAge = 41;
    args.patientGender = QStringLiteral("female");
    // The composer stays open over the window; its task is not awaited.
    showMedicalReportComposer(anchor, std::move(args));
}

// No report at all, so the repository's list is empty as well.
const Register fresh(QStringLiteral("report-composer-new"), {1000, 780}, [](QWidget& window, const Look& look) {
    composer(window, look, std::nullopt);
});

const Register editing(QStringLiteral("report-composer-unsigned"), {1000, 780}, [](QWidget& window, const Look& look) {
    composer(window, look, storedReport(look, 70, false));
});

// Differs from the unsigned page in id, status, signing time and token; title and body are the
// same, which makes the two easy to compare.
const Register signedReport(QStringLiteral("report-composer-signed"), {1000, 780}, [](QWidget& window, const Look& look) {
    composer(window, look, storedReport(look, 71, true));
});

} // namespace
} // namespace orv::gallery
