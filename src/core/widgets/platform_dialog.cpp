#include "core/widgets/platform_dialog.h"

#include <QCoroFuture>
#include <QDialog>
#include <QFuture>
#include <QPointer>
#include <QPromise>

#include <memory>

namespace orv {

QCoro::Task<bool> openPlatformDialog(QDialog* dialog)
{
    if (!dialog)
        co_return false;
    auto answer = std::make_shared<QPromise<bool>>();
    answer->start();
    const auto settle = [answer](bool accepted) {
        if (answer->future().isFinished())
            return;
        answer->addResult(accepted);
        answer->finish();
    };
    // No context object: the answer is handed over even if the dialog is
    // deleted as it closes.
    QObject::connect(dialog, &QDialog::finished, [settle](int result) { settle(result == QDialog::Accepted); });
    QObject::connect(dialog, &QObject::destroyed, [settle] { settle(false); });
    QFuture<bool> future = answer->future();
    QPointer<QDialog> open(dialog);
    dialog->open();
    const bool accepted = co_await future;
    // Resumed from the event loop, not from inside the dialog's close.
    delete open.data();
    co_return accepted;
}

} // namespace orv
