#pragma once
#include "core/print/paper_size.h"
#include "core/print/sheet_block.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace orv {

class AppLocalizations;
class ClinicPreferencesService;

// The signed-in doctor as a sheet prints them. Names and degrees are
// trimmed, address and registration number kept as stored; a missing text
// is empty.
struct SheetIdentity {
    QString nameAr;
    QString nameEn;
    QString degreeAr;
    QString degreeEn;
    QString clinicAddress;
    QString registrationNumber;

    bool hasDegree() const;

    friend bool operator==(const SheetIdentity&, const SheetIdentity&) = default;
};

// The identity of the stored doctor id's first entry in the clinic's doctor
// list; none without an id, an entry, or both full names.
std::optional<SheetIdentity> currentPrintedIdentity(const ClinicPreferencesService& preferences);

// An Arabic and an English text side by side, always right to left and
// top-aligned: the Arabic at the right in at most 0.55 of the width, 16 pt,
// the English filling the left; two lines at most each.
// Without a width to go by the Arabic text is not narrowed.
SheetBlock pairedRow(const QString& arabic, const QString& english, const QFont& arabicFont, const QFont& englishFont,
                     const QColor& color, double size);

// The name block of a sheet header: the names in ink 11 (Arabic regular,
// English bold), then the degrees in muted 9.5 when there are any.
SheetBlock doctorIdentityLines(const QFont& bold, const SheetIdentity& identity, const QFont& regular);

// The height a printed identity adds to a sheet, estimated from text
// lengths without laying anything out (rows are planned with it).
double identityChromeExtra(const SheetIdentity& identity, const PaperSpec& spec);

// The clinic lines of a plain sheet foot: the address, then the
// registration row, each only when it is there. Texts come from the sheet's
// own catalogue.
SheetBlock clinicFooterLines(const QFont& bold, const SheetIdentity& identity, const AppLocalizations& l10n,
                             const QFont& regular);

} // namespace orv
