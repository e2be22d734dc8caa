#pragma once
#include "features/medical_reports/domain/entities/medical_report.h"

#include "core/print/sheet_printing.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace orv {

// Prints the report from view: the paper size (none, or the view gone: a
// silent stop), then the print dialog under the job "medical-report-" + id
// with the sheet in the report's language. A failure is told in a snackbar
// in the UI's language; a cancelled dialog is no failure. viewUrl is the
// public link of a signed report.
QCoro::Task<> printMedicalReport(QWidget* view, std::optional<int> patientAge, std::optional<QString> patientGender,
                                 QString patientName, MedicalReport report, std::optional<QString> viewUrl,
                                 SheetPrinting printing);

} // namespace orv
