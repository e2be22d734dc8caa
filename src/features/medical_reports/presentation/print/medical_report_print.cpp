/*
 * Turns a report and the clinic's preferences into one print job, as a coroutine that suspends for
 * the paper size, the patient's age and the printer. The size comes first, since without one
 * nothing else is gathered. The rest is collected into a single input, from which the sheet is
 * built for a given page format. After each wait the view is checked again before it is used.
 */
#include "features/medical_reports/presentation/print/medical_report_print.h"

#include "features/medical_reports/presentation/print/medical_report_sheet.h"

#include "core/clinical/age/printed_patient_age.h"
#include "core/l10n/app_localizations.h"
#include "core/print/paper_size_dialog.h"
#include "core/print/print_service.h"
#include "core/print/sheet_footer_band.h"
#include "core/print/sheet_identity.h"
#include "core/services/clinic_preferences_service.h"
#include "core/widgets/app_snackbar.h"

#include <QPointer>
#include <QWidget>

namespace orv {

QCoro::Task<> printMedicalReport(QWidget* view, std::optional<int> patientAge, std::optional<QString> patientGender,
                                 QString patientName, MedicalReport report, std::optional<QString> viewUrl,
                                 SheetPrinting printing)
{
    // Becomes null when the widget is destroyed, which can happen while the coroutine is
    // suspended; a raw pointer would dangle after a co_await.
    QPointer<QWidget> guard(view);
    if (!guard || !printing.complete())
        co_return;
    QWidget* context = guard.data();
    const std::optional<PaperSize> size = co_await resolvePaperSize(context, *printing.paperSizes);
    if (!size || !guard || !guard->isVisible())
        co_return;

    const ClinicPreferencesService& preferences = *printing.preferences;
    MedicalReportSheetInput input;
    input.body = report.body;
    input.brandLogoSvg = sheetBrandLogoSvg();
    input.clinicName = preferences.getClinicName().value_or(QString());
    input.doctorName = preferences.getDoctorName();
    input.identity = currentPrintedIdentity(preferences);
    const std::optional<QDate> noDateOfBirth;
    const std::optional<ClinicalAge> age = co_await printedPatientAgeFor(report.patientId, patientAge, noDateOfBirth);
    if (!guard || !guard->isVisible())
        co_return;
    if (age) {
        input.patientAge = age->value;
        input.patientAgeInMonths = age->months;
    }
    input.issuedAt = medicalReportIssuedAt(report);
    input.language = report.language;
    input.patientGender = patientGender;
    input.patientName = patientName;
    input.title = report.title;
    input.viewUrl = viewUrl;

    // Holds its own copy of the input, so it needs nothing from this frame; each call sets the
    // page format on a fresh copy.
    const SheetBuilderFn build = [input](const PageFormat& format) {
        MedicalReportSheetInput sheet = input;
        sheet.format = format;
        return medicalReportSheet(sheet);
    };
    // Named, and the task bound before it is awaited: no copy may be built
    // inside the awaited call.
    const QString job = QStringLiteral("medical-report-") + QString::number(report.id);
    const PageFormat format = PageFormat::of(*size);
    PrintOutcome outcome = PrintOutcome::failed;
    // An exception from printing ends in the same outcome as a reported failure, so the snackbar
    // below covers both.
    try {
        QCoro::Task<PrintOutcome> printed = printing.printer->print(job, format, build, guard);
        outcome = co_await std::move(printed);
    } catch (...) {
        outcome = PrintOutcome::failed;
    }
    if (outcome == PrintOutcome::failed && guard && guard->isVisible())
        AppSnackbar::error(guard, AppLocalizations::of(guard->locale()).reportPrintFailed());
}

} // namespace orv
