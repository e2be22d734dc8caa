#pragma once
#include "features/prescribing/domain/entities/prescription.h"
#include "features/active_visit/presentation/entry/active_visit_state.h"

#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVariantAnimation;
class QVBoxLayout;

namespace orv {

class AnimatedValue;
class ClinicPreferencesService;
class Qv2SectionHeader;

// One visit of the list: its title (or "No title yet"), rename (with the
// right) and delete, its day and its prescription's status. The current
// visit's card is surrounded by the travelling beam, or a still line when
// the interface does not animate.
class VisitHistoryCard : public Qv2Hover {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> select;
        std::function<void()> rename; // none: no rename button
        std::function<void()> remove;
    };
    VisitHistoryCard(const Visit& visit, bool selected, bool current, std::optional<PrescriptionStatus> rx,
                     Actions actions, bool dark, QWidget* parent = nullptr);

    qint64 visitId() const { return visit_.id; }
    QString titleText() const;
    bool titlePlaceholder() const { return placeholder_; }
    QWidget* renameButton() const { return rename_; }
    QWidget* deleteButton() const { return delete_; }
    QLabel* dateLabel() const { return date_; }
    // The chip's text; empty without a prescription.
    QString rxText() const { return rxText_; }
    bool isCurrent() const { return current_; }
    bool isSelected() const { return selected_; }
    // Another selection: the fill and border move to it over 150 ms.
    void setSelected(bool selected);
    // 1 once the fill and border show the selection.
    double selectionProgress() const;
    // The same visit drawn with the same content (all but the selection).
    bool shows(const Visit& visit, bool current, std::optional<PrescriptionStatus> rx, bool canRename) const;
    // The beam travels (only on the current card, while motion is on).
    bool beamAnimated() const;
    double beamProgress() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Look {
        QColor fill;
        QColor border;
        double borderWidth = 0;
    };
    Look lookOf(bool selected) const;

    bool dark_;
    bool selected_;
    bool current_;
    Visit visit_;
    std::optional<PrescriptionStatus> rx_;
    bool placeholder_ = false;
    Look from_;
    Look to_;
    AnimatedValue* fade_;
    QLabel* title_;
    QLabel* date_;
    QString rxText_;
    QWidget* rename_ = nullptr;
    QWidget* delete_;
    QVariantAnimation* beam_ = nullptr;
};

// "Visits" with the count and the collapse chevron, the cards, a loading
// card while the list refreshes and the failure row with Retry. The
// collapse is read once from the preferences and stored on each toggle.
class VisitHistorySection : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QList<Visit> visits; // newest first
        std::optional<qint64> selectedId;
        std::optional<qint64> currentId;
        QHash<qint64, PrescriptionStatus> rx;
        VisitsRefreshStatus refresh = VisitsRefreshStatus::idle;
        bool canRename = false;
        friend bool operator==(const Inputs&, const Inputs&);
    };
    struct Callbacks {
        std::function<void(qint64)> select;
        std::function<void()> retry;
        std::function<void(const Visit&)> rename;
        std::function<void(const Visit&)> remove;
    };

    VisitHistorySection(ClinicPreferencesService* preferences, Callbacks callbacks, bool dark, QWidget* parent = nullptr);

    void setInputs(const Inputs& inputs);

    bool isCollapsed() const { return collapsed_.value_or(false); }
    void toggle();
    QList<VisitHistoryCard*> cards() const { return cards_; }
    Qv2Hover* header() const { return header_; }
    QLabel* emptyText() const { return empty_; }
    QWidget* skeleton() const { return skeleton_; }
    QWidget* failureRow() const { return failure_; }
    QWidget* failureRetry() const { return retry_; }
    // The list's height as laid out now; it follows the cards over 200 ms.
    int bodyHeight() const;

private:
    void rebuild();
    void applyCollapse();

    ClinicPreferencesService* preferences_;
    Callbacks callbacks_;
    bool dark_;
    std::optional<bool> collapsed_;
    Inputs inputs_;
    bool built_ = false;
    Qv2Hover* header_;
    Qv2SectionHeader* title_;
    AnimatedValue* chevron_;
    class Body;
    Body* body_;
    QVBoxLayout* bodyColumn_;
    QLabel* empty_ = nullptr;
    QWidget* skeleton_ = nullptr;
    QWidget* failure_;
    QWidget* retry_;
    QList<VisitHistoryCard*> cards_;
};

} // namespace orv
