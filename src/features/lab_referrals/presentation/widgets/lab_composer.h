#pragma once
#include "features/lab_referrals/domain/entities/lab.h"
#include "features/lab_referrals/domain/entities/lab_referral.h"
#include "features/lab_referrals/domain/entities/lab_test.h"
#include "features/referral_kit/presentation/entry/referral_kit_composer_parts.h"
#include "features/lab_referrals/presentation/state/lab_referral_state.h"

#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

namespace orv {

class AnimatedValue;
class LabReferralBloc;
class LabTestSearchCubit;
class Qv2RowButton;
class Qv2Spinner;
class WrapLayout;

// One lab of the lab row: filled green with a tick when selected, outlined
// with a flask otherwise. Long names are cut.
class LabChip final : public Qv2Hover {
    Q_OBJECT
public:
    LabChip(Lab lab, std::function<void()> onTap, QWidget* parent = nullptr);
    const Lab& lab() const { return lab_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Lab lab_;
    bool selected_ = false;
    AnimatedValue* fill_;
};

// One test of the display list. Menu tests carry, after a thin divider, a
// small cross that asks to remove the test from the lab's menu.
class LabMenuChip final : public Qv2Hover {
    Q_OBJECT
public:
    LabMenuChip(LabTest test, std::function<void()> onTap, std::function<void()> onRemove, QWidget* parent = nullptr);
    const LabTest& test() const { return test_; }
    void set(bool selected, bool inMenu);
    bool isSelected() const { return selected_; }
    bool inMenu() const { return inMenu_; }
    // None for a test that is only in the draft.
    QWidget* removeControl() const { return inMenu_ ? remove_ : nullptr; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    int removeWidth() const;
    LabTest test_;
    bool selected_ = false;
    bool inMenu_ = false;
    AnimatedValue* fill_;
    AnimatedValue* icon_;
    Qv2Hover* remove_;
};

// One catalogue result; a test already in the draft is ticked, greyed and
// takes no taps.
class LabResultRow final : public Qv2Hover {
    Q_OBJECT
public:
    LabResultRow(LabTest test, bool inDraft, std::function<void()> onTap, QWidget* parent = nullptr);
    const LabTest& test() const { return test_; }
    bool inDraft() const { return inDraft_; }
    QSize sizeHint() const override { return {200, 38}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    LabTest test_;
    bool inDraft_;
};

using LabUrgencySegment = ReferralUrgencySegmentOf<LabReferralUrgency>;

// "Send referral": shrinks to 96 % while held, glows green while enabled,
// a spinner in place of its icon while busy.
class LabSendButton final : public Qv2Hover {
    Q_OBJECT
public:
    explicit LabSendButton(std::function<void()> onSend, QWidget* parent = nullptr);
    void set(bool canSend, bool busy);
    bool canSend() const { return canSend_; }
    bool isBusy() const { return busy_; }
    double scale() const;
    double glow() const;
    QSize sizeHint() const override { return {200, 44 + 2 * kGlow}; }

    static constexpr int kGlow = 6;

protected:
    void hoverStateChange() override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    bool canSend_ = false;
    bool busy_ = false;
    AnimatedValue* scale_;
    AnimatedValue* glow_;
    Qv2Spinner* spinner_;
};

// The panel of the Lab tab where one referral is put together: the lab, its
// tests (from the menu or the shared catalogue), the urgency and notes.
// Everything lasting lives in the bloc; the urgency, the notes and the search
// text are the composer's and go with it.
class LabComposer final : public ReferralComposerFrame {
    Q_OBJECT
public:
    LabComposer(LabReferralBloc& bloc, LabTestSearchCubit& search, qint64 patientId, std::optional<qint64> visitId,
                std::function<void()> onClose, QWidget* parent = nullptr);
    ~LabComposer() override;

    // Unsaved work: draft lines, notes other than blanks, or an urgency
    // other than normal. The selected lab and the search text do not count.
    bool hasFormData() const;

