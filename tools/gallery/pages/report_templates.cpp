// The report templates page and its dialogs, over templates held in memory.
#include "gallery.h"

#include "features/medical_reports/domain/usecases/medical_report_use_cases.h"
#include "features/medical_reports/presentation/state/template_cubit.h"
#include "features/medical_reports/presentation/pages/report_templates_page.h"
#include "features/medical_reports/presentation/widgets/template_dialogs.h"

#include "core/error/failure.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/responsive_modal.h"

#include <QCoroTimer>
#include <QVBoxLayout>

namespace orv::gallery {
namespace {

// Answers the list at once (or fails it); a template from a sample takes
// longer than the picture.
class HeldTemplates final : public MedicalReportTemplateRepository {
public:
    // Without a value, listing fails; with an empty list, it succeeds and finds nothing. The
    // load-error and empty pages rest on this difference.
    explicit HeldTemplates(std::optional<QList<MedicalReportTemplate>> templates) : templates_(std::move(templates)) {}
    QCoro::Task<Result<QList<MedicalReportTemplate>>> listTemplates() override
    {
        if (!templates_)
            co_return fail(Failure::network());
        co_return *templates_;
    }
    QCoro::Task<Result<MedicalReportTemplate>> createTemplate(QString body, QString title) override
    {
        // The parameters come as body then title, while the template takes title before body. The
        // id is 90 each time, and the new template is not added to templates_, so listing again
        // would not return it.
        co_return MedicalReportTemplate{90, 11, title, body};
    }
    QCoro::Task<Result<MedicalReportTemplate>> updateTemplate(QString body, qint64 id, QString title) override
    {
        co_return MedicalReportTemplate{id, 11, title, body};
    }
    QCoro::Task<Result<MedicalReportTemplate>> createFromSample(QString) override
    {
        // Suspends for an hour without blocking the event loop, so the dialog can still paint its
        // busy state. If the wait ever ends, the call fails.
        co_await QCoro::sleepFor(std::chrono::hours(1));
        co_return fail(Failure::network());
    }
    // Reports success but leaves templates_ as it was, so a later listing still includes the
    // template.
    QCoro::Task<Result<void>> deleteTemplate(qint64) override { co_return Result<void>{}; }

private:
    std::optional<QList<MedicalReportTemplate>> templates_;
};

// Four templates: the first two have no value in their second field, the last two have 11 there,
// as do the ones HeldTemplates returns. The last title is long enough to be cut off. The square
// brackets are plain text in the body. editExisting picks an entry by position, so the order
// matters.
QList<MedicalReportTemplate> demo(const Look& look)
{
    return {
        {1, std::nullopt, look.pick(QStringLiteral("Medical Leave Certificate"), QStringLiteral("شهادة إجازة مرضية")),
         look.pick(QStringLiteral("This is to certify that [PATIENT NAME] was examined on [DATE] and is advised "
                                  "[NUMBER] days of rest from [START DATE], returning to work on [END DATE]."),
                   QStringLiteral("نشهد بأن [اسم المريض] قد فُحص بتاريخ [التاريخ] ويُنصح بالراحة لمدة [العدد] أيام "
                                  "ابتداءً من [تاريخ البدء] على أن يعود إلى العمل بتاريخ [تاريخ الانتهاء]."))},
        {2, std::nullopt, look.pick(QStringLiteral("Fitness to Work"), QStringLiteral("لياقة للعمل")),
         look.pick(QStringLiteral("[PATIENT NAME] was examined on [DATE] and is fit to resume work."),
                   QStringLiteral("فُحص [اسم المريض] بتاريخ [التاريخ] وهو لائق للعودة إلى العمل."))},
        {61, 11, look.pick(QStringLiteral("School Absence Note"), QStringLiteral("عذر غياب مدرسي")),
         look.pick(QStringLiteral("[PATIENT NAME] was seen at the clinic on [DATE] and could not attend school."),
                   QStringLiteral("راجع [اسم المريض] العيادة بتاريخ [التاريخ] ولم يتمكن من حضور المدرسة."))},
        {62, 11, look.pick(QStringLiteral("Referral summary for a specialist with a long title that does not fit"),
                           QStringLiteral("ملخص إحالة إلى طبيب مختص بعنوان طويل لا يتسع في سطر واحد")),
         look.pick(QStringLiteral("Dear colleague,\n[PATIENT NAME], [AGE], presents with [COMPLAINT]."),
                   QStringLiteral("الزميل العزيز،\n[اسم المريض]، [العمر]، يشكو من [الشكوى]."))},
    };
}

// Builds the page over its own repository, which the five use cases share, so no page sees
// another's templates. The result is returned for the dialogs, which are opened from the page and
// use its cubit.
ReportTemplatesPage* page(QWidget& window, std::optional<QList<MedicalReportTemplate>> templates)
{
    auto repository = std::make_shared<HeldTemplates>(std::move(templates));
    auto cubit = std::make_shared<TemplateCubit>(
        std::make_shared<GetTemplatesUseCase>(repository), std::make_shared<CreateTemplateUseCase>(repository),
        std::make_shared<CreateTemplateFromSampleUseCase>(repository), std::make_shared<UpdateTemplateUseCase>(repository),
        std::make_shared<DeleteTemplateUseCase>(repository));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* p = new ReportTemplatesPage(cubit, &window);
    layout->addWidget(p);
    return p;
}

// Returns the open dialog, or null when no modal is shown or its content is of another type. It
// must be called after the dialog was opened.
template <typename Dialog>
Dialog* shownDialog(QWidget& window)
{
    ResponsiveModal* modal = ResponsiveModal::current(&window);
    return modal ? qobject_cast<Dialog*>(modal->content()) : nullptr;
}

const Register list(QStringLiteral("report-templates-list"), {960, 720},
                    [](QWidget& window, const Look& look) { page(window, demo(look)); });

// The list type is spelled out because a bare {} would make an empty optional, and that would show
// the load error instead.
const Register empty(QStringLiteral("report-templates-empty"), {960, 600},
                     [](QWidget& window, const Look&) { page(window, QList<MedicalReportTemplate>{}); });

const Register loadError(QStringLiteral("report-templates-load-error"), {960, 600},
                         [](QWidget& window, const Look&) { page(window, std::nullopt); });

// Saves a new template with nothing typed in, so the dialog shows its messages about the empty
// fields.
const Register editDialog(QStringLiteral("report-templates-edit-messages"), {960, 760}, [](QWidget& window, const Look& look) {
    auto* p = page(window, demo(look));
    showTemplateEditDialog(p, p->cubit());
    if (auto* dialog = shownDialog<TemplateEditDialog>(window))
        dialog->save();
});

const Register editExisting(QStringLiteral("report-templates-edit-existing"), {960, 760}, [](QWidget& window, const Look& look) {
    auto* p = page(window, demo(look));
    // Index 2 is the school absence note, id 61, the first entry with 11 in its second field.
    // demo() is called a second time, but builds the same templates for the same look.
    showTemplateEditDialog(p, p->cubit(), demo(look)[2]);
});

// The sample text has to be in the field before submitSample(), which would otherwise have nothing
// to send. The dialog then stays busy because createFromSample does not answer for an hour.
const Register fromSampleBusy(QStringLiteral("report-templates-from-sample-busy"), {960, 760}, [](QWidget& window, const Look& look) {
    auto* p = page(window, demo(look));
    showTemplateFromSampleDialog(p, p->cubit());
    if (auto* dialog = shownDialog<TemplateFromSampleDialog>(window)) {
        dialog->sampleField()->setText(look.pick(
            QStringLiteral("Ali Hassan, 34, was seen today for acute bronchitis.\nHe is advised three days of rest."),
            QStringLiteral("راجع علي حسن، ٣٤ سنة، اليوم بسبب التهاب القصبات الحاد.\nيُنصح بالراحة ثلاثة أيام.")));
        dialog->submitSample();
    }
});

const Register deleteConfirm(QStringLiteral("report-templates-delete-confirm"), {960, 600}, [](QWidget& window, const Look& look) {
    auto* p = page(window, demo(look));
    // Gets only the page, with no template and no cubit, so this shows the question and deletes
    // nothing by itself.
    showTemplateDeleteConfirm(p);
});

} // namespace
} // namespace orv::gallery
