/*
 * Lays out a medical report as a printable sheet, and as PDF bytes from that same layout.
 * medicalReportSheet loads the fonts, derives the wording and direction from the report's
 * language, and hands one Context to the helpers: one builds the header, two append to the body in
 * reading order, and one builds the footer. Header and footer blocks are built once and handed out
 * through page callbacks, while the body goes to layoutSheet as a list of blocks. Failures travel
 * back as a Result.
 */
#include "features/medical_reports/presentation/print/medical_report_sheet.h"

#include "core/json/service_time.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/text_direction.h"
#include "core/l10n/digit_localization.h"
#include "core/print/sheet_age.h"
#include "core/print/sheet_fonts.h"
#include "core/print/sheet_footer_band.h"
#include "core/print/sheet_kit.h"
#include "core/print/sheet_painter.h"
#include "core/print/sheet_text.h"

namespace orv {

namespace {

// Fixed month names: the platform's Arabic month names differ from these.
const char* const kEnglishMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
// UTF-8 literals, so they are read with QString::fromUtf8; QLatin1String, which serves for the
// English names, would garble them. Both tables are indexed from 0 for January.
const char* const kArabicMonths[] = {"يناير", "فبراير", "مارس",   "أبريل",  "مايو",   "يونيو",
                                     "يوليو", "أغسطس", "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"};

// What one build works with.
struct Context {
    // A reference, not a copy: a Context must not outlive the input it was made from, so nothing
    // that is kept for later may capture it.
    const MedicalReportSheetInput& in;
    SheetFonts fonts;
    std::unique_ptr<AppLocalizations> l10n;
    Qt::LayoutDirection direction;

