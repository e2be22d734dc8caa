#pragma once
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace orv {

class AppLocalizations;
class VisitDraftRegistry;

// The question asked before typed work is dropped.
struct LeaveQuestion {
    QString title;
    QString body;
    QString keep;
    QString discard;
};

// The one answer to "does this place hold unsaved work, and may it go?" for
// a place that holds typed input: a sheet, a dialog, a composer, a tab, a
// visit page. It is a child of the place and goes with it. Dialog shells ask
// the guard of their content before a click outside, Escape or their cross
// closes it (`leaveThroughGuard`); the main window asks every guard inside it
// before it closes (`guardWindowClose`).
class LeaveGuard final : public QObject {
    Q_OBJECT
public:
    using Unsaved = std::function<bool()>;
    using Texts = std::function<LeaveQuestion(const AppLocalizations&)>;

    // Without texts the common question ("Discard your changes?") is asked.
    LeaveGuard(QWidget* place, Unsaved unsaved, Texts texts = {});
    // A form whose work is its text fields (line or plain-text edits):
    // unsaved while any holds other text than when the guard was made,
    // spaces around it aside, unless it is on its way (a request that
    // carries it runs: onItsWay answers true).
    static LeaveGuard* forTextFields(QWidget* place, const QList<QWidget*>& fields, Unsaved onItsWay = {},
                                     Texts texts = {});
    // A visit page's editors: unsaved while the registry holds drafts, asked
    // with the unsaved-work dialog that names them.
    static LeaveGuard* forVisitDrafts(QWidget* place, const VisitDraftRegistry* registry);

    // The guard of place itself, else of the first guarded widget inside it.
    static LeaveGuard* of(const QWidget* place);
    // Every guard in window's tree that holds unsaved work now.
    static QList<LeaveGuard*> holdingWithin(const QWidget* window);

    QWidget* place() const { return place_; }
    bool holdsUnsaved() const;
    bool isAsking() const { return asking_; }

    // Runs leave at once while nothing is unsaved, else after the user chose
    // to discard, and only while the place lives. A request made while the
    // question is open is dropped.
    void requestLeave(std::function<void()> leave);
    // The same as an answer: true when the place may go.
    QCoro::Task<bool> mayLeave();

private:
    using Ask = std::function<QCoro::Task<bool>(QWidget* place)>;
    LeaveGuard(QWidget* place, Unsaved unsaved, Ask ask, int);
    static QCoro::Task<bool> answerFor(QPointer<LeaveGuard> self);
    static QCoro::Task<> leaveAfterAnswer(QPointer<LeaveGuard> self, std::function<void()> leave);

    QPointer<QWidget> place_;
    Unsaved unsaved_;
    Ask ask_;
    bool asking_ = false;
};

// What a dialog shell runs for a dismissal of its content: through the
// content's guard when it has one, else at once.
void leaveThroughGuard(const QWidget* content, std::function<void()> leave);

// What leaving a whole place runs (a page the back action or a route change
// takes away): once every outermost guard inside it that holds unsaved work
// let go, at once when none does. Dropped while one of them is asking.
void leaveThroughGuardsWithin(const QWidget* place, std::function<void()> leave);

// Keeps window open on a close while any guard inside it holds unsaved work;
// once each of them was let go, the window closes. Quitting the process
// without closing its windows (QCoreApplication::exit) passes by.
void guardWindowClose(QWidget* window);

} // namespace orv
