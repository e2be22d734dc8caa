#pragma once
#include "features/patients/domain/entities/patient.h"
#include "features/visit_notes/presentation/entry/visit_notes_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QTextEdit;
class QVBoxLayout;

namespace orv {

class Qv2Hover;
class Qv2Spinner;
class VisitDraftReporter;
class VisitNotesBloc;

// A note shown as written: the body as selectable plain text and the time
// it was last updated, in the machine's local time.
class VisitNoteCard : public QWidget {
    Q_OBJECT
public:
    explicit VisitNoteCard(VisitNote note, QWidget* parent = nullptr);

    // "Updated 3 Mar • 14:05" in the widget's language.
    static QString footerText(const VisitNote& note, const QLocale& locale);
    QLabel* bodyLabel() const { return body_; }
    QLabel* footerLabel() const { return footer_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void restyle();

    VisitNote note_;
    QLabel* body_;
    QLabel* footer_;
};

// The bin button of a note: red, and inert while busy.
class VisitNoteDeleteButton : public QWidget {
    Q_OBJECT
public:
    VisitNoteDeleteButton(std::function<void()> onTap, QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    Qv2Hover* button() const { return button_; }

private:
    std::function<void()> onTap_;
    Qv2Hover* button_;
    bool busy_ = false;
};

// The editor of the signed-in doctor's own note, or of a new one.
class VisitNoteEditor : public QWidget {
    Q_OBJECT
public:
    VisitNoteEditor(VisitNotesBloc& bloc, std::optional<VisitNote> note, QWidget* parent = nullptr);

    // The same note identity, possibly with a new body (after an edit).
    void setNote(std::optional<VisitNote> note);
    void setSaving(bool saving);

    bool isDirty() const;
    bool canSave() const;
    void save();

    QTextEdit* textBox() const { return text_; }
    QLabel* countLabel() const { return count_; }
    Qv2Hover* saveButton() const { return save_; }
    VisitNoteDeleteButton* deleteButton() const { return delete_; }

Q_SIGNALS:
    void deleteRequested();

protected:
    void changeEvent(QEvent* e) override;

private:
    void textChanged();
    void refresh();
    void fitHeight();

    VisitNotesBloc* bloc_;
    std::optional<VisitNote> note_;
    bool saving_ = false;
    QTextEdit* text_;
    QLabel* count_;
    VisitNoteDeleteButton* delete_ = nullptr;
    Qv2Hover* save_;
    Qv2Spinner* spinner_;
    VisitDraftReporter* draft_;
};

// The confirmation of a delete: true only when the user confirms.
// "Delete this note?", the card of a modal over the window: Delete answers
// true; Cancel, the barrier and Escape false.
class DeleteNoteDialog : public QWidget {
    Q_OBJECT
public:
    explicit DeleteNoteDialog(QWidget* parent);

    Qv2Hover* cancelButton() const { return cancel_; }
    Qv2Hover* confirmButton() const { return confirm_; }
    QLabel* titleLabel() const { return title_; }
    // The modal that dims the window around the dialog; a press on it dismisses.
    QWidget* barrier() const;

protected:
    void changeEvent(QEvent* e) override;

private:
    void refresh();
    void answer(bool confirmed);

    QLabel* title_;
    QLabel* message_;
    Qv2Hover* cancel_;
    Qv2Hover* confirm_;
};

QCoro::Task<bool> showDeleteNoteDialog(QWidget* context);

// The Notes tab of a visit page. Live (no past visit): the current visit's
// note from the holder, then the first notes of the patient's other visits,
// newest first. History (a past visit): that visit's note alone, read only.
class VisitNotesTab : public QWidget {
    Q_OBJECT
public:
    enum class Section { emptyWrite, loading, loadError, emptyNone, readOnlyNote, writableNote, editor };

    VisitNotesTab(VisitNotesBloc& bloc, QList<Visit> visits, std::optional<qint64> currentVisitId,
                  std::optional<qint64> pastVisitId, bool readOnly, QWidget* parent = nullptr);

    // The current-note section of the live view; none in the history view.
    std::optional<Section> section() const { return section_; }
    QWidget* sectionWidget() const { return sectionWidget_; }
    // The cards of the other visits' notes (live) or of the past visit.
    QList<VisitNoteCard*> listedCards() const { return listed_; }
    QList<QLabel*> groupTitles() const { return groupTitles_; }

protected:
    void changeEvent(QEvent* e) override;

private:
    void buildLive(QVBoxLayout* column);
    void buildPast(QVBoxLayout* column);
    void onState();
    void showSection();
    void confirmDelete();

    VisitNotesBloc* bloc_;
    QList<Visit> visits_;
    std::optional<qint64> currentVisitId_;
    std::optional<qint64> pastVisitId_;
    bool readOnly_;
    VisitNoteActionStatus lastActionStatus_ = VisitNoteActionStatus::idle;

    QScrollArea* scroll_;
    QVBoxLayout* sectionSlot_ = nullptr;
    QWidget* sectionWidget_ = nullptr;
    std::optional<Section> section_;
    QString sectionKey_;
    QList<VisitNoteCard*> listed_;
    QList<QLabel*> groupTitles_;
};

} // namespace orv
