#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>

namespace orv {

class Qv2HoverBox;
class ResponsiveModal;
class Qv2Spinner;

// The bottom row of a dialog: cancel at the start, confirm at the end. While
// busy neither reacts, cancel is at half opacity and a ring replaces the
// confirm label. It is busy while its modal is (ResponsiveModal::setBusy).
class ModalActions : public QWidget {
    Q_OBJECT
public:
    ModalActions(QString cancelLabel, QString confirmLabel, std::function<void()> onCancel,
                 std::function<void()> onConfirm, bool destructive, bool busy, bool dark,
                 QWidget* parent = nullptr);

    void setBusy(bool busy);
    void setLabels(const QString& cancelLabel, const QString& confirmLabel);
    bool busy() const { return busy_; }
    Qv2HoverBox* cancelButton() const { return cancel_; }
    Qv2HoverBox* confirmButton() const { return confirm_; }
    Qv2Spinner* ring() const { return ring_; }
    // The confirm fill as painted now.
    QColor confirmFill() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    void placeRing();

    QPointer<ResponsiveModal> followed_;

    bool destructive_;
    bool busy_;
    bool dark_;
    QString cancelLabel_;
    QString confirmLabel_;
    Qv2HoverBox* cancel_;
    Qv2HoverBox* confirm_;
    Qv2Spinner* ring_;
};

} // namespace orv