    // The text alignment of the sheet's end and start sides.
    SheetTextAlign endAlign() const { return direction == Qt::RightToLeft ? SheetTextAlign::left : SheetTextAlign::right; }
    // Start and end are resolved here to a fixed side: on a right-to-left sheet start is right and
    // end is left, on a left-to-right sheet the reverse.
    SheetTextAlign startAlign() const { return direction == Qt::RightToLeft ? SheetTextAlign::right : SheetTextAlign::left; }
};

// A value in Arabic script reads right to left whatever the sheet's
// direction; any other keeps the sheet's.
std::optional<Qt::LayoutDirection> valueDirection(const QString& text)
{
    // An empty result sets no direction of its own on the text, which is how it falls back to the
    // sheet's.
    return paragraphDirection(text, Qt::RightToLeft) == Qt::RightToLeft ? std::optional(Qt::RightToLeft) : std::nullopt;
}

// Puts the badge on the start side and the clinic's lines on the end side, closed off by a rule.
// With an identity, the doctor's identity lines stand below the date; without one, the plain
// clinic name stands above it.
SheetBlock header(const Context& c)
{
    const SheetBlock badge = boxed(SheetText{.text = c.l10n->reportSheetBadge(),
                                             .font = c.fonts.bold,
                                             .size = 8.5,
                                             .color = sheet::white},
                                   {.fill = sheet::blue, .radius = 7, .padding = QMarginsF(9, 4, 9, 4)});
    SheetColumn lines{.crossAlign = SheetCrossAlign::end};
    if (!c.in.identity) {
        lines.children.push_back(SheetText{.text = c.in.clinicName,
                                           .font = c.fonts.bold,
                                           .size = 11,
                                           .color = sheet::ink,
                                           .direction = valueDirection(c.in.clinicName),
                                           .align = c.endAlign(),
                                           .maxLines = 2});
    }
    // A report whose time could not be read gets no date line at all, and no gap for it either.
    if (c.in.issuedAt) {
        lines.children.push_back(vspace(2));
        // The calendar day is taken through localDay before formatting, because
        // medicalReportDateText works on a bare date and knows nothing of time zones.
        const QString date = medicalReportDateText(DateTimeLocalization::localDay(*c.in.issuedAt), c.in.language);
        lines.children.push_back(SheetText{.text = date,
                                           .font = c.fonts.regular,
                                           .size = 8.5,
                                           .color = sheet::muted,
                                           .align = c.endAlign(),
                                           .maxLines = 1,
                                           .clip = true});
    }
    if (c.in.identity)
        lines.children.push_back(doctorIdentityLines(c.fonts.bold, *c.in.identity, c.fonts.regular));
    // Only the text column is flexed: the badge keeps its own width and the lines share what is
    // left after the gap of 16.
    return SheetColumn{.children = {SheetRow{.children = {badge, hspace(16), SheetBlock(lines).flexed()},
                                             .crossAlign = SheetCrossAlign::center},
                                    vspace(8),
                                    SheetRule{2, sheet::titleBar},
                                    vspace(12)}};
}

// Label above value in a bordered box. Both are aligned to the sheet's start side even when the
// value has its own direction, so an Arabic name on an English sheet reads right to left but still
// sits at the left under its label.
SheetBlock infoCard(const Context& c, const QString& label, const QString& value)
{
    const SheetColumn column{.children = {SheetText{.text = label,
                                                    .font = c.fonts.regular,
                                                    .size = 8,
                                                    .color = sheet::muted,
                                                    .align = c.startAlign()},
                                          vspace(3),
                                          SheetText{.text = value,
                                                    .font = c.fonts.bold,
                                                    .size = 10.5,
                                                    .color = sheet::ink,
                                                    .direction = valueDirection(value),
                                                    .align = c.startAlign(),
                                                    .maxLines = 2}}};
    return boxed(column, {.fill = sheet::white,
                          .border = sheet::cardBorder,
                          .borderWidth = 1,
                          .radius = 10,
                          .padding = QMarginsF(9, 7, 9, 7)});
}

// Appends the part above the report's text: title bar, patient cards, then the details heading
// with its rule. It must run before bodyParagraphs, since both push onto the same list and the
// order of pushes is the order on paper.
void preamble(const Context& c, SheetBlocks& body)
{
    body.push_back(boxed(SheetText{.text = c.in.title,
                                   .font = c.fonts.bold,
                                   .size = 12,
                                   .color = sheet::white,
                                   .direction = valueDirection(c.in.title),
                                   .align = SheetTextAlign::center,
                                   .maxLines = 2},
                         {.fill = sheet::titleBar, .radius = 10, .padding = QMarginsF(12, 9, 12, 9)}));
    body.push_back(vspace(10));
    const AppLocalizations& l = *c.l10n;
    // The patient's name has a card in every case, so the row is never empty; age and gender add
    // theirs only when there is something to print, which gives one to three cards.
    std::vector<std::pair<QString, QString>> cards{{l.reportSheetPatient(), c.in.patientName}};
    if (const auto age = printedAgeText(c.in.patientAge, c.in.patientAgeInMonths, l, l.reportSheetYearsWord()))
        cards.emplace_back(l.reportSheetAge(), *age);
    // Only a gender the file states: an unknown one is not printed as female.
    if (c.in.patientGender == QLatin1String("male"))
        cards.emplace_back(l.reportSheetGender(), l.reportSheetMale());
    else if (c.in.patientGender == QLatin1String("female"))
        cards.emplace_back(l.reportSheetGender(), l.reportSheetFemale());
    SheetRow row{.crossAlign = SheetCrossAlign::start};
    for (std::size_t i = 0; i < cards.size(); ++i) {
        // Gaps go between cards only: three cards get two gaps of 8, a single card none. As each
        // card is flexed, the row is shared out among however many there are.
        if (i > 0)
            row.children.push_back(hspace(8));
        row.children.push_back(infoCard(c, cards[i].first, cards[i].second).flexed());
    }
    body.push_back(row);
    body.push_back(vspace(10));
    body.push_back(SheetText{.text = l.reportSheetDetails(),
                             .font = c.fonts.bold,
                             .size = 9.5,
                             .color = sheet::muted});
    body.push_back(vspace(6));
    body.push_back(SheetRule{1, sheet::rule});
    body.push_back(vspace(8));
}

// Turns each line of the report's text into its own paragraph. The text is trimmed as a whole
// first, so blank lines at its start or end take no space, while those inside become gaps: "A", an
// empty line and "B" give a paragraph, a gap of 6 and a paragraph. An empty text leaves just one
// gap.
void bodyParagraphs(const Context& c, SheetBlocks& body)
{
    for (const QString& line : c.in.body.trimmed().split(u'\n')) {
        if (line.trimmed().isEmpty()) {
            body.push_back(vspace(6));
            continue;
        }
        // Decided line by line and set explicitly in both cases, unlike valueDirection, so an
        // English line in an Arabic report runs left to right and is aligned left.
        const bool rtl = paragraphDirection(line, Qt::RightToLeft) == Qt::RightToLeft;
        body.push_back(SheetText{.text = line,
                                 .font = c.fonts.regular,
                                 .size = 9.5,
                                 .color = sheet::ink,
                                 .direction = rtl ? Qt::RightToLeft : Qt::LeftToRight,
                                 .align = rtl ? SheetTextAlign::right : SheetTextAlign::left,
                                 .lineSpacing = 3});
    }
}

// Builds one of two footers under a common rule. With a link it is the band that carries the
// verify address, and the function returns there; without one it is a plain column of names,
// clinic lines and brand credit.
SheetBlock footerBlock(const Context& c, const std::optional<QString>& link)
{
    const AppLocalizations& l = *c.l10n;
    SheetColumn foot{.children = {vspace(10), SheetRule{0.7, sheet::rule}, vspace(10)}};
    if (link) {
        foot.children.push_back(sheetFooterBand(
            {.addressLabel = l.sheetAddressLabel(),
             .associationName = l.sheetMedicalAssociation(),
             .bold = c.fonts.bold,
             .brandLogoSvg = c.in.brandLogoSvg,
             .clinicAddress = c.in.identity ? std::optional(c.in.identity->clinicAddress) : std::nullopt,
             .registrationLabel = l.sheetClinicRegistrationLabel(),
             .registrationNumber = c.in.identity ? std::optional(c.in.identity->registrationNumber) : std::nullopt,
             .regular = c.fonts.regular,
             .verifyCaption = l.reportSheetVerifyCaption(),
             .verifyUrl = *link,
             .textDirection = c.direction}));
        return foot;
    }
    SheetColumn plain{.crossAlign = SheetCrossAlign::start};
    const QString doctor = c.in.doctorName.value_or(QString()).trimmed();
    // The doctor's name from the preferences is printed only when there is no identity; a name of
    // nothing but spaces counts as none.
    if (!c.in.identity && !doctor.isEmpty())
        plain.children.push_back(SheetText{.text = doctor,
                                           .font = c.fonts.bold,
                                           .size = 10.5,
                                           .color = sheet::ink});
    plain.children.push_back(vspace(2));
    plain.children.push_back(SheetText{.text = c.in.clinicName,
                                       .font = c.fonts.regular,
                                       .size = 9,
                                       .color = sheet::muted,
                                       .maxLines = 1,
                                       .clip = true});
    plain.children.push_back(vspace(8));
    if (c.in.identity)
        plain.children.push_back(clinicFooterLines(c.fonts.bold, *c.in.identity, l, c.fonts.regular));
    plain.children.push_back(vspace(4));
    plain.children.push_back(sheetBrandCredit(c.fonts.regular, c.in.brandLogoSvg));
    foot.children.push_back(plain);
    return foot;
}

} // namespace

// Writes day, month name and year in the report's language, independent of the system locale. For
// 5 March 2024 the month 3 becomes index 2, giving "5 March 2024" in English.
QString medicalReportDateText(QDate date, ReportLanguage language)
{
    // QDate gives month 0 for an invalid date; the clamp turns that into index 0 instead of
    // reading before the table.
    const int month = qBound(1, date.month(), 12) - 1;
    if (language == ReportLanguage::ar) {
        const QString text = QString::number(date.day()) + u' ' + QString::fromUtf8(kArabicMonths[month]) + u' '
            + QString::number(date.year());
        // Converted once the text is assembled, so that day and year both get their digits
        // changed.
        return arabicizeDigits(text);
    }
    return QString::number(date.day()) + u' ' + QLatin1String(kEnglishMonths[month]) + u' '
        + QString::number(date.year());
}

// Takes the signing time if there is one, otherwise the creation time. The choice is made before
// parsing: a signing time that is present but unreadable gives no date, not the creation time.
std::optional<QDateTime> medicalReportIssuedAt(const MedicalReport& report)
{
    const QString text = report.signedAt.value_or(report.createdAt);
    if (const auto parsed = parseServiceTime(QStringView(text)))
        return parsed->toLocalTime();
    return std::nullopt;
}

Result<SheetModel> medicalReportSheet(const MedicalReportSheetInput& in, const std::function<Result<QFont>()>& emojiFont)
{
    Result<SheetFonts> loaded = loadSheetFonts();
    if (!loaded)
        return fail(loaded.error());
    const bool arabic = in.language == ReportLanguage::ar;
    const Context c{in, *loaded, lookupAppLocalizations(QLocale(arabic ? QLocale::Arabic : QLocale::English)),
                    arabic ? Qt::RightToLeft : Qt::LeftToRight};
    std::optional<QString> link;
    // A link of only spaces counts as none and selects the plain footer; any other is passed on as
    // it came, untrimmed.
    if (in.viewUrl && !in.viewUrl->trimmed().isEmpty())
        link = in.viewUrl;

    SheetSection s;
    s.format = in.format;
    s.margins = PaperSpec::of(in.format, QMarginsF(18, 16, 18, 16)).margins;
    s.direction = c.direction;
    s.fonts = c.fonts;
    s.emojiFont = emojiFont;
    const SheetBlock head = header(c);
    // The callbacks capture finished blocks by value, not the Context, which refers to the
    // caller's input and lives only as long as this call.
    s.header = [head](const SheetPageContext&) { return head; };
    preamble(c, s.body);
    bodyParagraphs(c, s.body);
    const SheetBlock foot = footerBlock(c, link);
    const QFont regular = c.fonts.regular;
    // Unlike the header, the footer also uses the page context: sheetPageFooter combines it with
    // the shared block for each page.
    s.footer = [foot, regular](const SheetPageContext& ctx) { return sheetPageFooter(ctx, foot, regular); };
    return layoutSheet(s);
}

Result<SheetModel> medicalReportSheet(const MedicalReportSheetInput& input)
{
    // Passes the loader itself, not a loaded font, so this overload does not load the emoji font
    // up front and a caller of the other one can supply its own.
    return medicalReportSheet(input, loadSheetEmojiFont);
}

// Lays the sheet out first and writes it only if that worked; a layout or font error is returned
// unchanged in place of the bytes.
Result<QByteArray> buildMedicalReportPdf(const MedicalReportSheetInput& input)
{
    Result<SheetModel> model = medicalReportSheet(input);
    if (!model)
        return fail(model.error());
    return writeSheetPdf(*model, QStringLiteral("medical-report"));
}

} // namespace orv
