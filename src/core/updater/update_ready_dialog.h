#pragma once
#include "core/updater/windows_update_controller.h"

#include <QDialog>

#include <optional>

class QLabel;
class QGraphicsOpacityEffect;

namespace orv {

class AnimatedValue;
class Qv2RowButton;
class Qv2Spinner;

// The offer of a found update over the whole window: prompt, then
// installing (not dismissible), or the error with a retry. A click on the
// dimmed area does not close it.
class UpdateReadyDialog : public QDialog {
    Q_OBJECT
public:
    enum class Phase { prompt, installing, error };

    UpdateReadyDialog(QWidget* window, bool dark, UpdateInstallAction install);

    Phase phase() const { return phase_; }
    // The answer: true for Later or a finished install, nothing while open
    // or when dismissed without an answer.
    std::optional<bool> answer() const { return answer_; }

    Qv2RowButton* laterButton() const { return later_; }
    Qv2RowButton* primaryButton() const { return primary_; }
    QString title() const;
    QString text() const;

    void reject() override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* e) override;

private:
    void setPhase(Phase phase);
    void refresh();
    void place();
    QCoro::Task<> install();
    void answerWith(bool value);

    bool dark_;
    UpdateInstallAction install_;
    Phase phase_ = Phase::prompt;
    std::optional<bool> answer_;
    QWidget* card_;
    QWidget* badge_;
    Qv2Spinner* spinner_;
    QLabel* title_;
    QLabel* text_;
    QWidget* buttons_;
    Qv2RowButton* later_;
    Qv2RowButton* primary_;
    QGraphicsOpacityEffect* fade_;
    AnimatedValue* fadeValue_;
};

// Shows the dialog over context's window and waits for it: true when the
// user answered, false when it was closed without an answer.
QCoro::Task<bool> showUpdateReadyDialog(QWidget* context, bool dark, UpdateInstallAction install);

} // namespace orv
