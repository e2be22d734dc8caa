#pragma once
#include "core/async/stream.h"
#include "core/clinical/resolve/view_types.h"
#include "features/clinical/presentation/state/clinical_draft_set.h"
#include "features/clinical/presentation/widgets/clinical_stage_parts.h"

#include <QCoroTask>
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
class LeaveGuard;
class ClinicalComponentField;
class Qv2Hover;
class Qv2Spinner;

// "Record clinical data": a patient's writable stages, step by step, with
// the component editors; every changed value is checked, then recorded one
// at a time through the opener's record action.
class ClinicalRecordSheet {
public:
    struct Options {
        QList<clinical::StageView> stages;
        Stream<QList<clinical::StageView>> stagesStream;
        Stream<bool> sending;
        ClinicalRecordAction record;
        bool appOutdated = false;
        std::optional<QSet<QString>> onlyStages;
        const Clock* clock = nullptr;
    };

    // The writable stages, only those named when a set is given; order kept.
    static QList<clinical::StageView> writableOnly(const QList<clinical::StageView>& stages,
                                                   const std::optional<QSet<QString>>& onlyStages);
    // Nothing is shown, and it completes at once, when no writable stage is
    // left; otherwise it completes when the sheet closes.
    static QCoro::Task<> show(QWidget* context, Options options);
};


// The body of the sheet: a dialog's card from 600 wide, the content of a
// bottom sheet (with its drag handle) below.
class ClinicalRecordSheetBody : public QWidget {
    Q_OBJECT
public:
    ClinicalRecordSheetBody(ClinicalRecordSheet::Options options, bool dragHandle, QWidget* parent = nullptr);
    ~ClinicalRecordSheetBody() override;

    int step() const { return step_; }
    const QList<clinical::StageView>& stages() const { return drafts_->stages(); }
    bool stepped() const { return stages().size() > 1; }
    bool saving() const { return saving_; }
    const ClinicalDraftSet& drafts() const { return *drafts_; }
    QSize sizeHint() const override;

    void goToStep(int index);
    void save();
    // The cross, a tap outside and Escape: at once without drafts, else
    // after the user chose to discard them; during a save, once it is done
    // (a failure keeps the sheet open with its message and the drafts).
    void requestDismiss();
    bool askingToDiscard() const;

    // Parts, for tests.
    QList<ClinicalComponentField*> fields() const;
    Qv2Hover* saveButton() const { return save_; }
    QString saveLabel() const;
    Qv2Hover* backButton() const { return back_; }
    Qv2Hover* nextButton() const { return next_; }
    Qv2Hover* closeButton() const { return close_; }
    ClinicalStepRail* rail() const { return rail_; }
    QWidget* dragHandle() const { return handle_; }
    QWidget* currentBlock() const { return block_; }

Q_SIGNALS:
    void closeRequested();

protected:
    void changeEvent(QEvent* e) override;

private:
    static QCoro::Task<> runSave(QPointer<ClinicalRecordSheetBody> self, std::shared_ptr<ClinicalDraftSet> drafts,
                                 ClinicalRecordAction record, QLocale locale);
    void onStages(const QList<clinical::StageView>& stages);
    void onChanged(const QString& componentId, const std::optional<Json>& value);
    void rebuildStages();
    void refreshFields();
    void refreshControls();
    void fitModal();
    void restyle();
    QWidget* stageBlock(const clinical::StageView& stage, QWidget* parent);

    ClinicalRecordSheet::Options options_;
    bool dragHandle_;
    std::shared_ptr<ClinicalDraftSet> drafts_;
    int step_ = 0;
    bool forward_ = true;
    bool saving_ = false;
    bool closeAfterSave_ = false;
    LeaveGuard* guard_ = nullptr;
    Subscription stagesSub_;

    QWidget* content_ = nullptr;
    QWidget* handle_ = nullptr;
    QLabel* title_;
    Qv2Hover* close_;
    QVBoxLayout* stagesSlot_;
    QWidget* stagesArea_ = nullptr;
    ClinicalStepRail* rail_ = nullptr;
    QWidget* block_ = nullptr;
    AnimatedValue* slide_ = nullptr;
    Qv2Hover* back_ = nullptr;
    Qv2Hover* next_ = nullptr;
    Qv2Hover* save_;
    Qv2Spinner* spinner_;
    QList<QPointer<ClinicalComponentField>> fields_;
};

} // namespace orv
