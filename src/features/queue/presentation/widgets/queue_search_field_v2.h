#pragma once
#include "features/queue/presentation/state/queue_v2_state.h"

#include "core/time/timer_source.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QScrollArea;

namespace orv {

// The list under the queue's search field: the search's state, then the
// "Create a new patient" footer in every state.
class QueueSearchDropdownV2 : public QWidget {
    Q_OBJECT
public:
    QueueSearchDropdownV2(QueueSearchState state, bool dark, std::function<void(const Patient&)> onSelect,
                          std::function<void()> onCreate, int maxHeight, QWidget* parent = nullptr);

    void set(const QueueSearchState& state, bool dark, int maxHeight);
    QScrollArea* scrollArea() const { return scroll_; }
    Qv2HoverBox* createButton() const { return create_; }
    // One row per patient found, in order.
    const QList<Qv2HoverBox*>& resultRows() const { return rows_; }
    // The body's texts, top to bottom.
    QStringList texts() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void rebuild();

    QueueSearchState state_;
    bool dark_;
    std::function<void(const Patient&)> onSelect_;
    std::function<void()> onCreate_;
    int maxHeight_;
    QScrollArea* scroll_ = nullptr;
    QWidget* body_ = nullptr;
    Qv2HoverBox* create_ = nullptr;
    QList<Qv2HoverBox*> rows_;
};

// The patient search of the queue's top bar. The text lives here for the
// page (it clears it after a choice); the outcome comes from the page's
// state. The dropdown shows while the field has focus and the search is not
// idle, laid over the window 4 px under the field.
class QueueSearchFieldV2 : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const QString&)> onChanged;
        std::function<void()> onClear;
        std::function<void(const Patient&)> onSelect;
        std::function<void()> onCreate;
    };

    static constexpr std::chrono::milliseconds kHideDelay{150};
    static constexpr int kGap = 4;

    QueueSearchFieldV2(bool dark, Callbacks callbacks, TimerSource& timers, QWidget* parent = nullptr);
    ~QueueSearchFieldV2() override;

    // The dropdown's height limit under a field whose bottom edge is at
    // fieldBottom in a window this high.
    static int dropdownMaxHeight(int windowHeight, int fieldBottom, int bottomInset = 0);

    void setSearch(const QueueSearchState& search);
    void setDark(bool dark);
    // Empties the text without reporting a change.
    void clearText();
    QString text() const;
    QLineEdit* input() const { return input_; }
    QWidget* clearButton() const { return clear_; }
    // Null while it is not shown.
    QueueSearchDropdownV2* dropdown() const { return dropdown_; }
    bool hasFocusFlag() const { return focused_; }
    void dismiss();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    bool shouldShow() const;
    void syncOverlay();
    void syncLater();
    void removeOverlay();
    void restyle();

    bool dark_;
    Callbacks callbacks_;
    TimerSource* timers_;
    QueueSearchState search_ = QueueSearchIdle{};
    bool focused_ = false;
    QLineEdit* input_;
    Qv2HoverBox* clear_;
    QPointer<QueueSearchDropdownV2> dropdown_;
    std::unique_ptr<ScopedTimer> blur_;
    bool watching_ = false;
};

} // namespace orv
