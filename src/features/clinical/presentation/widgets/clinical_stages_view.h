#pragma once
#include "core/async/stream.h"
#include "core/clinical/resolve/view_types.h"
#include "features/clinical/presentation/state/clinical_draft_set.h"
#include "features/clinical/presentation/widgets/clinical_stage_parts.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orv {

class AnimatedValue;
class ClinicalComponentField;
class ClinicalStepRail;
class Qv2Hover;
class Qv2Spinner;
class VisitDraftReporter;

// One stage as a card: its header (dot, label, tick or "n to collect", and
// the fold chevron when it can fold) over its fields.
class ClinicalStageCard : public QWidget {
    Q_OBJECT
public:
    ClinicalStageCard(clinical::StageView stage, const ClinicalDraftSet& drafts, const ClinicalFieldCallbacks& callbacks,
                      bool folded, std::function<void()> onToggle, QWidget* parent = nullptr);

    const clinical::StageView& stage() const { return stage_; }
    bool folded() const { return folded_; }
    void setFolded(bool folded);
    QList<ClinicalComponentField*> fields() const;
    QWidget* header() const { return header_; }
    // The "n to collect" chip's text, empty without one.
    QString chipText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    clinical::StageView stage_;
    bool folded_;
    QWidget* header_;
    QWidget* body_;
    AnimatedValue* fold_;
    QList<QPointer<ClinicalComponentField>> fields_;
};

// The list arrangement's column of stages: a row per stage, the current one
// tinted.
class ClinicalVerticalRail : public QWidget {
    Q_OBJECT
public:
    ClinicalVerticalRail(std::function<void(int)> onChoose, QWidget* parent = nullptr);
    void setStages(QList<clinical::StageView> stages, int current);
    QWidget* rowAt(int i) const;
    int current() const { return current_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void(int)> onChoose_;
    QVBoxLayout* rows_;
    QList<QWidget*> rowWidgets_;
    QList<clinical::StageView> stages_;
    int current_ = 0;
};

// The body of the visit's Clinical tab: every stage the user may write, as a
// list of cards beside a rail from 530 wide, one stage at a time below; the
// dock counts the values to save. Unsaved values mark the visit's "clinical"
// draft slot.
class ClinicalStagesView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QList<clinical::StageView> stages;
        Stream<QList<clinical::StageView>> stagesStream;
        Stream<bool> sending;
        ClinicalRecordAction record;
        bool appOutdated = false;
        const Clock* clock = nullptr;
        // The width its host lays it out at, when the host knows it: the
        // first build takes that arrangement instead of one the first resize
        // builds again.
        std::optional<int> width;
    };
    enum class Arrangement { steps, list };

    explicit ClinicalStagesView(Options options, QWidget* parent = nullptr);
    ~ClinicalStagesView() override;

    static QList<clinical::StageView> writableOnly(const QList<clinical::StageView>& stages);

    Arrangement arrangement() const { return wide_ ? Arrangement::list : Arrangement::steps; }
    bool dockWide() const { return dockWide_; }
    int current() const { return current_; }
    bool saving() const { return saving_; }
    const ClinicalDraftSet& drafts() const { return *drafts_; }
    const QSet<QString>& collapsed() const { return collapsed_; }

    void goTo(int index);
    void save();

    // Parts, for tests.
    QWidget* dock() const { return dock_; }
    QLabel* dockCount() const { return count_; }
    Qv2Hover* saveButton() const { return save_; }
    Qv2Hover* backButton() const { return back_; }
    Qv2Hover* nextButton() const { return next_; }
    ClinicalStepRail* horizontalRail() const { return hrail_; }
    ClinicalVerticalRail* verticalRail() const { return vrail_; }
    QList<ClinicalStageCard*> cards() const;
    QScrollArea* scroller() const { return scroll_; }
    QWidget* emptyState() const { return empty_; }
    QWidget* outdatedNotice() const { return notice_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QCoro::Task<> runSave(QPointer<ClinicalStagesView> self, std::shared_ptr<ClinicalDraftSet> drafts,
                                 ClinicalRecordAction record, QLocale locale);
    void onStages(const QList<clinical::StageView>& stages);
    void onChanged(const QString& componentId, const std::optional<Json>& value);
    void rebuild();
    void buildList(QVBoxLayout* area);
    void buildSteps(QVBoxLayout* area);
    ClinicalStageCard* card(int index, bool collapsible, QWidget* parent);
    void showCurrentCard(bool fade);
    void syncRailToScroll();
    void refreshFields();
    void refreshDock();
    void placeOverlays();
    void reportDraft();

    Options options_;
    std::shared_ptr<ClinicalDraftSet> drafts_;
    VisitDraftReporter* draft_;
    Subscription stagesSub_;
    QSet<QString> collapsed_;
    bool noticeDismissed_ = false;
    int current_ = 0;
    bool saving_ = false;
    bool wide_ = true;
    bool dockWide_ = true;
    bool built_ = false;
    bool scrolling_ = false;
    bool relaying_ = false;

    QWidget* working_ = nullptr;
    QWidget* empty_ = nullptr;
    QWidget* notice_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* cardColumn_ = nullptr;
    QWidget* stepHost_ = nullptr;
    ClinicalStepRail* hrail_ = nullptr;
    ClinicalVerticalRail* vrail_ = nullptr;
    QList<QPointer<ClinicalStageCard>> cards_;
    QWidget* band_ = nullptr;
    QWidget* dock_ = nullptr;
    QLabel* count_ = nullptr;
    Qv2Hover* back_ = nullptr;
    Qv2Hover* next_ = nullptr;
    Qv2Hover* save_ = nullptr;
    Qv2Spinner* spinner_ = nullptr;
};

} // namespace orv
