/*
 * Lays out a prescription as a right-to-left printable sheet and writes it as a PDF.
 * buildPrescriptionPdf asks prescriptionSheet for a model, which loads the fonts first, assembles
 * one section and hands it to layoutSheet. That section has a header and footer produced by
 * callbacks, and a body made of the patient band and one numbered row per drug. The block builders
 * take the input, fonts and texts by const reference and return blocks by value, so they share no
 * mutable state. An error from the fonts or in the model ends the run before the PDF is written.
 */
#include "features/prescribing/presentation/print/prescription_sheet.h"

#include "core/l10n/digit_localization.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/text_direction.h"
#include "core/print/sheet_fonts.h"
#include "core/print/sheet_footer_band.h"
#include "core/print/sheet_kit.h"
#include "core/print/sheet_painter.h"
#include "core/print/sheet_palette.h"
#include "core/print/sheet_spans.h"
#include "core/print/sheet_text.h"
#include "core/print/sheet_age.h"
#include "core/time/clock.h"
#include "features/prescribing/presentation/state/drug_labels.h"

namespace orv {

namespace {

// The sheet's own colours beside the kit's palette.
const QColor kNavy = sheet::titleBar;
const QColor kGreen = sheet::green;

QString pdfFreqLabel(const DrugFrequencyValue& frequency, const AppLocalizations& l)
{
    // Each case returns and there is no default label, so a compiler that checks enum switches can
    // point out a new member that has no case here.
    switch (frequency.member) {
    case DrugFrequency::onceDaily: return l.rxSheetFreqOnceDaily();
    case DrugFrequency::twiceDaily: return l.rxSheetFreqTwiceDaily();
    case DrugFrequency::thriceDaily: return l.rxSheetFreqThriceDaily();
    case DrugFrequency::fourTimesDaily: return l.rxSheetFreqFourTimesDaily();
    case DrugFrequency::every8Hours: return l.rxSheetFreqEvery8Hours();
    case DrugFrequency::every12Hours: return l.rxSheetFreqEvery12Hours();
    case DrugFrequency::afterMeals: return l.rxSheetFreqAfterMeals();
    case DrugFrequency::weekly: return l.rxSheetFreqWeekly();
    case DrugFrequency::asNeeded: return l.rxSheetFreqAsNeeded();
    // Text that matched no known frequency is printed as it was stated. drugRow calls this for an
    // unknown frequency only when that text is not blank, so no bullet is followed by an empty
    // item.
    case DrugFrequency::unknown: return frequency.unknownText;
    }
    return l.rxSheetFreqOnceDaily();
}

// The local calendar day of a time: a prescription signed just after
// midnight in Iraq is still dated that day, not the UTC one before.
QString sheetDate(const QDateTime& time) { return DateTimeLocalization::localDay(time).toString(QStringLiteral("yyyy-MM-dd")); }

// One sheet mixes both languages: headings, patient labels and known frequencies are Arabic, while
// the drug form label is looked up in English. The struct owns both sets, so a reference taken
// from it, such as the one in patientBand, must not outlive it.
struct Texts {
    std::unique_ptr<AppLocalizations> ar = lookupAppLocalizations(QLocale(QLocale::Arabic));
    std::unique_ptr<AppLocalizations> en = lookupAppLocalizations(QLocale(QLocale::English));
};

// Builds the badge, the names and the rule under them. A given identity replaces both the clinic
// and the doctor name; the plain names are used only without one.
SheetBlock header(const PrescriptionSheetInput& in, const SheetFonts& fonts)
{
    const SheetBlock badge = boxed(SheetText{.text = QStringLiteral("Rx"),
                                             .font = fonts.bold,
                                             .size = 13,
                                             .color = sheet::white,
                                             .direction = Qt::LeftToRight,
                                             .align = SheetTextAlign::center},
                                   {.fill = kGreen,
                                    .radius = 7,
                                    .width = 28,
                                    .height = 28,
                                    .childAlign = SheetCrossAlign::center,
                                    .childVerticalAlign = SheetCrossAlign::center});
    // A placeholder: both branches below assign the real block.
    SheetBlock identity = SheetSpacer{};
    if (in.identity) {
        identity = doctorIdentityLines(fonts.bold, *in.identity, fonts.regular);
    } else {
        SheetColumn names{.crossAlign = SheetCrossAlign::end};
        // Names read in their own direction, so a Latin one keeps its
        // punctuation in place on this right-to-left sheet.
        names.children.push_back(SheetText{.text = in.clinicName, .font = fonts.bold, .size = 11, .color = sheet::ink,
                                           .direction = paragraphDirection(in.clinicName, Qt::RightToLeft)});
        // A missing name and one made of blanks both become the empty string here, so neither adds
        // a gap or an empty line under the clinic name.
        const QString doctor = in.doctorName.value_or(QString()).trimmed();
        if (!doctor.isEmpty()) {
            names.children.push_back(vspace(2));
            names.children.push_back(SheetText{.text = doctor, .font = fonts.regular, .size = 9, .color = sheet::muted,
                                               .direction = paragraphDirection(doctor, Qt::RightToLeft)});
        }
        identity = names;
    }
    return SheetColumn{.children = {SheetRow{.children = {badge, hspace(16), identity.flexed()}},
                                    vspace(8),
                                    SheetRule{2, kNavy},
                                    vspace(12)}};
}

// The label box has a fixed width of 60, so the two dates stacked in patientBand reserve the same
// label space however long each label is. The value runs left to right, the reading order of its
// year-month-day form.
SheetBlock bandDate(const QString& label, const QString& value, const SheetFonts& fonts)
{
    return SheetRow{.children = {boxed(SheetText{.text = label,
                                                 .font = fonts.regular,
                                                 .size = 7.5,
                                                 .color = sheet::barLabel,
                                                 .align = SheetTextAlign::right},
                                       {.width = 60}),
                                 hspace(6),
                                 SheetText{.text = value,
                                           .font = fonts.bold,
                                           .size = 9,
                                           .color = sheet::white,
                                           .direction = Qt::LeftToRight}},
                    .crossAlign = SheetCrossAlign::center,
                    .shrink = true};
}

// Puts the patient on one side and the two dates on the other. The given day matters only for a
// prescription without a signing time, which is then dated with it.
SheetBlock patientBand(const PrescriptionSheetInput& in, const SheetFonts& fonts, const Texts& t,
                       const QDateTime& today)
{
    const AppLocalizations& ar = *t.ar;
    // Only a gender the file states: an unknown one is not printed as
    // female, and its label is the plain one.
    const bool female = in.gender == QLatin1String("female");
    QStringList ageAndGender;
    // Age and gender are collected separately because either may be absent. The list keeps only
    // what is known, with the age first.
    if (const std::optional<QString> age = printedAgeText(in.ageValue, in.ageInMonths, ar, ar.rxSheetYearsWord()))
        ageAndGender << *age;
    // The match is exact and case-sensitive: any string other than these two adds no gender to the
    // line.
    if (in.gender == QLatin1String("male"))
        ageAndGender << ar.rxSheetGenderMale();
    else if (female)
        ageAndGender << ar.rxSheetGenderFemale();

    // Label and name are separate texts since they differ in font, size, colour and direction. The
    // gap between them is measured as a space of the label's own font and size, so it looks typed.
    // The name may wrap, but to two lines at most, which bounds the height of the band.
    const SheetRow nameRow{.children = {SheetText{.text = (female ? ar.rxSheetPatientFemale() : ar.rxSheetPatientMale())
                                                      + QStringLiteral(":"),
                                                  .font = fonts.regular,
                                                  .size = 8.5,
                                                  .color = sheet::barLabel},
                                        hspace(sheetSpaceWidth(fonts.regular, 8.5)),
                                        SheetBlock(SheetText{.text = in.patientName,
                                                             .font = fonts.bold,
                                                             .size = 10,
                                                             .color = sheet::white,
                                                             .direction = paragraphDirection(in.patientName, Qt::RightToLeft),
                                                             .align = SheetTextAlign::right,
                                                             .maxLines = 2})
                                            .flexed()},
                           .crossAlign = SheetCrossAlign::center,
                           .direction = Qt::RightToLeft};
    SheetColumn who{.children = {nameRow}, .crossAlign = SheetCrossAlign::start};
    // With neither part known, the line and its gap are left out. The join puts the separator only
    // between two parts, so an age or a gender alone prints without one.
    if (!ageAndGender.isEmpty()) {
        who.children.push_back(vspace(1));
        who.children.push_back(SheetText{.text = ageAndGender.join(numberSeparator(QLocale(QLocale::Arabic))),
                                         .font = fonts.regular,
                                         .size = 8,
                                         .color = sheet::barLabel,
                                         .align = SheetTextAlign::right});
    }
    const QString issued = sheetDate(in.signedAt.value_or(today));
    // A prescription without an expiry keeps its row and shows a dash, so the band always has two
    // dates.
    const QString valid = in.expiresAt ? sheetDate(*in.expiresAt) : QStringLiteral("—");
    const SheetColumn dates{.children = {bandDate(ar.rxSheetIssueDate(), issued, fonts),
                                         vspace(3),
                                         bandDate(ar.rxSheetValidUntil(), valid, fonts)},
                            .crossAlign = SheetCrossAlign::end};
    return boxed(SheetRow{.children = {SheetBlock(who).flexed(), hspace(12), dates}},
                 {.fill = kNavy, .radius = 8, .padding = QMarginsF(10, 5, 10, 5)});
}

SheetBlock drugRow(int number, const PrescriptionSheetDrug& drug, const SheetFonts& fonts, const Texts& t)
{
    // The radius of 6 is half of the 12 by 12 box, which rounds it into a full circle; the header
    // badge, with 7 on 28, stays a square with rounded corners.
    const SheetBlock circle = boxed(SheetText{.text = QString::number(number),
                                              .font = fonts.bold,
                                              .size = 6.5,
                                              .color = sheet::white,
                                              .direction = Qt::LeftToRight,
                                              .align = SheetTextAlign::center},
                                    {.fill = kNavy,
                                     .radius = 6,
                                     .width = 12,
                                     .height = 12,
                                     .childAlign = SheetCrossAlign::center,
                                     .childVerticalAlign = SheetCrossAlign::center});
    // Name and notes in full: the row grows, and a row too tall for what is
    // left of a page moves whole to the next.
    std::vector<SheetSpan> spans{{drug.name + QStringLiteral("  "), fonts.bold, 8.5, sheet::ink}};
    // Notes made only of blanks count as none, so no empty brackets are printed after the name.
    const QString notes = drug.notes.trimmed();
    if (!notes.isEmpty())
        spans.push_back({QStringLiteral("  (") + notes + u')', fonts.regular, 7.5, kGreen});

    SheetRow details{.crossAlign = SheetCrossAlign::center, .direction = Qt::RightToLeft};
    // Puts a bullet between two gaps before every item except the first, so any subset of the
    // details prints without a stray separator. A dose and a duration alone give five children:
    // text, gap, bullet, gap, text. It appends to details by reference, so every call must come
    // before details is copied into the text column below.
    auto item = [&](const QString& text, Qt::LayoutDirection direction) {
        if (!details.children.empty()) {
            details.children.push_back(hspace(7));
            details.children.push_back(SheetText{.text = QStringLiteral("•"), .font = fonts.regular, .size = 7.5,
                                                 .color = sheet::muted});
            details.children.push_back(hspace(7));
        }
        details.children.push_back(
            SheetText{.text = text, .font = fonts.regular, .size = 7.5, .color = sheet::muted, .direction = direction});
    };
    // The order of these four calls is the printed order, starting from the right. The dose is set
    // left to right because in a right-to-left paragraph "500 mg" would show as "mg 500".
    if (const QString dose = drug.dose.trimmed(); !dose.isEmpty())
        item(dose, Qt::LeftToRight);
    // A form or frequency the line does not state is not printed, least of
    // all as a default.
    if (drug.form.isKnown() || !drug.form.unknownText.trimmed().isEmpty())
        item(drugFormLabel(drug.form, *t.en), Qt::LeftToRight);
    // An unknown frequency still counts as stated when it carries text, and pdfFreqLabel then
    // returns that text.
    if (drug.frequency.isKnown() || !drug.frequency.unknownText.trimmed().isEmpty())
        item(pdfFreqLabel(drug.frequency, *t.ar), Qt::RightToLeft);
    if (const QString duration = drug.duration.trimmed(); !duration.isEmpty())
        item(duration, Qt::LeftToRight);

    const SheetColumn text{.children = {sheetSpans(std::move(spans), Qt::RightToLeft), details},
                           .crossAlign = SheetCrossAlign::start};
    return SheetRow{.children = {circle, hspace(7), SheetBlock(text).flexed()}, .direction = Qt::RightToLeft};
}

} // namespace

// Builds the whole sheet model. The emoji font comes as a function that is stored in the section
// and not called here, so the caller chooses the loader.
Result<SheetModel> prescriptionSheet(const PrescriptionSheetInput& in, const Clock& clock,
                                     const std::function<Result<QFont>()>& emojiFont)
{
    // Fonts come first because every block below is built with them; a failure returns before
    // anything is laid out.
    Result<SheetFonts> loaded = loadSheetFonts();
    if (!loaded)
        return fail(loaded.error());
    const SheetFonts fonts = *loaded;
    const Texts t;

    SheetSection s;
    s.format = in.format;
    // The left, top, right and bottom margins 14, 16, 14 and 16 go through PaperSpec together with
    // the format, and the margins it answers with are the ones used.
    s.margins = PaperSpec::of(in.format, QMarginsF(14, 16, 14, 16)).margins;
    s.direction = Qt::RightToLeft;
    s.fonts = fonts;
    s.emojiFont = emojiFont;

    const SheetBlock head = header(in, fonts);
    // The block is built once and captured by value, so the callback does not depend on this
    // function's locals and gives the same header whatever page it is asked for.
    s.header = [head](const SheetPageContext&) { return head; };

    s.body.push_back(patientBand(in, fonts, t, clock.now()));
    s.body.push_back(vspace(12));
    s.body.push_back(SheetText{.text = t.ar->rxSheetMedicationsTitle(), .font = fonts.bold, .size = 10, .color = kGreen});
    s.body.push_back(vspace(6));
    s.body.push_back(SheetRule{1, sheet::rule});
    s.body.push_back(vspace(4));
    // Gaps and rules go before each drug but the first, so three drugs get two rules and none
    // trails the last. Each row is a body block of its own, which lets a page break fall between
    // drugs. Numbers start at 1, and an empty list leaves just the title and its rule.
    for (qsizetype i = 0; i < in.drugs.size(); ++i) {
        if (i > 0) {
            s.body.push_back(vspace(5));
            s.body.push_back(SheetRule{0.7, sheet::rule});
            s.body.push_back(vspace(5));
        }
        s.body.push_back(drugRow(int(i) + 1, in.drugs[i], fonts, t));
    }

    // Address and registration number exist only within an identity; without one they are passed
    // as absent, which the band can tell from an empty string.
    const SheetBlock band = sheetFooterBand({.addressLabel = t.ar->sheetAddressLabel(),
                                             .associationName = t.ar->sheetMedicalAssociation(),
                                             .bold = fonts.bold,
                                             .brandLogoSvg = in.logo,
                                             .clinicAddress = in.identity ? std::optional(in.identity->clinicAddress)
                                                                          : std::nullopt,
                                             .registrationLabel = t.ar->sheetClinicRegistrationLabel(),
                                             .registrationNumber = in.identity
                                                                       ? std::optional(in.identity->registrationNumber)
                                                                       : std::nullopt,
                                             .regular = fonts.regular,
                                             .verifyCaption = t.ar->rxSheetVerifyCaption(),
                                             .verifyUrl = in.publicLink});
    const SheetBlock footerBlock =
        SheetColumn{.children = {vspace(3), SheetRule{0.7, sheet::rule}, vspace(7), band}};
    const QFont regular = fonts.regular;
    // Unlike the header, the footer is composed per call, because sheetPageFooter needs the page
    // context. The band and font are captured by value, since the locals they come from end with
    // this function.
    s.footer = [footerBlock, regular](const SheetPageContext& ctx) {
        return sheetPageFooter(ctx, footerBlock, regular);
    };
    return layoutSheet(s);
}

// The same sheet with the kit's own emoji font loader, for callers that have none to supply.
Result<SheetModel> prescriptionSheet(const PrescriptionSheetInput& input, const Clock& clock)
{
    return prescriptionSheet(input, clock, loadSheetEmojiFont);
}

// The model must be checked before it is dereferenced for writing; its error is passed on
// unchanged.
Result<QByteArray> buildPrescriptionPdf(const PrescriptionSheetInput& input, const Clock& clock)
{
    Result<SheetModel> model = prescriptionSheet(input, clock);
    if (!model)
        return fail(model.error());
    return writeSheetPdf(*model, QStringLiteral("prescription"));
}

} // namespace orv
