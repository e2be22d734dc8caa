// Dialogs, sheets and transient cards of the design system, each over a
// window of the size that picks its form.
#include "gallery.h"

#include "core/contact/contact_call_modal.h"
#include "core/phone/country_picker_sheet.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/updater/update_ready_dialog.h"
#include "core/updater/windows_update_controller.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/end_visit_dialog.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"
#include "core/services/widgets/physician_required_banner.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orv::gallery {
namespace {

// Objects at namespace scope in one source file are built from top to bottom, so this number
// exists before the pages below are registered.
const QString kPhone = QStringLiteral("+9647701234567");

QString patientName(const Look& look) { return look.pick(QStringLiteral("Sara Ali"), QStringLiteral("سارة علي")); }

// With a null host the body has no parent, and the caller must pass it on to something that owns
// it, as the sheet page does. The labels are children of the body, so they go with it.
QWidget* modalBody(QWidget* host, const Look& look)
{
    auto* body = new QWidget(host);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(styledLabel(look.pick(QStringLiteral("Visit summary"), QStringLiteral("ملخص الزيارة")),
                                  qv2Text(body, {.size = 17, .weight = weight::bold}), body));
    column->addWidget(styledLabel(look.pick(QStringLiteral("Blood pressure 120/80, pulse 72."),
                                            QStringLiteral("ضغط الدم ١٢٠/٨٠، النبض ٧٢.")),
                                  qv2Text(body, {.size = 14}), body));
    return body;
}

// The builder returns the bare body. It refers to look without copying it, so it must run while
// look is still alive; the other builders here that use look depend on the same.
const Register modalDialog(QStringLiteral("responsive-modal-dialog"), {800, 500}, [](QWidget& window, const Look& look) {
    ResponsiveModal::open(&window, [&look](QWidget* host) { return modalBody(host, look); });
});

const Register modalSheet(QStringLiteral("responsive-modal-sheet"), {420, 640}, [](QWidget& window, const Look& look) {
    ResponsiveModal::open(&window, [&look](QWidget* host) {
        // Here the page itself wraps the body in a sheet. The body is made without a parent
        // because it belongs inside the sheet, and it is the sheet that gets the host.
        return new MobileModalSheet(look.pick(QStringLiteral("Visit summary"), QStringLiteral("ملخص الزيارة")),
                                    modalBody(nullptr, look), [] {}, false, true, host);
    });
});

const Register endVisit(QStringLiteral("end-visit-dialog"), {800, 560}, [](QWidget& window, const Look& look) {
    ResponsiveModal::open(&window, [&look](QWidget* host) -> QWidget* {
        // Ending the visit succeeds at once, with nothing behind it. The coroutine lambda captures
        // nothing, so it does not depend on anything from this handler after the dialog has been
        // built.
        return new EndVisitDialog(
            patientName(look), []() -> QCoro::Task<Result<void>> { co_return Result<void>{}; },
            look.pick(QStringLiteral("Prescription, Lab"), QStringLiteral("الوصفة، المختبر")),
            look.pick(QStringLiteral("This visit is not paid yet."), QStringLiteral("لم تُدفع هذه الزيارة بعد.")), host);
    });
});

// The contact modal fills the window: a card on a wide one, a sheet on a narrow one.
void contactModal(QWidget& window, const Look& look)
{
    // Of the dependencies, the first is null, the second is left empty and only the timer source
    // is a real one, so the modal is shown without the services it would otherwise be given.
    auto* modal = new ContactCallModal(patientName(look), kPhone, QStringLiteral("female"),
                                       look.pick(QStringLiteral("Contact"), QStringLiteral("تواصل")), [] {},
                                       ContactCallDeps{nullptr, {}, &QtTimerSource::instance()}, &window);
    // The modal is a plain child of the window and is not opened through ResponsiveModal, so it
    // has to be sized and shown by hand. The size is read once and does not follow a later resize.
    modal->setGeometry(window.rect());
    modal->show();
}

// This page and the next run the same code. Only the window differs, 800 wide here and 420 there,
// and that is what selects the form.
const Register contactCard(QStringLiteral("contact-call-card"), {800, 560}, [](QWidget& window, const Look& look) {
    contactModal(window, look);
});

const Register contactSheet(QStringLiteral("contact-call-sheet"), {420, 720}, [](QWidget& window, const Look& look) {
    contactModal(window, look);
});

const Register countryPicker(QStringLiteral("country-picker-sheet"), {420, 720}, [](QWidget& window, const Look&) {
    // The trailing return type makes the builder return a QWidget pointer; without it the lambda
    // would return the type of the overlay.
    ResponsiveModal::openFilling(&window, [](QWidget* host) -> QWidget* {
        return new CountryPickerOverlay(host, kDefaultPhoneCountry());
    });
});

const Register updateReady(QStringLiteral("update-ready-dialog"), {800, 500}, [](QWidget& window, const Look& look) {
    ResponsiveModal::openFilling(&window, [&look](QWidget* host) -> QWidget* {
        // Answers with success at once, so pressing the button on this page starts no update.
        auto* dialog = new UpdateReadyDialog(host, look.dark, []() -> QCoro::Task<UpdateResult<void>> {
            co_return UpdateResult<void>{};
        });
        dialog->show();
        return dialog;
    });
});

const Register physicianBanner(QStringLiteral("physician-required-banner"), {640, 140}, [](QWidget& window, const Look&) {
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(new PhysicianRequiredBanner);
    column->addStretch();
});

// One card per kind: only one is shown at a time.
void showCard(QWidget& window, AppSnackbarVariant variant, const Look& look)
{
    static const std::pair<const char*, const char*> texts[] = {
        {"Patient added to the queue.", "أُضيف المريض إلى الطابور."},
        {"The printer is offline; the sheet was saved.", "الطابعة غير متصلة؛ حُفظت الورقة."},
        {"Could not end the visit. No internet connection.", "تعذّر إنهاء الزيارة. لا يوجد اتصال بالإنترنت."},
        {"A new version is being downloaded.", "يجري تنزيل إصدار جديد."},
    };
    const auto& [en, ar] = texts[int(variant)];
    // The texts are raw UTF-8 bytes, so both are converted before one is picked.
    AppSnackbar::show(&window, variant, look.pick(QString::fromUtf8(en), QString::fromUtf8(ar)));
}

// Each kind has its own page because of the single card; the four differ only in the variant,
// which also selects the text.
const Register snackSuccess(QStringLiteral("snackbar-success"), {720, 200},
                            [](QWidget& w, const Look& l) { showCard(w, AppSnackbarVariant::success, l); });
const Register snackWarning(QStringLiteral("snackbar-warning"), {720, 200},
                            [](QWidget& w, const Look& l) { showCard(w, AppSnackbarVariant::warning, l); });
const Register snackError(QStringLiteral("snackbar-error"), {720, 200},
                          [](QWidget& w, const Look& l) { showCard(w, AppSnackbarVariant::error, l); });
const Register snackInfo(QStringLiteral("snackbar-info"), {720, 200},
                         [](QWidget& w, const Look& l) { showCard(w, AppSnackbarVariant::info, l); });

const Register exitToast(QStringLiteral("exit-toast"), {720, 240}, [](QWidget& window, const Look& look) {
    ExitToast::show(&window, look.pick(QStringLiteral("Press back again to exit"), QStringLiteral("اضغط رجوع مرة أخرى للخروج")));
});

} // namespace
} // namespace orv::gallery
