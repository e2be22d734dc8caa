#pragma once
#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace orv {

class Qv2Hover;
class VisitDraftRegistry;

// The labels of the dirty editors in slot order, in the page's language;
// the registry given, else the one of the nearest draft scope.
QStringList unsavedDraftTabLabels(const QWidget* context, const VisitDraftRegistry* registry = nullptr);
// The labels joined with ", " (Arabic: "، "); none without unsaved work.
std::optional<QString> unsavedDraftSummary(const QWidget* context, const VisitDraftRegistry* registry = nullptr);

// "Unsaved work", centred over the window on a barrier in the modal barrier
// colour: Keep editing answers false, Leave anyway true; a tap on the
// barrier, Escape or closing it any other way answers false.
class UnsavedWorkDialog : public QDialog {
    Q_OBJECT
public:
    UnsavedWorkDialog(bool dark, const QString& summary, QWidget* window);
    ~UnsavedWorkDialog() override;
    Qv2Hover* keepButton() const { return keep_; }
    Qv2Hover* leaveButton() const { return leave_; }
    QString message() const { return message_; }
    // The barrier over the window that holds the dialog.
    QWidget* barrier() const { return barrier_; }

    // The dialog currently asked, for tests and the gallery.
    static UnsavedWorkDialog* current();

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* e) override;

private:
    bool dark_;
    QPointer<QWidget> barrier_;
    QString message_;
    Qv2Hover* keep_;
    Qv2Hover* leave_;
};

// True at once without unsaved work; otherwise what the unsaved-work dialog answers.
QCoro::Task<bool> confirmDiscardDrafts(QWidget* context, const VisitDraftRegistry* registry = nullptr);

} // namespace orv
