// Times the printed medical report as the print dialog asks for it: a
// 1 000-line report mixing Arabic and English lines (some 30 A5 pages) from
// the builder to PDF bytes, and the model alone, with the fonts loaded.
#include "core/print/sheet_footer_band.h"
#include "core/print/sheet_painter.h"
#include "features/medical_reports/presentation/print/medical_report_sheet.h"

#include "bench_support/median.h"

#include <QApplication>
#include <QTimeZone>

#include <cstdio>

using namespace orv;
using orv::bench::medianMs;

namespace {

MedicalReportSheetInput report(const PageFormat& format)
{
    MedicalReportSheetInput in;
    QStringList lines;
    for (int i = 0; i < 1000; ++i) {
        if (i % 7 == 6)
            lines << QString();
        else if (i % 2)
            lines << QStringLiteral("السطر %1: يشكو المريض من صداع متكرر منذ أسبوعين، مع ارتفاع طفيف في الضغط.").arg(i);
        else
            lines << QStringLiteral("Line %1: blood pressure 150/95 mmHg, HbA1c 7.9%, advised a low-salt diet.").arg(i);
    }
    in.body = lines.join(u'\n');
    in.brandLogoSvg = sheetBrandLogoSvg();
    in.clinicName = QStringLiteral("Hassan Family Clinic");
    in.doctorName = QStringLiteral("Dr. Layla Hassan");
    in.format = format;
    in.identity = SheetIdentity{QStringLiteral("د. ليلى حسن"), QStringLiteral("Dr. Layla Hassan"),
                                QStringLiteral("بكالوريوس طب وجراحة"), QStringLiteral("MBChB, FIBMS"),
                                QStringLiteral("Baghdad, Al-Mansour, Street 14"), QStringLiteral("IQ-BGD-2231")};
    // A fixed date and time zone keep the printed text the same on whatever day or machine the run
    // happens.
    in.issuedAt = QDateTime(QDate(2026, 12, 14), QTime(9, 0), QTimeZone::utc());
    in.language = ReportLanguage::ar;
    in.patientAge = 34;
    in.patientGender = QStringLiteral("female");
    in.patientName = QStringLiteral("سارة أحمد");
    in.title = QStringLiteral("تقرير طبي");
    in.viewUrl = QStringLiteral("https://links.orvessa.example/mr/Rk7v2Tq9WbX4mZcN1pLs8GdHy3JfAeUo/");
    return in;
}

} // namespace

int main(int argc, char** argv)
{
    // QApplication reads this variable when it is constructed, so it has to be set before. A
    // platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const MedicalReportSheetInput in = report(PageFormat::a5());
    // This untimed call takes the font loading and proves that the input lays out. The timed calls
    // below can therefore discard their results, and its page count is the one printed.
    const Result<SheetModel> warm = medicalReportSheet(in);
    if (!warm) {
        std::fprintf(stderr, "bench_report_sheet: %s\n", qPrintable(warm.error().code));
        return 1;
    }
    const double model = medianMs(5, [&] { (void)medicalReportSheet(in); });
    // Starts again from the input and not from the model above, so this figure covers the whole
    // way to the bytes.
    const double pdf = medianMs(5, [&] { (void)buildMedicalReportPdf(in); });
    // The aims are for the reader: a slow run still exits with 0.
    std::printf("1000-line report, %zu A5 pages: model %.1f ms (aim <= 250 ms), to PDF bytes %.1f ms (aim <= 1500 ms)\n",
                warm->pages.size(), model, pdf);
    return 0;
}
