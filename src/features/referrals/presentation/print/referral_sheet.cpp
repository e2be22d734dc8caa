/*
 * Lays out the printed referral letter and writes it as PDF bytes. buildReferralPdf asks
 * referralSheet for the laid-out model; that loads the sheet fonts first, then fills one section
 * with the blocks the helpers return: header, destination bar, patient and date cards, letter and
 * footer. The helpers take the input and the fonts as arguments and hand back blocks by value, and
 * what they share is the Arabic text table, created on first use. A font or layout failure travels
 * up as the error of the Result, so a caller gets either a whole sheet or the reason there is
 * none.
 */
#include "features/referrals/presentation/print/referral_sheet.h"

#include "core/l10n/digit_localization.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/text_direction.h"
#include "core/print/sheet_age.h"
#include "core/print/sheet_fonts.h"
#include "core/print/sheet_footer_band.h"
#include "core/print/sheet_kit.h"
#include "core/print/sheet_painter.h"
#include "core/print/sheet_palette.h"
#include "core/print/sheet_text.h"


namespace orv {

namespace {

// The send mark of the header: an arrowhead pointing right with a notched
// back, its tip at the middle of the right edge, in paper white.
QByteArray referralSendMark()
{
    // The tip is at (17, 8.5) and the notch at (4.5, 8.5). The view box equals the 17 by 17 size
    // that header() asks for, so the path is drawn unscaled. QColor::name() gives "#rrggbb", plain
    // ASCII, so toLatin1() loses nothing.
    return QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 17 17\" width=\"17\" height=\"17\">"
                             "<path d=\"M1 1.5 L17 8.5 L1 15.5 L4.5 8.5 Z\" fill=\"")
        + sheet::white.name().toLatin1() + QByteArrayLiteral("\"/></svg>");
}

// The texts are looked up on the first call and held until the program ends, so callers may keep
// the reference. They do not depend on the language the app is set to, which is what keeps the
// sheet Arabic.
const AppLocalizations& arabic()
{
    static const std::unique_ptr<AppLocalizations> ar = lookupAppLocalizations(QLocale(QLocale::Arabic));
    return *ar;
}

// The word on the urgency pill. Unknown gives an empty string, which referredToBar relies on not
// having to print; normal leaves the switch and takes the return below it.
QString urgencyLabel(ReferralUrgency urgency, const AppLocalizations& l)
{
    switch (urgency) {
    case ReferralUrgency::urgent: return l.referralSheetUrgencyUrgent();
    case ReferralUrgency::low: return l.referralSheetUrgencyLow();
    case ReferralUrgency::unknown: return QString();
    case ReferralUrgency::normal: break;
    }
    return l.referralSheetUrgencyNormal();
}

// The top of the sheet: the send mark, the names beside it, and a rule under both. referralSheet
// builds it once and repeats it on the pages.
SheetBlock header(const ReferralSheetInput& in, const SheetFonts& fonts)
{
    // A 17 pt mark centred in a 28 pt tile leaves 5.5 pt of green on each side.
    const SheetBlock mark = boxed(SheetSvg{referralSendMark(), 17, 17}, {.fill = sheet::green,
                                                               .radius = 7,
                                                               .width = 28,
                                                               .height = 28,
                                                               .childAlign = SheetCrossAlign::center,
                                                               .childVerticalAlign = SheetCrossAlign::center});
    SheetBlock names = SheetSpacer{};
    // An identity replaces both fallback fields: with one set, clinicName and doctorName are not
    // read at all. Without it the two plain names are stacked here.
    if (in.identity) {
        names = doctorIdentityLines(fonts.bold, *in.identity, fonts.regular);
    } else {
        SheetColumn lines{.crossAlign = SheetCrossAlign::end};
        lines.children.push_back(SheetText{.text = in.clinicName,
                                           .font = fonts.bold,
                                           .size = 11,
                                           .color = sheet::ink,
                                           .align = SheetTextAlign::right});
        // A missing name, an empty one and one of spaces alone all end as an empty string, and
        // then neither the line nor its 2 pt gap is added.
        const QString doctor = in.doctorName.value_or(QString()).trimmed();
        if (!doctor.isEmpty()) {
            lines.children.push_back(vspace(2));
            lines.children.push_back(
                SheetText{.text = doctor, .font = fonts.regular, .size = 9, .color = sheet::muted});
        }
        names = lines;
    }
    // The tile and the 16 pt gap keep their size and the names take the width that is left. The
    // spacing and the rule belong to this block, so the body starts clear of them on each page
    // that shows the header.
    return SheetColumn{.children = {SheetRow{.children = {mark, hspace(16), names.flexed()}},
                                    vspace(8),
                                    SheetRule{2, sheet::titleBar},
                                    vspace(12)}};
}

// The dark bar naming who the patient is sent to, with the urgency pill at its end. The colours
// come from referralUrgencyColors and the word from urgencyLabel, so a new urgency has to be added
// to both.
SheetBlock referredToBar(const ReferralSheetInput& in, const SheetFonts& fonts)
{
    const AppLocalizations& ar = arabic();
    const ReferralUrgencyColors colors = referralUrgencyColors(in.urgency);
    // Built for any urgency, but added to the row further down only when the urgency is known; for
    // an unknown one the block with its empty text is dropped.
    const SheetBlock pill = boxed(SheetText{.text = urgencyLabel(in.urgency, ar),
                                            .font = fonts.bold,
                                            .size = 8.5,
                                            .color = colors.text},
                                  {.fill = colors.background, .radius = 8, .padding = QMarginsF(9, 4, 9, 4)});
    // The name is the one flexible child: it gets what the label, the gaps and the pill leave
    // over, and is held to one clipped line. A long name therefore loses its end instead of making
    // the bar taller.
    SheetRow row{.children = {SheetText{.text = ar.referralSheetReferredTo(),
                                              .font = fonts.regular,
                                              .size = 9,
                                              .color = sheet::barLabel},
                                    hspace(8),
                                    SheetBlock(SheetText{.text = in.referredTo,
                                                         .font = fonts.bold,
                                                         .size = 12,
                                                         .color = sheet::white,
                                                         .maxLines = 1,
                                                         .clip = true})
                                        .flexed()},
                       .crossAlign = SheetCrossAlign::center};
    // An urgency the letter does not know is not printed as any of the three.
    if (in.urgency != ReferralUrgency::unknown) {
        row.children.push_back(hspace(8));
        row.children.push_back(pill);
    }
    return boxed(row, {.fill = sheet::titleBar, .radius = 10, .padding = QMarginsF(12, 10, 12, 10)});
}

// The frame shared by the patient and date cards. Its fixed height of 72 pt keeps the two level
// when they stand side by side, whatever they hold; the content is centred vertically in the 64 pt
// left inside the 4 pt paddings. Text added to a card has to fit that height.
SheetBox card(SheetBlock content, double horizontal, SheetCrossAlign childAlign)
{
    return boxed(std::move(content), {.fill = sheet::white,
                                      .border = sheet::cardBorder,
                                      .borderWidth = 1,
                                      .radius = 10,
                                      .padding = QMarginsF(horizontal, 4, horizontal, 4),
                                      .height = 72,
                                      .childAlign = childAlign,
                                      .childVerticalAlign = SheetCrossAlign::center});
}

// Caption, name and, when known, the age and gender line, all centred. The name may take two
// lines, which together with the meta line is the fullest this card gets.
SheetBlock patientCard(const ReferralSheetInput& in, const SheetFonts& fonts)
{
    const AppLocalizations& ar = arabic();
    SheetColumn column{.crossAlign = SheetCrossAlign::center};
    column.children.push_back(SheetText{.text = ar.referralSheetPatient(),
                                        .font = fonts.regular,
                                        .size = 8,
                                        .color = sheet::muted,
                                        .align = SheetTextAlign::center});
    column.children.push_back(vspace(3));
    column.children.push_back(SheetText{.text = in.patientName,
                                        .font = fonts.bold,
                                        .size = 11,
                                        .color = sheet::ink,
                                        .align = SheetTextAlign::center,
                                        .maxLines = 2});
    // The gap is added together with the line, so a patient without age and gender leaves no empty
    // space under the name.
    if (const auto meta = referralPatientMetaLine(in.patientAge, in.patientAgeInMonths, in.patientGender)) {
        column.children.push_back(vspace(2));
        column.children.push_back(SheetText{.text = *meta,
                                            .font = fonts.regular,
                                            .size = 8,
                                            .color = sheet::muted,
                                            .align = SheetTextAlign::center});
    }
    return card(column, 9, SheetCrossAlign::stretch);
}

// One label and date pushed to opposite ends of the card. The value is set left to right because
// the page runs right to left, and the parts of a hyphenated date must keep the order year, month,
// day.
SheetBlock dateRow(const QString& label, const QString& value, const SheetFonts& fonts)
{
    return SheetRow{.children = {SheetText{.text = label, .font = fonts.regular, .size = 8, .color = sheet::muted},
                                 SheetText{.text = value,
                                           .font = fonts.bold,
                                           .size = 10,
                                           .color = sheet::ink,
                                           .direction = Qt::LeftToRight}},
                    .spacing = 6,
                    .mainAlign = SheetMainAlign::spaceBetween,
                    .crossAlign = SheetCrossAlign::center};
}

// The issue date over the last valid day, with a thin rule between them. The column is stretched
// so that dateRow has the full card width to spread its two texts over.
SheetBlock datesCard(const ReferralSheetInput& in, const SheetFonts& fonts)
{
    const AppLocalizations& ar = arabic();
    // A referral without an expiry keeps its row and shows a dash, so the card has the same two
    // rows either way.
    const QString expiry = in.expiresAt ? referralSheetDate(*in.expiresAt) : QStringLiteral("—");
    const SheetColumn column{.children = {dateRow(ar.referralSheetIssueDate(), referralSheetDate(in.createdAt), fonts),
                                          vspace(5),
                                          SheetRule{0.6, sheet::rule},
                                          vspace(5),
                                          dateRow(ar.referralSheetValidUntil(), expiry, fonts)}};
    return card(column, 10, SheetCrossAlign::stretch);
}

// The letter as paragraphs: one alignment for the whole letter, each line in
// its own direction, blank lines as 5 pt of space.
void letterFlow(const ReferralSheetInput& in, const SheetFonts& fonts, SheetBlocks& body)
{
    // Trimming makes a missing letter, an empty one and one of blank lines the same case, answered
    // by the muted "no letter" text. It also drops blank lines at both ends, which would otherwise
    // become empty space.
    const QString letter = in.letter.value_or(QString()).trimmed();
    if (letter.isEmpty()) {
        body.push_back(SheetText{.text = arabic().referralSheetNoLetter(),
                                 .font = fonts.regular,
                                 .size = 9.5,
                                 .color = sheet::muted,
                                 .align = SheetTextAlign::right,
                                 .lineSpacing = 2.5});
        return;
    }
    // Decided once from the whole text. In an Arabic letter with one English line, that line reads
    // left to right but still sits at the right edge with the others.
    const SheetTextAlign align = paragraphDirection(letter, Qt::RightToLeft) == Qt::RightToLeft ? SheetTextAlign::right : SheetTextAlign::left;
    // The split keeps empty parts, which is how blank lines survive: "A", an empty line and "B"
    // become a text, 5 pt of space and a text.
    for (const QString& line : letter.split(u'\n')) {
        // Trimmed only for this test; a line with text is printed with its own leading spaces.
        if (line.trimmed().isEmpty()) {
            body.push_back(vspace(5));
            continue;
        }
        body.push_back(SheetText{.text = line,
                                 .font = fonts.regular,
                                 .size = 9.5,
                                 .color = sheet::ink,
                                 .direction = paragraphDirection(line, Qt::RightToLeft),
                                 .align = align,
                                 .lineSpacing = 2.5});
    }
}

} // namespace

