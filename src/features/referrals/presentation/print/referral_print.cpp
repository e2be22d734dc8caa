/*
 * Prints one referral as a sheet that carries its viewer link. The steps run in a fixed order:
 * link, paper size, sheet data, print. Each waits for the one before, and the view is checked
 * again after every await up to the print call, since the user may have closed it. The sheet's
 * data is gathered once and then reused by the builder for the page format it is given.
 */
#include "features/referrals/presentation/print/referral_print.h"

#include "features/referrals/presentation/print/referral_sheet.h"

#include "core/clinical/age/printed_patient_age.h"
#include "core/l10n/app_localizations.h"
#include "core/print/paper_size_dialog.h"
#include "core/print/print_service.h"
#include "core/print/sheet_footer_band.h"
#include "core/print/sheet_identity.h"
#include "core/services/clinic_preferences_service.h"
#include "core/util/api_endpoints.h"
#include "core/widgets/app_snackbar.h"

#include <QPointer>
#include <QWidget>

namespace orv {

namespace {
// QPointer turns null when the widget is deleted, so this covers both a destroyed and a hidden
// view.
bool shown(const QPointer<QWidget>& view) { return view && view->isVisible(); }
} // namespace

QCoro::Task<> printReferral(QWidget* view, std::optional<int> patientAge, std::optional<QString> patientGender,
                            Referral referral, ReferralUrlResolver resolveUrl, SheetPrinting printing)
{
    QPointer<QWidget> guard(view);
    // Checked first because the paper sizes, preferences and printer are dereferenced further
    // down.
    if (!guard || !printing.complete())
        co_return;
    std::optional<QString> link;
    // A token at hand saves the request; without a token or a resolver the link stays empty and
    // the error below is shown.
    if (referral.token) {
        link = ApiEndpoints::referralViewer(*referral.token);
    } else if (resolveUrl) {
        auto resolving = resolveUrl();
        link = co_await resolving;
    }
    if (!shown(guard))
        co_return;
    if (!link) {
        AppSnackbar::error(guard, AppLocalizations::of(guard->locale()).referralPrintNoLink());
        co_return;
    }
    QWidget* context = guard.data();
    const std::optional<PaperSize> size = co_await resolvePaperSize(context, *printing.paperSizes);
    if (!size || !shown(guard))
        co_return;

    const ClinicPreferencesService& preferences = *printing.preferences;
    ReferralSheetInput input;
    input.brandLogoSvg = sheetBrandLogoSvg();
    input.clinicName = preferences.getClinicName().value_or(QString());
    input.createdAt = referral.createdAt;
    input.doctorName = preferences.getDoctorName();
    input.expiresAt = referral.expiresAt;
    input.identity = currentPrintedIdentity(preferences);
    input.letter = referral.letter;
    const std::optional<QDate> noDateOfBirth;
    const std::optional<ClinicalAge> age = co_await printedPatientAgeFor(referral.patientId, patientAge, noDateOfBirth);
    if (!shown(guard))
        co_return;
    // Without a known age the sheet input keeps its defaults.
    if (age) {
        input.patientAge = age->value;
        input.patientAgeInMonths = age->months;
    }
    input.patientGender = patientGender;
    input.patientName = referral.patientName;
    input.referredTo = referral.contactName;
    input.urgency = referral.urgency;
    input.viewUrl = *link;

    // Captures the data by value, so it does not depend on this coroutine's locals. Each call sets
    // the format on its own copy.
    const SheetBuilderFn build = [input](const PageFormat& format) {
        ReferralSheetInput sheet = input;
        sheet.format = format;
        return referralSheet(sheet);
    };
    // Named, and the task bound before it is awaited: no copy may be built
    // inside the awaited call.
    const QString job = QStringLiteral("referral-") + QString::number(referral.id);
    const PageFormat format = PageFormat::of(*size);
    PrintOutcome outcome = PrintOutcome::failed;
    try {
        QCoro::Task<PrintOutcome> printed = printing.printer->print(job, format, build, guard);
        outcome = co_await std::move(printed);
    } catch (...) {
        // An exception counts as a failed print, so it ends in the same snackbar and does not
        // leave this coroutine.
        outcome = PrintOutcome::failed;
    }
    if (outcome == PrintOutcome::failed && shown(guard))
        AppSnackbar::error(guard, AppLocalizations::of(guard->locale()).referralPrintFailed());
}

} // namespace orv
