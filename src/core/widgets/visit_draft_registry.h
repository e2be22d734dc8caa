#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <set>
#include <vector>

namespace orv {

// The editors of a visit page that can hold unsaved work, in display order;
// attachments: picked files not yet stored (waiting or failed).
enum class VisitDraftSlot { clinical, note, prescription, lab, referral, attachments };

// Where the editors of one visit page declare unsaved work. Listeners
// (changed()) hear only real changes of the set; a change reported while a
// view is being built (FrameScope) reaches them after that build.
class VisitDraftRegistry : public QObject {
    Q_OBJECT
public:
    explicit VisitDraftRegistry(QObject* parent = nullptr);

    void setDirty(VisitDraftSlot slot, bool dirty);
    bool isDirty(VisitDraftSlot slot) const { return dirty_.count(slot) > 0; }
    bool hasDrafts() const { return !dirty_.empty(); }
    // Dirty slots in display order.
    std::vector<VisitDraftSlot> dirtySlots() const { return {dirty_.begin(), dirty_.end()}; }

    // No listener is told anything afterwards; the set still follows setDirty.
    void dispose();
    bool isDisposed() const { return disposed_; }

Q_SIGNALS:
    void changed();

private:
    void notify();

    std::set<VisitDraftSlot> dirty_;
    bool disposed_ = false;
};

// Marks a view's build (its refresh). Registry changes reported inside one
// are told after the outermost build has finished.
class FrameScope {
public:
    FrameScope();
    ~FrameScope();
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

    static bool active();
};

// Makes one registry available to a widget subtree.
class VisitDraftScope : public QObject {
    Q_OBJECT
public:
    VisitDraftScope(VisitDraftRegistry* registry, QWidget* root);

    VisitDraftRegistry* registry() const { return registry_; }

    // The registry of the nearest scope at or above widget; none without one.
    static VisitDraftRegistry* read(const QWidget* widget);
    // The same, and runs onChange (in the widget's lifetime) each time it
    // notifies. Call again after a reparent; the old connection is replaced.
    static VisitDraftRegistry* watch(QWidget* widget, std::function<void()> onChange);

private:
    QPointer<VisitDraftRegistry> registry_;
};

// The contract of an editor: finds the registry above the editor (again
// whenever the editor moves in the tree), reports its slot, and clears the
// slot when the editor goes away.
class VisitDraftReporter : public QObject {
    Q_OBJECT
public:
    VisitDraftReporter(QWidget* editor, VisitDraftSlot slot);
    ~VisitDraftReporter() override;

    void reportDraft(bool dirty);
    VisitDraftSlot slot() const { return slot_; }
    VisitDraftRegistry* registry() const { return registry_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lookUp();

    QWidget* editor_;
    VisitDraftSlot slot_;
    QPointer<VisitDraftRegistry> registry_;
};

} // namespace orv