// Fill and text colour of the urgency pill. Normal and unknown share grey; the sheet itself leaves
// the pill out for unknown, so that grey matters to other callers.
ReferralUrgencyColors referralUrgencyColors(ReferralUrgency urgency)
{
    switch (urgency) {
    case ReferralUrgency::urgent: return {sheet::redPill, sheet::redPillInk};
    case ReferralUrgency::low: return {sheet::greenPill, sheet::greenPillInk};
    case ReferralUrgency::normal:
    case ReferralUrgency::unknown: break;
    }
    return {sheet::greyPill, sheet::greyPillInk};
}

QString referralSheetDate(const QDateTime& time)
{
    // The pattern pads to two digits, so the fifth of March ends in 03-05, and it does not follow
    // the system's date format.
    return DateTimeLocalization::localDay(time).toString(QStringLiteral("yyyy-MM-dd"));
}

// Gathers the known parts in a list and joins them, so a single part comes out without a
// separator. Gender is matched exactly against lower-case "male" and "female"; an empty optional
// equals neither, so it needs no check of its own, and any other word is left out.
std::optional<QString> referralPatientMetaLine(std::optional<int> age, bool inMonths,
                                               const std::optional<QString>& gender)
{
    const AppLocalizations& ar = arabic();
    QStringList parts;
    if (const auto ageText = printedAgeText(age, inMonths, ar, ar.referralSheetYearsWord()))
        parts << *ageText;
    // Only a gender the file states: an unknown one is not printed as female.
    if (gender == QLatin1String("male"))
        parts << ar.referralSheetGenderMale();
    else if (gender == QLatin1String("female"))
        parts << ar.referralSheetGenderFemale();
    // No value rather than an empty string: patientCard decides by it whether to add the line and
    // its gap.
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(numberSeparator(QLocale(QLocale::Arabic)));
}

