#pragma once
#include "core/booking/queue_entry.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace orv {

class ModalActions;
class ModalInlineError;
class QueueV2Bloc;

// "Something went wrong" after a walk-in's check-in failed: retry with the
// same patient, or later. It resolves once: the entry gone, the entry past
// pending (arrived), or Later; the barrier does not close it.
class ArriveRetryDialog : public QWidget {
    Q_OBJECT
public:
    ArriveRetryDialog(QueueV2Bloc* bloc, qint64 entryId, qint64 patientId, bool dark,
                      std::function<void(const QueueEntry&)> onArrived, std::function<void()> onLater,
                      std::function<void()> onGone, QWidget* parent = nullptr);

    QWidget* card() const { return card_; }
    ModalActions* actions() const { return actions_; }
    ModalInlineError* inlineError() const { return inlineError_; }
    bool resolved() const { return resolved_; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent* e) override;

private:
    void maybeResolve();
    void follow();
    void resolve(const std::function<void()>& action);

    QPointer<QueueV2Bloc> bloc_;
    qint64 entryId_;
    qint64 patientId_;
    bool dark_;
    std::function<void(const QueueEntry&)> onArrived_;
    std::function<void()> onLater_;
    std::function<void()> onGone_;
    QWidget* card_;
    QWidget* errorSlot_;
    ModalInlineError* inlineError_ = nullptr;
    ModalActions* actions_;
    bool resolved_ = false;
};

} // namespace orv
