#pragma once
#include "features/active_visit/presentation/entry/active_visit_state.h"

#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <map>

class QHBoxLayout;

namespace orv {

class AnimatedValue;

// One tab of the bar: icon, label and, with unsaved work, a dot.
class WorkspaceTabItem : public Qv2Hover {
    Q_OBJECT
public:
    WorkspaceTabItem(VisitTab tab, bool dark, QWidget* parent = nullptr);

    VisitTab tab() const { return tab_; }
    void setSelected(bool selected);
    void setDraft(bool draft);
    bool isSelected() const { return selected_; }
    bool hasDraft() const { return draft_; }
    QString label() const;
    // Without its icon and with less padding, on a bar too narrow for every
    // tab in full.
    void setCompact(bool compact);
    bool isCompact() const { return compact_; }
    // Given less than its label needs, cut with an ellipsis: only on a bar
    // too narrow for every compact tab.
    void setShrinkable(bool shrinkable);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void hoverStateChange() override;

private:
    void animateFill();

    VisitTab tab_;
    bool dark_;
    bool selected_ = false;
    bool draft_ = false;
    bool compact_ = false;
    bool shrinkable_ = false;
    // 0: transparent, 1: hovered, 2: selected.
    AnimatedValue* fill_;
};

// The bar over the workspace: the permitted tabs in a segmented box, each
// with its page draft mark. A tap takes the keyboard focus away first. On a
// narrow column the tabs lose their icons, then the bar its margins, and
// only then the labels their ends.
class WorkspaceTabBar : public QWidget {
    Q_OBJECT
public:
    WorkspaceTabBar(bool dark, std::function<void(VisitTab)> onTab, QWidget* parent = nullptr);

    void setTabs(const QList<VisitTab>& permitted, VisitTab shown);
    // Follows the page's draft registry (again after a move in the tree).
    void watchDrafts();

    QList<WorkspaceTabItem*> items() const;
    WorkspaceTabItem* item(VisitTab tab) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void refreshDrafts();
    // Tabs drop their icons and some padding, then the bar its side margins,
    // and only then do they share the width with cut labels, when the bar
    // cannot hold them all in full.
    void fitTabs();

    bool dark_;
    std::function<void(VisitTab)> onTab_;
    QWidget* box_;
    QHBoxLayout* row_;
    // Made once per tab, so an item keeps its identity while tabs come and go.
    std::map<VisitTab, WorkspaceTabItem*> items_;
    QList<VisitTab> permitted_;
};

} // namespace orv
