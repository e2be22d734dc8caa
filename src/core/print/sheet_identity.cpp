/*
 * Picks the doctor's identity out of the clinic's preferences and builds the blocks that print it:
 * paired Arabic and English lines for the header, address and registration for the foot. It also
 * estimates the height these add, so rows can be planned before a layout exists. The estimate
 * repeats font sizes and line limits of the block builders, so a change on one side needs the
 * other looked at.
 */
#include "core/print/sheet_identity.h"

#include "core/l10n/app_localizations.h"
#include "core/print/sheet_layout.h"
#include "core/services/clinic_preferences_service.h"

#include <algorithm>
#include <cmath>

namespace orv {

namespace {

QString trimmedOrEmpty(const std::optional<QString>& text) { return text ? text->trimmed() : QString(); }

// Lines a text is expected to take, from its length and half a font size per
// character: one for an empty text, two at most.
int wrappedLines(const QString& text, double width, double size)
{
    // A character is taken as half the font size wide: 220 points at size 11 give 40 characters,
    // so 40 fit on one line and 41 count as two.
    const double perLine = width / (size * 0.5);
    const double length = double(text.trimmed().size());
    // A width too small for one character puts a text on as many lines as
    // it may have.
    const double lines = perLine > 0 ? std::ceil(length / perLine) : (length > 0 ? 2 : 0);
    return int(std::clamp(lines, 1.0, 2.0));
}

} // namespace

bool SheetIdentity::hasDegree() const { return !degreeAr.trimmed().isEmpty() || !degreeEn.trimmed().isEmpty(); }

std::optional<SheetIdentity> currentPrintedIdentity(const ClinicPreferencesService& preferences)
{
    const std::optional<qint64> doctorId = preferences.getDoctorId();
    if (!doctorId)
        return std::nullopt;
    // Held in a local because entry points into it.
    const QList<ClinicDoctor> doctors = preferences.getClinicDoctors();
    const auto entry = std::find_if(doctors.cbegin(), doctors.cend(),
                                    [&](const ClinicDoctor& d) { return d.id == *doctorId; });
    if (entry == doctors.cend())
        return std::nullopt;
    SheetIdentity identity;
    identity.nameAr = trimmedOrEmpty(entry->fullNameAr);
    identity.nameEn = trimmedOrEmpty(entry->fullNameEn);
    // Tested after trimming, so a name of spaces alone counts as missing. Degrees may be absent,
    // names may not.
    if (identity.nameAr.isEmpty() || identity.nameEn.isEmpty())
        return std::nullopt;
    identity.degreeAr = trimmedOrEmpty(entry->degreeAr);
    identity.degreeEn = trimmedOrEmpty(entry->degreeEn);
    identity.clinicAddress = preferences.getClinicAddress().value_or(QString());
    identity.registrationNumber = preferences.getClinicRegistrationNumber().value_or(QString());
    return identity;
}

SheetBlock pairedRow(const QString& arabic, const QString& english, const QFont& arabicFont, const QFont& englishFont,
                     const QColor& color, double size)
{
    // A builder, because the Arabic side's limit depends on a width known only during layout.
    // Everything is captured by value, as the call comes after this function has returned. With
    // 400 points the Arabic text may take 220; if it needs only 100, the English side gets 400 -
    // 100 - 16 = 284.
    return SheetBuilder{[=](double width) -> SheetBlock {
        SheetBox arabicSide = boxed(SheetText{.text = arabic,
                                              .font = arabicFont,
                                              .size = size,
                                              .color = color,
                                              .direction = Qt::RightToLeft,
                                              .align = SheetTextAlign::right,
                                              .maxLines = 2});
        // No width to take a share of: narrowing the Arabic side to nothing
        // would drop the name.
        if (width > 0)
            arabicSide.maxWidth = width * 0.55;
        const SheetText englishSide{.text = english,
                                    .font = englishFont,
                                    .size = size,
                                    .color = color,
                                    .direction = Qt::LeftToRight,
                                    .align = SheetTextAlign::left,
                                    .maxLines = 2};
        return SheetRow{.children = {arabicSide, hspace(16), SheetBlock(englishSide).flexed()},
                        .crossAlign = SheetCrossAlign::start,
                        .direction = Qt::RightToLeft};
    }};
}

SheetBlock doctorIdentityLines(const QFont& bold, const SheetIdentity& identity, const QFont& regular)
{
    SheetColumn column{.crossAlign = SheetCrossAlign::end};
    column.children.push_back(pairedRow(identity.nameAr, identity.nameEn, regular, bold, sheet::ink, 11));
    // Without this test a pair of empty texts would still be added as a row.
    if (identity.hasDegree())
        column.children.push_back(pairedRow(identity.degreeAr, identity.degreeEn, regular, regular, sheet::muted, 9.5));
    return column;
}

double identityChromeExtra(const SheetIdentity& identity, const PaperSpec& spec)
{
    const double content = spec.contentWidth();
    const double half = (content - 110) / 2;
    // The longer language decides the height of a pair, as the two stand side by side. With a
    // content width of 510 each half is 200, about 36 characters at size 11, so a 40-character
    // name makes two lines and 30 points.
    double extra = std::max(wrappedLines(identity.nameAr, half, 11), wrappedLines(identity.nameEn, half, 11)) * 15.0;
    if (identity.hasDegree())
        extra += std::max(wrappedLines(identity.degreeAr, half, 9.5), wrappedLines(identity.degreeEn, half, 9.5)) * 13.0;
    // The empty case is handled apart, since wrappedLines never returns less than one.
    const int addressLines =
        identity.clinicAddress.trimmed().isEmpty() ? 0 : wrappedLines(identity.clinicAddress, content - 60, 8);
    const int footLines = addressLines + (identity.registrationNumber.trimmed().isEmpty() ? 0 : 1);
    // One foot line adds nothing, each further one 11: a one-line name and degree with a one-line
    // address and a number give 28 - 27 + 11 = 12. The result can be negative: a one-line name
    // alone gives 15 - 27 = -12.
    return footLines > 0 ? extra - 27 + (footLines - 1) * 11.0 : extra - 27;
}

SheetBlock clinicFooterLines(const QFont& bold, const SheetIdentity& identity, const AppLocalizations& l10n,
                             const QFont& regular)
{
    SheetColumn column{.crossAlign = SheetCrossAlign::start};
    const QString address = identity.clinicAddress.trimmed();
    if (!address.isEmpty())
        column.children.push_back(SheetText{.text = address,
                                            .font = regular,
                                            .size = 8,
                                            .color = sheet::muted,
                                            .direction = Qt::RightToLeft,
                                            .maxLines = 2});
    const QString number = identity.registrationNumber.trimmed();
    if (!number.isEmpty()) {
        // As wide as a typed space at size 8, which the layout would trim off the end of a text.
        const double space = sheetSpaceWidth(regular, 8);
        // The row stands right to left; an English label still reads left
        // to right inside itself, or its colon and full stop swap places.
        const Qt::LayoutDirection words = l10n.localeName() == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
        column.children.push_back(vspace(2));
        column.children.push_back(SheetRow{
            .children = {SheetText{.text = l10n.sheetClinicRegistrationLabel() + QStringLiteral(":"),
                                   .font = regular, .size = 8, .color = sheet::muted, .direction = words},
                         hspace(space),
                         SheetText{.text = number, .font = bold, .size = 8, .color = sheet::ink,
                                   .direction = Qt::LeftToRight},
                         hspace(space),
                         SheetText{.text = QStringLiteral("— ") + l10n.sheetMedicalAssociation(),
                                   .font = regular, .size = 8, .color = sheet::muted, .direction = words}},
            .crossAlign = SheetCrossAlign::center,
            .direction = Qt::RightToLeft,
            .shrink = true});
    }
    return column;
}

} // namespace orv
