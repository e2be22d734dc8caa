#pragma once
#include "core/clinical/resolve/view_types.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace orv {

// Stores one reading: completes when it is stored, throws otherwise.
using ClinicalRecordAction = std::function<QCoro::Task<>(QString componentId, int componentVersion, Json value)>;

// The values a clinical form changed and has not recorded yet, shared by the
// record sheet and the Clinical tab: drafts in the order they were first
// changed, the components whose collected value the user chose to change,
// and the validation message of every invalid draft, recomputed on every
// change. Each draft is checked, and recorded, against its own component.
class ClinicalDraftSet {
public:
    enum class SaveOutcome {
        nothing,     // no drafts
        invalid,     // errors stand; nothing was recorded
        failed,      // a record failed; the readings stored before it are gone from the drafts
        saved,       // every draft was recorded
        partlySaved, // the offered drafts were recorded; drafts of fields no longer offered were dropped
    };

    explicit ClinicalDraftSet(const Clock& clock) : clock_(&clock) {}
    // "Today" of the screen's dates and ages.
    const Clock& clock() const { return *clock_; }

    // The stages on offer; drafts of components no longer among them stay
    // until a save drops them.
    void setStages(QList<clinical::StageView> stages, const QLocale& locale);
    const QList<clinical::StageView>& stages() const { return stages_; }

    // A missing value removes the draft; any other replaces it.
    void change(const QString& componentId, const std::optional<Json>& value, const QLocale& locale);
    void edit(const QString& componentId) { editing_.insert(componentId); }

    std::optional<Json> draft(const QString& componentId) const;
    bool isEditing(const QString& componentId) const { return editing_.contains(componentId); }
    std::optional<QString> error(const QString& componentId) const;
    bool isEmpty() const { return drafts_.isEmpty(); }
    QStringList draftIds() const;
    const QHash<QString, QString>& errors() const { return errors_; }

    void computeErrors(const QLocale& locale);
    // The first offered stage holding a component with an error, if any.
    std::optional<int> stageHoldingError() const;

    // Checks every draft, then records them one at a time in the order they
    // were changed, each removed from the drafts once stored.
    QCoro::Task<SaveOutcome> save(ClinicalRecordAction record, QLocale locale);

private:
    const clinical::ComponentView* offered(const QString& componentId) const;

    const Clock* clock_;
    QList<clinical::StageView> stages_;
    QList<std::pair<QString, Json>> drafts_;
    QSet<QString> editing_;
    QHash<QString, QString> errors_;
};

} // namespace orv
