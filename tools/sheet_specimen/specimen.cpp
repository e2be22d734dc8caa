/*
 * Builds fixed sample data for the print sheets: filled input structs for a prescription, a
 * referral and a medical report, and one sheet composed here directly from kit blocks. The three
 * input builders only fill and return a struct, while buildSpecimen also loads fonts and runs the
 * layout, which is why it returns a Result. They share demoIdentity for the printed identity, and
 * each takes its link from its own link function, so a caller can ask for the same link
 * separately. Patient, dates and tokens are constants; the arguments choose paper format, length,
 * language and identity.
 */
#include "specimen.h"

#include "core/l10n/app_localizations.h"
#include "core/platform/preference_store.h"
#include "core/print/sheet_footer_band.h"
#include "core/print/sheet_identity.h"
#include "core/print/sheet_kit.h"
#include "core/print/sheet_text.h"
#include "core/services/clinic_preferences_service.h"
#include "core/util/api_endpoints.h"

namespace orv {

namespace {

// The identity as a print reads it, from preferences holding the local
// service's first demo doctor and clinic.
std::optional<SheetIdentity> demoIdentity()
{
    // The store lives only for this call, so each call starts from empty preferences and leaves
    // nothing behind for the next one.
    MemoryPreferenceStore store;
    ClinicPreferencesService preferences(store);
    ClinicSelection clinic;
    clinic.id = 11;
    clinic.name = QStringLiteral("Hassan Family Clinic");
    clinic.address = QStringLiteral("Baghdad, Al-Mansour, Street 14");
    clinic.registrationNumber = QStringLiteral("IQ-BGD-2231");
    // The fields are positional: an id, then five strings. Swapping two strings still compiles but
    // puts the wrong text in the printed identity. The id has to match the one passed to
    // saveDoctorId below.
    clinic.doctors = {ClinicDoctor{501, QStringLiteral("Dr. Layla Hassan"), QStringLiteral("د. ليلى حسن"),
                                   QStringLiteral("Dr. Layla Hassan"), QStringLiteral("بكالوريوس طب وجراحة، البورد العراقي"),
                                   QStringLiteral("MBChB, FIBMS")}};
    // The doctor is saved only if the clinic was saved, and either failure gives nullopt rather
    // than a half-filled identity.
    if (!preferences.saveClinic(clinic) || !preferences.saveDoctorId(501))
        return std::nullopt;
    return currentPrintedIdentity(preferences);
}

// Builds one footer band in the language given by arabic, which need not be the language of the
// sheet. Labels come from the localizations, the caption is chosen here, and text direction
// follows the same flag, so the three cannot disagree.
SheetBlock band(const SheetFonts& fonts, const SheetIdentity& identity, const QByteArray& logo, const QString& link,
                bool arabic)
{
    const auto l10n = lookupAppLocalizations(QLocale(arabic ? QLocale::Arabic : QLocale::English));
    // Designated initializers must follow the order in which the struct declares its members, so a
    // new field has to go in its declared place, not at the end.
    return sheetFooterBand({.addressLabel = l10n->sheetAddressLabel(),
                            .associationName = l10n->sheetMedicalAssociation(),
                            .bold = fonts.bold,
                            .brandLogoSvg = logo,
                            .clinicAddress = identity.clinicAddress,
                            .registrationLabel = l10n->sheetClinicRegistrationLabel(),
                            .registrationNumber = identity.registrationNumber,
                            .regular = fonts.regular,
                            .verifyCaption = arabic ? QStringLiteral("امسح للتحقق من التقرير")
                                                    : QStringLiteral("Scan to verify this report"),
                            .verifyUrl = link,
                            .textDirection = arabic ? Qt::RightToLeft : Qt::LeftToRight});
}

// These two paragraphs are body text for buildSpecimen. specimenReport declares local arrays with
// the same names, which hide these inside that function.
const QString kArabic = QStringLiteral(
    "يراجع المريض العيادة لمتابعة ضغط الدم بعد أسبوعين من بدء العلاج. القراءات المنزلية مستقرة، "
    "ولا توجد أعراض جانبية تستدعي تغيير الجرعة. ننصح بالاستمرار على النظام الغذائي قليل الملح "
    "والمشي نصف ساعة يوميًا، مع تسجيل القراءات صباحًا ومساءً وإحضارها في الزيارة القادمة.");
const QString kEnglish = QStringLiteral(
    "The patient returns two weeks after starting treatment for blood pressure. Home readings are "
    "stable at 128/82 on average and no side effects call for a change of dose. Continue the low-salt "
    "diet and thirty minutes of walking a day; record readings morning and evening and bring them to "
    "the next visit on 12 January 2027.");

} // namespace

QString specimenVerifyUrl()
{
    // A public link as the service hands it out: the host of the build and
    // a 43-character token.
    ApiHosts hosts = ApiHosts::fromBuildSettings();
    // The fallback host applies only when the build sets no public link host, so the link has a
    // host in either case. The other link functions follow the same rule.
    if (hosts.publicLink.isEmpty())
        hosts.publicLink = QStringLiteral("https://links.orvessa.example");
    return ApiEndpoints::medicalReportPublicView(QStringLiteral("q8Zp3VwT1xYbR0dKf7LmNc2GhJs9AeUoWi5tBvXyQz4"), hosts);
}

QString specimenPrescriptionLink()
{
    ApiHosts hosts = ApiHosts::fromBuildSettings();
    if (hosts.publicLink.isEmpty())
        hosts.publicLink = QStringLiteral("https://links.orvessa.example");
    return ApiEndpoints::prescriptionPublicView(QStringLiteral("Rk7v2Tq9WbX4mZcN1pLs8GdHy3JfAeUoQi6tBwVxYz5"), hosts);
}

// Fills the drug list by cycling through a fixed table, so any count works without more data. A
// count of zero or less leaves the list empty.
PrescriptionSheetInput specimenPrescription(const PageFormat& format, int drugs, bool identity)
{
    struct Drug {
        const char* name;
        const char* dose;
        DrugForm form;
        DrugFrequency frequency;
        const char* duration;
        const char* notes;
    };
    // The rows differ on purpose in what they leave out: one has no dose or duration and notes of
    // spaces only, one has empty notes, and others carry long notes or a long name. Order matters,
    // since a small count uses just the first rows.
    static const Drug kDrugs[] = {
        {"Amoxicillin 500 mg", "1 capsule", DrugForm::capsule, DrugFrequency::thriceDaily, "7 days", "بعد الأكل"},
        {"Paracetamol 500 mg", "", DrugForm::tablet, DrugFrequency::asNeeded, "", "   "},
        {"Salbutamol 100 mcg", "2 puffs", DrugForm::inhaler, DrugFrequency::every8Hours, "14 days",
         "رجّ البخاخ جيداً قبل الاستعمال، واستنشق ببطء ثم احبس النفس عشر ثوانٍ، واغسل الفم بالماء بعد كل استعمال، "
         "وراجع الطبيب إذا زادت الحاجة إليه عن أربع مرات في اليوم أو ظهر خفقان أو رجفة في اليدين"},
        {"Omeprazole 20 mg", "1 capsule", DrugForm::capsule, DrugFrequency::onceDaily, "30 days", "قبل الفطور بنصف ساعة"},
        {"Hydrocortisone 1%", "thin layer", DrugForm::cream, DrugFrequency::twiceDaily, "10 days", ""},
        {"Amoxicillin / Clavulanic acid 875 mg / 125 mg film-coated", "1 tablet", DrugForm::tablet,
         DrugFrequency::every12Hours, "5 days", "Take with food; stop and call the clinic if a rash appears"},
    };
    PrescriptionSheetInput in;
    in.logo = sheetBrandLogoSvg();
    in.clinicName = QStringLiteral("Hassan Family Clinic");
    in.doctorName = QStringLiteral("Dr. Layla Hassan");
    for (int i = 0; i < drugs; ++i) {
        // With six rows, asking for 8 drugs gives rows 0 to 5 and then 0 and 1 again.
        const Drug& d = kDrugs[i % std::size(kDrugs)];
        // The order here differs from the table's: dose, duration, form, frequency, name, notes.
        // Four of the values are strings, so a mix-up would still compile. The table holds UTF-8
        // bytes, hence fromUtf8.
        in.drugs.push_back({QString::fromUtf8(d.dose), QString::fromUtf8(d.duration), d.form, d.frequency,
                            QString::fromUtf8(d.name), QString::fromUtf8(d.notes)});
    }
    // Fifteen days after signedAt. The late UTC hour makes the local date differ from the UTC date
    // in zones well ahead: at UTC+3, 21:30 on the 29th is 00:30 on the 30th.
    in.expiresAt = QDateTime(QDate(2026, 12, 29), QTime(21, 30), Qt::UTC);
    in.format = format;
    // Without the flag the field keeps its default. If demoIdentity fails, its nullopt is assigned
    // without an error, unlike in buildSpecimen, which stops.
    if (identity)
        in.identity = demoIdentity();
    in.ageValue = 34;
    in.gender = QStringLiteral("female");
    in.patientName = QStringLiteral("سارة أحمد الجبوري");
    in.signedAt = QDateTime(QDate(2026, 12, 14), QTime(21, 30), Qt::UTC);
    in.publicLink = specimenPrescriptionLink();
    return in;
}

QString specimenReferralLink()
{
    ApiHosts hosts = ApiHosts::fromBuildSettings();
    if (hosts.publicLink.isEmpty())
        hosts.publicLink = QStringLiteral("https://links.orvessa.example");
    return ApiEndpoints::referralViewer(QStringLiteral("demo-referral-2217"), hosts);
}

ReferralSheetInput specimenReferral(const PageFormat& format, int lines, bool identity)
{
    // The blank entry and the leading spaces are part of the sample, so keep them when editing:
    // they put an empty line and an indented line into the letter.
    static const char* const kLines[] = {
        "زميلي العزيز د. سمير،",
        "أحيل إليك المريضة لتقييم خفقان متكرر منذ ثلاثة أسابيع، يزداد مع الجهد.",
        "",
        "ECG: sinus rhythm, occasional PVCs; TSH 2.1 mIU/L; Hb 12.8 g/dL.",
        "    القياسات السابقة مرفقة مع الزيارة الأخيرة.",
        "أرجو التفضل بإجراء تخطيط صدى القلب وتقديم التوصية. مع الشكر والتقدير.",
    };
    ReferralSheetInput in;
    in.brandLogoSvg = sheetBrandLogoSvg();
    in.clinicName = QStringLiteral("Hassan Family Clinic");
    in.doctorName = QStringLiteral("Dr. Layla Hassan");
    in.createdAt = QDateTime(QDate(2026, 12, 14), QTime(23, 30), Qt::UTC);
    // Thirty days after createdAt, crossing into the next year. At 23:30 UTC, a zone one hour
    // ahead already shows the following day for both dates.
    in.expiresAt = QDateTime(QDate(2027, 1, 13), QTime(23, 30), Qt::UTC);
    in.format = format;
    if (identity)
        in.identity = demoIdentity();
    QStringList letter;
    for (int i = 0; i < lines; ++i)
        letter << QString::fromUtf8(kLines[i % std::size(kLines)]);
    // Joining puts breaks only between lines. For 3 lines the last is the blank entry, so the
    // letter ends in a line break; for 0 lines it is empty.
    in.letter = letter.join(u'\n');
    in.patientAge = 34;
    in.patientGender = QStringLiteral("female");
    in.patientName = QStringLiteral("سارة أحمد الجبوري");
    in.referredTo = QStringLiteral("Dr. Samir Younis");
    in.urgency = ReferralUrgency::urgent;
    in.viewUrl = specimenReferralLink();
    return in;
}

QString specimenReportLink()
{
    ApiHosts hosts = ApiHosts::fromBuildSettings();
    if (hosts.publicLink.isEmpty())
        hosts.publicLink = QStringLiteral("https://links.orvessa.example");
    // Uses the same endpoint as specimenVerifyUrl but a different, shorter token, so the two links
    // differ.
    return ApiEndpoints::medicalReportPublicView(QStringLiteral("mr-demo-4410"), hosts);
}

MedicalReportSheetInput specimenReport(const PageFormat& format, int lines, bool arabic, bool identity)
{
    // Each language's list has one line in the other script, so a body of four or more lines mixes
    // directions whichever language is chosen.
    static const char* const kArabic[] = {
        "راجع المريض لمتابعة ارتفاع ضغط الدم بعد شهر من بدء العلاج.",
        "الضغط اليوم 135/85 ملم زئبق، والنبض منتظم 76 في الدقيقة.",
        "",
        "HbA1c 6.8% (was 7.4%).",
        "  يستمر على الدواء نفسه مع تقليل الملح، ومراجعة بعد ثلاثة أشهر.",
    };
    static const char* const kEnglish[] = {
        "The patient was seen for follow-up of hypertension one month after starting treatment.",
        "Blood pressure today 135/85 mmHg, regular pulse 76 bpm.",
        "",
        "الضغط مستقر، والمريض ملتزم بالعلاج.",
        "  Continue the same medication with less salt; review in three months.",
    };
    MedicalReportSheetInput in;
    QStringList body;
    // Each list is wrapped by its own size, so they may grow independently. With five entries, 7
    // lines give entries 0 to 4, then 0 and 1.
    for (int i = 0; i < lines; ++i)
        body << QString::fromUtf8(arabic ? kArabic[i % std::size(kArabic)] : kEnglish[i % std::size(kEnglish)]);
    in.body = body.join(u'\n');
    in.brandLogoSvg = sheetBrandLogoSvg();
    in.clinicName = QStringLiteral("Hassan Family Clinic");
    in.doctorName = QStringLiteral("Dr. Layla Hassan");
    in.format = format;
    if (identity)
        in.identity = demoIdentity();
    in.issuedAt = QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);
    // The flag switches language, body, patient name and title together; the clinic and doctor
    // names stay in English for both.
    in.language = arabic ? ReportLanguage::ar : ReportLanguage::en;
    in.patientAge = 34;
    in.patientGender = QStringLiteral("female");
    in.patientName = arabic ? QStringLiteral("سارة أحمد الجبوري") : QStringLiteral("Sara Ahmed Al-Jubouri");
    in.title = arabic ? QStringLiteral("تقرير متابعة ارتفاع ضغط الدم") : QStringLiteral("Hypertension follow-up report");
    in.viewUrl = specimenReportLink();
    return in;
}

