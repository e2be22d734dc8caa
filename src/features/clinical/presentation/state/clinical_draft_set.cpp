/*
 * Keeps the unsaved values of a clinical form and works out which of them are invalid. Changing a
 * draft or replacing the stages rebuilds the whole error table, which the read methods then look
 * up. Saving checks again and records the drafts one by one through the caller's action. It
 * suspends at each record, so stages and drafts may change in between; it therefore walks a copy
 * and looks each field up afresh.
 */
#include "features/clinical/presentation/state/clinical_draft_set.h"

#include "clinical_data/components/clinical_validation_error.h"
#include "clinical_data/components/component_registry.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"

namespace orv {

namespace {
bool arabic(const QLocale& locale) { return locale.language() == QLocale::Arabic; }

// The engine words its limits in Latin digits: the Arabic message shows them
// in Arabic ones, a point between two digits as the Arabic decimal separator.
QString arabicMessage(const QString& text)
{
    // Digits go first, because the test below recognises Arabic-Indic ones: "36.5" becomes "٣٦.٥"
    // and then "٣٦٫٥".
    QString out = arabicizeDigits(text);
    const auto digit = [](QChar c) { return c.unicode() >= 0x0660 && c.unicode() <= 0x0669; };
    // These bounds guarantee a neighbour on both sides, so a point that ends the text stays a
    // point and texts under three characters are left alone.
    for (qsizetype i = 1; i + 1 < out.size(); ++i) {
        if (out.at(i) == QLatin1Char('.') && digit(out.at(i - 1)) && digit(out.at(i + 1)))
            out[i] = QChar(0x066B);
    }
    return out;
}
} // namespace

void ClinicalDraftSet::setStages(QList<clinical::StageView> stages, const QLocale& locale)
{
    stages_ = std::move(stages);
    computeErrors(locale);
}

// The result points into stages_, so it holds until the next setStages; save() copies the version
// out before it suspends.
const clinical::ComponentView* ClinicalDraftSet::offered(const QString& componentId) const
{
    for (const auto& stage : stages_) {
        for (const auto& component : stage.components) {
            if (component.componentId == componentId)
                return &component;
        }
    }
    return nullptr;
}

void ClinicalDraftSet::change(const QString& componentId, const std::optional<Json>& value, const QLocale& locale)
{
    const auto it = std::find_if(drafts_.begin(), drafts_.end(), [&](const auto& d) { return d.first == componentId; });
    if (!value) {
        if (it != drafts_.end())
            drafts_.erase(it);
    } else if (it != drafts_.end()) {
        // Replaced in place, so a draft that is changed again keeps its turn in the save order.
        it->second = *value;
    } else {
        drafts_.append({componentId, *value});
    }
    computeErrors(locale);
}

std::optional<Json> ClinicalDraftSet::draft(const QString& componentId) const
{
    for (const auto& [id, value] : drafts_) {
        if (id == componentId)
            return value;
    }
    return std::nullopt;
}

std::optional<QString> ClinicalDraftSet::error(const QString& componentId) const
{
    const auto it = errors_.constFind(componentId);
    if (it == errors_.constEnd())
        return std::nullopt;
    return *it;
}

QStringList ClinicalDraftSet::draftIds() const
{
    QStringList ids;
    for (const auto& d : drafts_)
        ids << d.first;
    return ids;
}

void ClinicalDraftSet::computeErrors(const QLocale& locale)
{
    // Starting from empty drops the errors of removed drafts and words the remaining ones in the
    // given language.
    errors_.clear();
    const QDateTime now = clock_->now();
    for (const auto& [id, value] : drafts_) {
        // A field no longer offered is not checked here: the save drops it.
        const clinical::ComponentView* component = offered(id);
        if (!component)
            continue;
        // A version without a definition has no validator: its draft gets no error, and save()
        // still hands it to the record action.
        const clinical::ComponentDefinition* definition = clinical::componentFor(id, component->version);
        if (!definition)
            continue;
        try {
            (void)definition->validate(value, now);
        } catch (const clinical::ClinicalValidationError& e) {
            errors_.insert(id, arabic(locale) ? arabicMessage(e.messageAr()) : e.messageEn());
        } catch (...) {
            // Anything else the engine throws must not leave Save stuck.
            errors_.insert(id, AppLocalizations::of(locale).clinicalUnexpectedError());
        }
    }
}

std::optional<int> ClinicalDraftSet::stageHoldingError() const
{
    // The index is into stages(). Errors exist just for offered components, so there is a result
    // whenever errors_ is not empty.
    for (int i = 0; i < stages_.size(); ++i) {
        for (const auto& component : stages_[i].components) {
            if (errors_.contains(component.componentId))
                return i;
        }
    }
    return std::nullopt;
}

QCoro::Task<ClinicalDraftSet::SaveOutcome> ClinicalDraftSet::save(ClinicalRecordAction record, QLocale locale)
{
    // Validation depends on the current time, so the errors of the last change may be out of date.
    computeErrors(locale);
    if (!errors_.isEmpty())
        co_return SaveOutcome::invalid;
    if (drafts_.isEmpty())
        co_return SaveOutcome::nothing;
    const QList<std::pair<QString, Json>> entries = drafts_;
    bool dropped = false;
    for (const auto& [id, value] : entries) {
        // Looked up among the stages of this moment: a live update may have
        // taken the field away while an earlier record was waiting.
        const clinical::ComponentView* component = offered(id);
        if (!component) {
            // The draft stays for now: if a later record fails, save() returns early and this
            // value is still in the set.
            dropped = true;
            continue;
        }
        const int version = component->version;
        try {
            auto stored = record(id, version, value);
            co_await std::move(stored);
        } catch (...) {
            computeErrors(locale);
            co_return SaveOutcome::failed;
        }
        drafts_.removeIf([&id](const auto& d) { return d.first == id; });
        editing_.remove(id);
    }
    if (dropped) {
        // Reached once no record has failed. A field that came back in the meantime is offered
        // again, so its draft is kept.
        for (const auto& [id, value] : entries) {
            if (!offered(id)) {
                drafts_.removeIf([&id](const auto& d) { return d.first == id; });
                editing_.remove(id);
            }
        }
    }
    computeErrors(locale);
    co_return dropped ? SaveOutcome::partlySaved : SaveOutcome::saved;
}

} // namespace orv
