// The Notes tab of a visit page in its states, over notes held in memory.
#include "gallery.h"

#include "features/visit_notes/presentation/entry/visit_notes_bloc.h"
#include "features/visit_notes/presentation/widgets/visit_notes_tab.h"

#include "core/widgets/responsive_modal.h"

#include <QTextEdit>
#include <QVBoxLayout>

namespace orv::gallery {
namespace {

// Answers at once from what it holds.
class HeldNotes final : public VisitNoteRepository {
public:
    // The list taken here is the whole store and nothing later changes it: the writes below report
    // a result but leave it alone, so listing again gives the same notes.
    explicit HeldNotes(QList<VisitNote> notes) : notes_(std::move(notes)) {}
    QCoro::Task<Result<QList<VisitNote>>> listNotes(qint64, qint64) override { co_return notes_; }
    // value(0) rather than first(), because some pages hold no notes: on an empty list it gives a
    // default-constructed note, where first() would need at least one element.
    QCoro::Task<Result<VisitNote>> createNote(QString, qint64, qint64) override { co_return notes_.value(0); }
    QCoro::Task<Result<VisitNote>> editNote(QString, qint64, qint64, qint64) override { co_return notes_.value(0); }
    QCoro::Task<Result<void>> deleteNote(qint64, qint64, qint64) override { co_return Result<void>{}; }

private:
    QList<VisitNote> notes_;
};

// Dates are fixed and in UTC, so a page's data is the same on whatever day it is built. The minute
// is always 20: at(3, 12, 8) is 12 March 2026, 08:20.
QDateTime at(int month, int day, int hour) { return QDateTime(QDate(2026, month, day), QTime(hour, 20), Qt::UTC); }

// Three visits, newest first. Visit 70 has no notes of its own here and is the id the pages hand
// to the tab and to VisitNotesBound; 65 and 60 carry one note each, and only 65 has a title. A
// page that changes the id 70 must change it here as well.
QList<Visit> history(const Look& look)
{
    const auto v = [](qint64 id, QDateTime created, std::optional<QString> title, QList<VisitNote> notes) {
        Visit visit;
        visit.id = id;
        visit.createdAt = created;
        visit.title = std::move(title);
        visit.notes = std::move(notes);
        return visit;
    };
    return {v(70, at(3, 12, 8), std::nullopt, {}),
            v(65, at(2, 14, 9), look.pick(QStringLiteral("Follow-up"), QStringLiteral("مراجعة")),
              {{41, 101, look.pick(QStringLiteral("Cough improving. Continue inhaler twice daily for two more weeks."),
                                   QStringLiteral("السعال في تحسن. يستمر البخاخ مرتين يومياً لأسبوعين آخرين.")),
                at(2, 14, 9)}}),
            v(60, at(1, 5, 10), std::nullopt,
              {{40, 101, look.pick(QStringLiteral("Dry cough for a week, no fever. Chest clear."),
                                   QStringLiteral("سعال جاف منذ أسبوع، بلا حمى. الصدر سليم.")),
                at(1, 5, 10)}})};
}

// The four use cases share one repository through a shared pointer, so it stays alive after this
// function returns. The bloc is a bare new with the window passed last as its parent, which is why
// callers keep the pointer without deleting it.
VisitNotesBloc* holder(QWidget& window, QList<VisitNote> notes)
{
    auto repository = std::make_shared<HeldNotes>(std::move(notes));
    return new VisitNotesBloc(std::make_shared<GetVisitNotesUseCase>(repository),
                              std::make_shared<CreateVisitNoteUseCase>(repository),
                              std::make_shared<EditVisitNoteUseCase>(repository),
                              std::make_shared<DeleteVisitNoteUseCase>(repository), &window);
}

// Call it once per window: the layout installs itself on the window, and Qt refuses a second one.
// The margins are zeroed so that the tab fills the window to its edges.
VisitNotesTab* place(QWidget& window, VisitNotesTab* tab)
{
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tab);
    return tab;
}

// Author 101 is also the last value in each VisitNotesBound of this file, so the note belongs to
// the bound user unless a page changes its author.
VisitNote ownNote(const Look& look)
{
    return {50, 101, look.pick(QStringLiteral("Headache for three days, worse in the morning. BP 150/95."),
                               QStringLiteral("صداع منذ ثلاثة أيام، أشد صباحاً. الضغط ١٥٠/٩٥.")),
            at(3, 12, 8)};
}

// The draft is typed after the notes are bound. Its text is the held body plus one more sentence,
// so it differs from note 50 as the repository has it. If the tab has no editor at that point, the
// page is shown without a draft.
const Register editor(QStringLiteral("visit-notes-editor"), {720, 760}, [](QWidget& window, const Look& look) {
    auto* bloc = holder(window, {ownNote(look)});
    auto* tab = place(window, new VisitNotesTab(*bloc, history(look), 70, std::nullopt, false, &window));
    bloc->add(VisitNotesBound{5, 70, 101});
    if (auto* e = tab->findChild<VisitNoteEditor*>()) {
        e->textBox()->setPlainText(ownNote(look).body + look.pick(QStringLiteral(" Start amlodipine 5 mg."),
                                                                   QStringLiteral(" يبدأ أملوديبين ٥ ملغ.")));
    }
});

// Both the repository and the history are empty, so the tab has neither a note for visit 70 nor
// earlier visits to show.
const Register newNote(QStringLiteral("visit-notes-new"), {720, 520}, [](QWidget& window, const Look&) {
    auto* bloc = holder(window, {});
    place(window, new VisitNotesTab(*bloc, {}, 70, std::nullopt, false, &window));
    bloc->add(VisitNotesBound{5, 70, 101});
});

const Register otherAuthor(QStringLiteral("visit-notes-other-author"), {720, 760}, [](QWidget& window, const Look& look) {
    // Same note and same bound user as in the editor page; only the author moves from 101 to 102,
    // so whatever looks different comes from that.
    VisitNote note = ownNote(look);
    note.author = 102;
    auto* bloc = holder(window, {note});
    place(window, new VisitNotesTab(*bloc, history(look), 70, std::nullopt, false, &window));
    bloc->add(VisitNotesBound{5, 70, 101});
});

const Register readOnly(QStringLiteral("visit-notes-read-only-empty"), {720, 640}, [](QWidget& window, const Look& look) {
    auto* bloc = holder(window, {});
    place(window, new VisitNotesTab(*bloc, history(look), 70, std::nullopt, true, &window));
    bloc->add(VisitNotesBound{5, 70, 101});
});

// Visit 65 is passed next to the current visit 70. VisitNotesBound is not sent here, so the
// repository's empty list plays no part, and the text of visit 65 is the note 41 that history()
// puts on it.
const Register past(QStringLiteral("visit-notes-past-visit"), {720, 420}, [](QWidget& window, const Look& look) {
    auto* bloc = holder(window, {});
    place(window, new VisitNotesTab(*bloc, history(look), 70, 65, true, &window));
});

const Register deleteDialog(QStringLiteral("visit-notes-delete-dialog"), {720, 560}, [](QWidget& window, const Look& look) {
    auto* bloc = holder(window, {ownNote(look)});
    place(window, new VisitNotesTab(*bloc, {}, 70, std::nullopt, false, &window));
    bloc->add(VisitNotesBound{5, 70, 101});
    // Opened last, over a tab that is already placed and bound. The modal supplies the host, and
    // the dialog takes it as its parent.
    ResponsiveModal::open(&window, [](QWidget* host) -> QWidget* { return new DeleteNoteDialog(host); });
});

} // namespace
} // namespace orv::gallery