Result<SheetModel> buildSpecimen(const PageFormat& format, bool arabic)
{
    Result<SheetFonts> loaded = loadSheetFonts();
    if (!loaded)
        return fail(loaded.error());
    const SheetFonts fonts = *loaded;
    // The emoji is one visible sign made of five UTF-16 units: a surrogate pair, a joiner, a
    // symbol and a variation selector. Cutting between them would break it.
    const QString patient = QStringLiteral("Sara Ahmed \U0001F469\u200D\u2695\uFE0F");

    SheetSection s;
    s.format = format;
    s.margins = PaperSpec::of(format, QMarginsF(18, 16, 18, 16)).margins;
    s.direction = arabic ? Qt::RightToLeft : Qt::LeftToRight;
    s.fonts = fonts;
    const QByteArray svg = sheetBrandLogoSvg();
    const std::optional<SheetIdentity> identity = demoIdentity();
    // This check must come before the header and footer are built, because both dereference
    // identity.
    if (!identity)
        return fail(Failure{FailureKind::Unexpected, QStringLiteral("specimen_identity_missing")});
    const QString title = arabic ? QStringLiteral("عينة الورقة") : QStringLiteral("Sheet specimen");
    // Captures by value, so the callback owns its copies of the fonts, logo and identity. The page
    // context is ignored, which makes the header the same for each page.
    s.header = [=](const SheetPageContext&) -> SheetBlock {
        SheetRow top{.children = {SheetSvg{svg, 22, 22},
                                  doctorIdentityLines(fonts.bold, *identity, fonts.regular).flexed()},
                     .spacing = 10,
                     .crossAlign = SheetCrossAlign::center};
        return SheetColumn{.children = {top, vspace(8), SheetRule{2, sheet::titleBar}, vspace(12)}};
    };

    SheetBlocks body;
    body.push_back(SheetText{.text = title, .font = fonts.bold, .size = 12,
                             .direction = arabic ? Qt::RightToLeft : Qt::LeftToRight});
    body.push_back(vspace(8));
    body.push_back(boxed(SheetText{.text = patient, .font = fonts.bold, .size = 14, .color = sheet::white,
                                   .direction = Qt::LeftToRight, .align = SheetTextAlign::center},
                         {.fill = sheet::titleBar, .radius = 10, .padding = QMarginsF(12, 9, 12, 9)}));
    body.push_back(vspace(10));
    // Nine rounds of one Arabic and one English paragraph give 18 in all, each with its own
    // direction whatever the sheet's language, enough text to run over several pages.
    for (int i = 1; i <= 9; ++i) {
        body.push_back(SheetText{.text = QString::number(i) + QStringLiteral(". ") + kArabic, .size = 9.5,
                                 .direction = Qt::RightToLeft, .lineSpacing = 3});
        body.push_back(vspace(6));
        body.push_back(SheetText{.text = QString::number(i) + QStringLiteral(". ") + kEnglish, .size = 9.5,
                                 .direction = Qt::LeftToRight, .lineSpacing = 3});
        body.push_back(vspace(6));
    }

    const QString link = specimenVerifyUrl();
    const auto l10n = lookupAppLocalizations(QLocale(arabic ? QLocale::Arabic : QLocale::English));
    // Built once, outside the callback. Both bands are present in either sheet language; only the
    // clinic lines follow the arabic flag.
    const SheetBlock footerBlock = SheetColumn{.children = {
        vspace(10), SheetRule{0.7, sheet::rule}, vspace(8),
        clinicFooterLines(fonts.bold, *identity, *l10n, fonts.regular), vspace(10),
        band(fonts, *identity, svg, link, true), vspace(10),
        band(fonts, *identity, svg, link, false), vspace(8),
        boxed(sheetBrandCredit(fonts.regular, svg), {.childAlign = SheetCrossAlign::center})}};
    // The whole block is handed over for each page together with its context, and sheetPageFooter
    // decides what that page shows.
    s.footer = [=](const SheetPageContext& ctx) { return sheetPageFooter(ctx, footerBlock, fonts.regular); };
    // The blocks are moved, not copied, so body must not be used after this. The section has to be
    // complete before layoutSheet runs.
    s.body = std::move(body);
    return layoutSheet(s);
}

} // namespace orv
