#pragma once
#include "core/clinical/resolve/view_types.h"
#include "features/clinical/presentation/state/clinical_draft_set.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace orv {

class ClinicalComponentField;

// What a stage's fields call back with.
struct ClinicalFieldCallbacks {
    std::function<void(const QString& componentId, const std::optional<Json>& value)> changed;
    std::function<void(const QString& componentId)> edit;
};

// The render groups of a stage into column: a group of one is its field
// alone, a larger one lays its fields side by side, 12 apart, aligned at the
// top. Gives the fields made.
QList<ClinicalComponentField*> addStageGroups(QVBoxLayout* column, const clinical::StageView& stage,
                                              const ClinicalDraftSet& drafts, const ClinicalFieldCallbacks& callbacks,
                                              QWidget* parent);

// Back and Next of a stepped form: tappable only where there is a step to go
// to; either may be absent.
void setStepTaps(QWidget* back, QWidget* next, int current, int count, const std::function<void(int)>& go);

// "3 fields need a newer app version" in the locale's language and digits.
QString clinicalNeedsNewerText(const QLocale& locale, int count);

// The numbered steps over the stages, scrolled so the current step is
// centred after a change (260 ms); on a narrow rail the steps narrow first. The sheet's steps are 104 wide with 26 px
// circles; the Clinical tab's 118 wide with 28 px circles on the card colour.
class ClinicalStepRail : public QWidget {
    Q_OBJECT
public:
    struct Style {
        int stepWidth = 104;
        int circle = 26;
        // The tab's look: satisfied steps keep the neutral ring, labels muted,
        // a line under the strip.
        bool tabLook = false;
    };

    ClinicalStepRail(Style style, std::function<void(int)> onStep, QWidget* parent = nullptr);

    void setSteps(QList<clinical::StageView> stages, int current, bool animate);
    int current() const { return current_; }
    // Step i's clickable area.
    QWidget* stepAt(int i) const;
    QScrollArea* scroller() const { return scroll_; }

    // The width each step has now.
    int stepWidth() const { return stepWidth_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    int fittingStepWidth() const;
    void fitSteps();

    Style style_;
    std::function<void(int)> onStep_;
    QScrollArea* scroll_;
    QWidget* strip_;
    QList<clinical::StageView> stages_;
    QList<QWidget*> steps_;
    int current_ = 0;
    int stepWidth_ = 0;
};

} // namespace orv
