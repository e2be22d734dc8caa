// Times the printed prescription as the print dialog asks for it: the PDF
// bytes of 1, 20 and 100 drugs on A5 and A4 with the fonts already loaded,
// and the first call of the process, which loads them.
#include "core/print/sheet_footer_band.h"
#include "core/time/clock.h"
#include "features/prescribing/presentation/print/prescription_sheet.h"

#include "bench_support/median.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orv;
using orv::bench::medianMs;

namespace {

PrescriptionSheetInput prescription(int drugs, const PageFormat& format)
{
    PrescriptionSheetInput in;
    in.logo = sheetBrandLogoSvg();
    in.clinicName = QStringLiteral("Hassan Family Clinic");
    in.doctorName = QStringLiteral("Dr. Layla Hassan");
    // The values cycle so that rows differ: drugs 1 to 4 get 500, 750, 1000 and 250 mg, and the
    // days run from 2 up to 14 at drug 13, then 1 at drug 14. Every third drug carries a long
    // Arabic note, the others none.
    for (int i = 1; i <= drugs; ++i)
        in.drugs.push_back({QStringLiteral("%1 mg").arg(250 * (i % 4 + 1)), QStringLiteral("%1 days").arg(i % 14 + 1),
                            DrugForm::capsule, DrugFrequency::thriceDaily, QStringLiteral("Amoxicillin %1").arg(i),
                            i % 3 == 0 ? QStringLiteral("بعد الأكل، مع كوب كامل من الماء، ولا يؤخذ مع الحليب") : QString()});
    // Fifteen days after the signing date below. Both are fixed and in UTC, so the sheet does not
    // depend on the day of the run.
    in.expiresAt = QDateTime(QDate(2026, 12, 29), QTime(9, 0), Qt::UTC);
    in.format = format;
    in.identity = SheetIdentity{QStringLiteral("د. ليلى حسن"), QStringLiteral("Dr. Layla Hassan"),
                                QStringLiteral("بكالوريوس طب وجراحة"), QStringLiteral("MBChB, FIBMS"),
                                QStringLiteral("Baghdad, Al-Mansour, Street 14"), QStringLiteral("IQ-BGD-2231")};
    in.ageValue = 34;
    in.gender = QStringLiteral("female");
    in.patientName = QStringLiteral("سارة أحمد");
    in.signedAt = QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC);
    in.publicLink = QStringLiteral("https://links.orvessa.example/rx/Rk7v2Tq9WbX4mZcN1pLs8GdHy3JfAeUoQi6tBwVxYz5/");
    return in;
}

} // namespace

int main(int argc, char** argv)
{
    // Only fills in a missing platform, and has to do so before QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Clock& clock = SystemClock::instance();
    QElapsedTimer first;
    // No sheet may be built above this line, or the fonts would already be loaded and the
    // first-call figure would mean nothing.
    first.start();
    const Result<QByteArray> cold = buildPrescriptionPdf(prescription(20, PageFormat::a5()), clock);
    const double firstMs = double(first.nsecsElapsed()) / 1e6;
    // The one place where a failed build is noticed; the timed builds below throw their results
    // away.
    if (!cold) {
        std::fprintf(stderr, "bench_rx_sheet: %s\n", qPrintable(cold.error().code));
        return 1;
    }
    std::printf("first call of the process, 20 drugs on A5, fonts loaded in it: %.1f ms (aim <= 1000 ms)\n", firstMs);
    struct Paper {
        const char* name;
        PageFormat format;
    };
    for (const Paper& paper : {Paper{"A5", PageFormat::a5()}, Paper{"A4", PageFormat::a4()}}) {
        for (const int drugs : {1, 20, 100}) {
            // Built outside the timed lambda, so the loop measures only the PDF, whereas the first
            // call above includes making its input.
            const PrescriptionSheetInput in = prescription(drugs, paper.format);
            // The median is over 3 runs for 100 drugs and over 7 for the shorter sheets.
            const double ms = medianMs(drugs == 100 ? 3 : 7, [&] { (void)buildPrescriptionPdf(in, clock); });
            // A single drug has no aim, so its line ends after the time.
            const char* aim = drugs == 20 ? " (aim <= 150 ms)" : drugs == 100 ? " (aim <= 600 ms)" : "";
            std::printf("%d drugs on %s to PDF bytes: %.1f ms%s\n", drugs, paper.name, ms, aim);
        }
    }
    return 0;
}
