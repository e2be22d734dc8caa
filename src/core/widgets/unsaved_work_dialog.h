#pragma once
#include <QCoroTask>
#include <QWidget>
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

// "Unsaved work", the card of a modal over the window: Keep editing answers
// false, Leave anyway true; a tap on the barrier, Escape or closing it any
// other way answers false.
class UnsavedWorkDialog : public QWidget {
    Q_OBJECT
public:
    UnsavedWorkDialog(bool dark, const QString& summary, QWidget* parent = nullptr);
    Qv2Hover* keepButton() const { return keep_; }
    Qv2Hover* leaveButton() const { return leave_; }
    QString message() const { return message_; }
    // The modal over the window that holds the dialog, its barrier.
    QWidget* barrier() const;
    // Keep editing, as its button.
    void reject() { answer(false); }

    // The dialog currently asked, for tests and the gallery.
    static UnsavedWorkDialog* current();

private:
    void answer(bool leave);

    bool dark_;
    QString message_;
    Qv2Hover* keep_;
    Qv2Hover* leave_;
};

// True at once without unsaved work; otherwise what the unsaved-work dialog answers.
QCoro::Task<bool> confirmDiscardDrafts(QWidget* context, const VisitDraftRegistry* registry = nullptr);

} // namespace orv
