#pragma once
#include <QCoroTask>

class QDialog;

namespace orv {

// Opens one of the platform's dialogs (print, open file) modal to its window
// and answers once it is closed: true when accepted. No event loop of its
// own runs meanwhile. The dialog is deleted once answered; one deleted
// unanswered (its window went) answers false. What it edits (the printer)
// lives until the answer.
QCoro::Task<bool> openPlatformDialog(QDialog* dialog);

} // namespace orv