// Builds the whole sheet. The emoji font comes in as a function, stored in the section without
// being called here, so the layout can ask for it when needed.
Result<SheetModel> referralSheet(const ReferralSheetInput& in, const std::function<Result<QFont>()>& emojiFont)
{
    // First, because each block below carries its font with it; a failure returns before anything
    // is built.
    Result<SheetFonts> loaded = loadSheetFonts();
    if (!loaded)
        return fail(loaded.error());
    const SheetFonts fonts = *loaded;
    const AppLocalizations& ar = arabic();

    SheetSection s;
    s.format = in.format;
    // The margins are the ones PaperSpec returns for the format, with 18 and 16 as what it is
    // given.
    s.margins = PaperSpec::of(in.format, QMarginsF(18, 16, 18, 16)).margins;
    s.direction = Qt::RightToLeft;
    s.fonts = fonts;
    s.emojiFont = emojiFont;

    // Built once and captured by value, so the function stored in the section does not refer to
    // the input or to locals of this call.
    const SheetBlock head = header(in, fonts);
    s.header = [head](const SheetPageContext&) { return head; };

    s.body.push_back(referredToBar(in, fonts));
    s.body.push_back(vspace(10));
    // After the 8 pt gap the width is shared 3 to 2: of 400 pt, 392 remain, about 235 for the
    // patient and 157 for the dates.
    s.body.push_back(SheetRow{.children = {patientCard(in, fonts).flexed(3), hspace(8),
                                           datesCard(in, fonts).flexed(2)}});
    s.body.push_back(vspace(10));
    s.body.push_back(
        SheetText{.text = ar.referralSheetLetterTitle(), .font = fonts.bold, .size = 10, .color = sheet::green});
    s.body.push_back(vspace(6));
    s.body.push_back(SheetRule{1, sheet::rule});
    s.body.push_back(vspace(8));
    // Last in the body, since the letter has no limit on its length while the blocks above it are
    // bounded.
    letterFlow(in, fonts, s.body);

    // Address and registration number exist only in the identity; without one they are passed as
    // absent, not as empty text. The view link goes to the band together with the caption that
    // explains it.
    const SheetBlock band = sheetFooterBand({.addressLabel = ar.sheetAddressLabel(),
                                             .associationName = ar.sheetMedicalAssociation(),
                                             .bold = fonts.bold,
                                             .brandLogoSvg = in.brandLogoSvg,
                                             .clinicAddress = in.identity ? std::optional(in.identity->clinicAddress)
                                                                          : std::nullopt,
                                             .registrationLabel = ar.sheetClinicRegistrationLabel(),
                                             .registrationNumber = in.identity
                                                                       ? std::optional(in.identity->registrationNumber)
                                                                       : std::nullopt,
                                             .regular = fonts.regular,
                                             .verifyCaption = ar.referralSheetVerifyCaption(),
                                             .verifyUrl = in.viewUrl});
    const SheetBlock footerBlock = SheetColumn{.children = {vspace(10), SheetRule{0.7, sheet::rule}, vspace(10), band}};
    const QFont regular = fonts.regular;
    // Unlike the header, the footer uses the page context, so it is composed for each page around
    // the same block. Both captures are copies, for the same reason as in the header.
    s.footer = [footerBlock, regular](const SheetPageContext& ctx) {
        return sheetPageFooter(ctx, footerBlock, regular);
    };
    return layoutSheet(s);
}

// Supplies the app's own emoji font loader. It is passed as a function, so calling this overload
// does not load the font by itself.
Result<SheetModel> referralSheet(const ReferralSheetInput& input) { return referralSheet(input, loadSheetEmojiFont); }

Result<QByteArray> buildReferralPdf(const ReferralSheetInput& input)
{
    // The error has to be wrapped again because the two Results hold different value types; its
    // content is passed on unchanged.
    Result<SheetModel> model = referralSheet(input);
    if (!model)
        return fail(model.error());
    return writeSheetPdf(*model, QStringLiteral("referral"));
}

} // namespace orv