    LabReferralUrgency urgency() const { return urgency_; }
    void setUrgency(LabReferralUrgency urgency);
    QPlainTextEdit* notesField() const { return notes_; }
    QLineEdit* searchField() const { return search_; }
    QWidget* closeControl() const { return close_; }
    QList<LabChip*> labChips() const;
    QWidget* addLabButton() const { return addLab_; }
    // The text the lab row shows in place of chips; none when it shows chips.
    std::optional<QString> labRowMessage() const;
    bool labRowLoading() const;
    // Visible only with a selected lab.
    QWidget* selectedLabPart() const { return rest_; }
    QList<LabMenuChip*> menuChips() const;
    std::optional<QString> menuMessage() const;
    // The count badge's text; none when it is hidden.
    std::optional<QString> countBadge() const;
    QList<LabResultRow*> resultRows() const;
    std::optional<QString> searchMessage() const;
    QWidget* newTestButton() const { return newTest_; }
    QList<LabUrgencySegment*> urgencySegments() const { return segments_; }
    LabSendButton* sendButton() const { return send_; }

    void pickLab(const Lab& lab);
    void addLab();
    void send();

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    bool unsentInput() const override { return hasFormData(); }
    bool inputLostOnClose() const override;
    void onState();
    void refresh() override;
    void refreshLabRow(const LabReferralState& s);
    void refreshMenu(const LabReferralState& s);
    void refreshSearch();
    void restyle();
    void resetLocal() override;
    void clearSearch();
    void deleteMenuTest(const LabTest& test);
    void addNewTest();
    void pickSearchResult(const LabTest& test);
    QCoro::Task<> onPickLab(Lab lab);
    QCoro::Task<> onAddLab();
    QCoro::Task<bool> confirmSwitchIfNeeded();

    QPointer<LabReferralBloc> bloc_;
    QPointer<LabTestSearchCubit> searchCubit_;
    qint64 patientId_;
    std::optional<qint64> visitId_;
    LabReferralUrgency urgency_ = LabReferralUrgency::normal;

    QWidget* header_;
    QLabel* title_;
    Qv2Hover* close_;
    QWidget* labPanel_;
    QLabel* labCaption_;
    QScrollArea* labScroll_;
    QWidget* labStrip_;
    QHash<qint64, LabChip*> labChips_;
    QWidget* labDivider_;
    QLabel* labMessage_;
    Qv2Spinner* labSpinner_;
    QWidget* addLab_;
    QWidget* rest_;
    QLabel* testsCaption_;
    QLabel* badge_;
    QWidget* chipBox_;
    WrapLayout* chipLayout_;
    QHash<qint64, LabMenuChip*> menuChips_;
    QLabel* menuMessage_;
    Qv2Spinner* menuSpinner_;
    QWidget* searchFrame_;
    QLineEdit* search_;
    QWidget* newTest_;
    QWidget* results_;
    QVBoxLayout* resultsLayout_;
    QList<LabResultRow*> resultRows_;
    QLabel* searchMessage_;
    Qv2Spinner* searchSpinner_;
    QLabel* urgencyCaption_;
    QList<LabUrgencySegment*> segments_;
    QLabel* notesCaption_;
    QPlainTextEdit* notes_;
    LabSendButton* send_;
};

// "Switch lab?": true only for "Switch lab"; "Keep editing" and a tap
// outside answer false.
QCoro::Task<bool> showSwitchLabConfirm(QWidget* context);

class LabSwitchConfirm final : public QWidget {
    Q_OBJECT
public:
    explicit LabSwitchConfirm(QWidget* parent = nullptr);
    Qv2RowButton* keepButton() const { return keep_; }
    Qv2RowButton* switchButton() const { return go_; }

private:
    Qv2RowButton* keep_;
    Qv2RowButton* go_;
};

} // namespace orv
