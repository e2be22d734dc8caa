#pragma once
#include <QCoroTask>

class QDialog;

namespace orv {

// Opens the dialog (window-modal, deleted when closed) and completes with
// true when it was accepted; false when rejected, dismissed or destroyed
// without an answer.
QCoro::Task<bool> openForAnswer(QDialog* dialog);

} // namespace orv
