/*
 * Turns the closing of a dialog into an awaitable bool, carried by a shared promise that the first
 * of two signals settles.
 */
#include "core/widgets/dialog_answer.h"

#include <QCoroFuture>
#include <QDialog>
#include <QFuture>
#include <QPromise>

#include <memory>

namespace orv {

QCoro::Task<bool> openForAnswer(QDialog* dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    // A closed dialog is deleted afterwards, so both signals can arrive; only the first value
    // counts.
    auto settle = [promise](bool value) {
        if (promise->future().isFinished())
            return;
        promise->addResult(value);
        promise->finish();
    };
    QObject::connect(dialog, &QDialog::finished, dialog, [settle](int r) { settle(r == QDialog::Accepted); });
    QObject::connect(dialog, &QObject::destroyed, [settle] { settle(false); });
    dialog->open();
    const bool accepted = co_await future;
    co_return accepted;
}

} // namespace orv
