/*
 * Turns what is typed into JSON values for the owner. Each editor seeds its inner field from the
 * value it is given, then reports edits through its callback as an object with one key, or as
 * nullopt when there is nothing to store. An age is reported as a date, so the age and date
 * editors share one stored form. Errors travel the other way: the owner calls setHasError, which
 * changes the marking and leaves the typed text alone.
 */
#include "features/clinical/presentation/widgets/clinical_editors.h"

#include "core/clinical/age/clinical_age.h"
#include "core/forms/date_input_field.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/time/clock.h"
#include "core/widgets/discard_widget.h"
#include "core/widgets/shared_controls.h"
#include "features/chief_complaints/presentation/entry/chief_complaints_cubit.h"
#include "features/chief_complaints/presentation/entry/chief_complaint_suggestions.h"
#include "features/clinical/presentation/widgets/clinical_editor_services.h"
#include "features/clinical/presentation/widgets/clinical_field_spec.h"
#include "features/clinical/presentation/widgets/clinical_input_box.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orv {

namespace {

// The pointer leads into the caller's value and lasts only as long as that value. An absent value,
// a non-object and a missing key all give null, so callers need a single check.
const Json* clinicalEditorsMember(const std::optional<Json>& value, const std::string& key)
{
    if (!value || !value->is_object())
        return nullptr;
    const auto it = value->find(key);
    return it == value->end() ? nullptr : &*it;
}

// A missing or non-string member gives an empty string, which leaves the box blank.
QString textMember(const std::optional<Json>& value, const char* key)
{
    const auto* m = clinicalEditorsMember(value, key);
    return m && m->is_string() ? QString::fromStdString(m->get<std::string>()) : QString();
}

// The class matches one character, not a whole number: Western, Arabic-Indic or Extended
// Arabic-Indic digits. It holds no minus sign.
const QRegularExpression& digits()
{
    static const QRegularExpression re(QStringLiteral("[0-9\u0660-\u0669\u06F0-\u06F9]"));
    return re;
}

// The point as typed: ".", "," or the Arabic decimal separator.
const QRegularExpression& digitsAndPoint()
{
    static const QRegularExpression re(QStringLiteral("[0-9\u0660-\u0669\u06F0-\u06F9.,\u066B]"));
    return re;
}

// Constructing the layout with the widget also installs it there, so call this once per widget and
// only when it has no layout yet.
QVBoxLayout* bareColumn(QWidget* w, int spacing = 8)
{
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

} // namespace

// A comma is a decimal point here, not a thousands separator: "1,234" is read as "1.234", while
// "1,234.5" ends up with two points and gives none.
std::optional<double> clinicalDecimalOrNull(const QString& text)
{
    QString point = text;
    point.replace(QChar(0x066B), QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    // A second point makes no number: the field shows its error, nothing is dropped.
    if (point.count(QLatin1Char('.')) > 1)
        return std::nullopt;
    return StringLocalization::toDoubleOrNull(point);
}

ClinicalDateInput::ClinicalDateInput(const std::optional<Json>& value, bool hasError, ClinicalValueChanged onChange,
                                     const Clock& clock, QWidget* parent)
    : ClinicalEditor(parent)
{
    setObjectName(QStringLiteral("ClinicalDateInput"));
    // Today as the engine's definition reads it: the UTC date.
    const QDate today = clock.now().toUTC().date();
    DateInputSettings settings;
    if (const auto* date = clinicalEditorsMember(value, "date"); date && date->is_string())
        settings.value = QString::fromStdString(date->get<std::string>());
    // 130 is not a multiple of four, so from a 29 February the lower bound lands on 28 February.
    settings.firstDate = today.addYears(-130);
    settings.lastDate = today;
    settings.today = today;
    settings.hasError = hasError;
    settings.onChanged = [this, onChange = std::move(onChange)](const std::optional<QString>& text) {
        // The field takes back its owner's value once focus leaves it: that
        // value is what was typed, not what the field started from.
        auto next = field_->settings();
        next.value = text;
        // The typed text is stored before the owner hears of it. An owner that answers with
        // setHasError works on a copy of these settings, and would otherwise put the older value
        // back.
        field_->setSettings(next);
        if (!onChange)
            return;
        if (text)
            onChange(Json{{"date", toStd(*text)}});
        else
            onChange(std::nullopt);
    };
    field_ = new DateInputField(settings, this);
    bareColumn(this)->addWidget(field_);
}

void ClinicalDateInput::setHasError(bool hasError)
{
    auto s = field_->settings();
    // An unchanged flag returns early, so a repeated validation does not push the settings into
    // the field again.
    if (s.hasError == hasError)
        return;
    // The value is what was typed: an impossible date keeps its digits beside its message.
    s.hasError = hasError;
    field_->setSettings(s);
}

ClinicalAgeInput::ClinicalAgeInput(const std::optional<Json>& value, bool hasError, ClinicalValueChanged onChange,
                                   const Clock& clock, QWidget* parent)
    : ClinicalEditor(parent), onChange_(std::move(onChange)), clock_(&clock)
{
    setObjectName(QStringLiteral("ClinicalAgeInput"));
    QString start;
    if (value) {
        // Only a date is stored, so the age and its unit are worked out again from the clock. A
        // value with no readable date leaves the box empty and the switch on years.
        if (const auto date = clinicalValueDate(*value)) {
            const auto age = ageFromDateOfBirth(*date, clock);
            start = QString::number(age.value);
            months_ = age.months;
        }
    }
    box_ = new ClinicalInputBox({.text = start,
                                 .allowed = digits(),
                                 .keyboard = Qt::ImhDigitsOnly,
                                 .onChanged = [this](const QString&) { report(); }},
                                this);
    box_->setHasError(hasError);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(box_, 1);
    // This comes last because relabel() writes the hint into box_, adds the switch to the layout
    // and reads months_ for the selected side.
    relabel();
}

void ClinicalAgeInput::setHasError(bool hasError) { box_->setHasError(hasError); }

void ClinicalAgeInput::changeEvent(QEvent* e)
{
    ClinicalEditor::changeEvent(e);
    // The captions are fixed when the switch is built, so a new language needs a new switch.
    if (e->type() == QEvent::LocaleChange)
        relabel();
}

void ClinicalAgeInput::relabel()
{
    const auto& l = AppLocalizations::of(locale());
    box_->setHint(l.clinicalAgeHint());
    // unit_ is null on the first call and the old switch on later ones. The choice lives in
    // months_ and the digits in box_, so both survive the rebuild.
    discardWidget(unit_);
    unit_ = new SegmentedPill({.leftLabel = l.clinicalAgeYearsUnit(),
                               .rightLabel = l.clinicalAgeMonthsUnit(),
                               .leftSelected = !months_,
                               .onLeft = [this] { chooseMonths(false); },
                               .onRight = [this] { chooseMonths(true); }},
                              this);
    unit_->setObjectName(QStringLiteral("clinicalAgeUnit"));
    layout()->addWidget(unit_);
}

// Changing the unit keeps the digits but changes their meaning: 18 years becomes 18 months.
// months_ must therefore be set before report(), which works out a new date from it.
void ClinicalAgeInput::chooseMonths(bool months)
{
    if (months == months_)
        return;
    months_ = months;
    unit_->setLeftSelected(!months);
    report();
}

void ClinicalAgeInput::report()
{
    if (!onChange_)
        return;
    const auto n = StringLocalization::toIntOrNull(box_->text().trimmed());
    // Zero is a valid age, for a newborn. 100000 still passes and 100001 reports no value, though
    // the digits stay in the box. The upper bound also keeps the cast to int below in range.
    if (!n || *n < 0 || *n > 100000) {
        onChange_(std::nullopt);
        return;
    }
    const QDate born = estimatedDateOfBirth(ClinicalAge{int(*n), months_}, *clock_);
    onChange_(Json{{"date", toStd(born.toString(Qt::ISODate).left(10))}});
}

ClinicalTextInput::ClinicalTextInput(const std::optional<Json>& value, bool hasError, bool withSuggestions,
                                     ClinicalValueChanged onChange, QWidget* parent)
    : ClinicalEditor(parent), onChange_(std::move(onChange))
{
    setObjectName(withSuggestions ? QStringLiteral("ClinicalComplaintInput") : QStringLiteral("ClinicalTextInput"));
    const QString start = textMember(value, "text");
    box_ = new ClinicalInputBox({.text = start, .onChanged = [this](const QString& t) { changed(t); }}, this);
    box_->setHasError(hasError);
    auto* column = bareColumn(this);
    column->addWidget(box_);
    // The cubit can be null even when suggestions are wanted, if no factory is installed. The
    // editor then works as a plain text box, which is why later uses check cubit_.
    if (withSuggestions)
        cubit_ = newChiefComplaintsCubit();
    if (cubit_) {
        // The starting text is set as the filter before loading begins, so the suggestions are
        // narrowed by it from the start.
        cubit_->filter(start);
        cubit_->load();
        suggestionsView_ = new ChiefComplaintSuggestions(*cubit_, [this](const QString& name) {
            // A picked name goes into the box rather than straight to onChange_, so the box and
            // the reported value do not drift apart.
            box_->setTextAsTyped(name);
        }, this);
        column->addWidget(suggestionsView_);
    }
}

ClinicalTextInput::~ClinicalTextInput()
{
    // The holder was made for this editor alone, so the editor also closes it.
    if (cubit_)
        cubit_->close();
}

void ClinicalTextInput::setHasError(bool hasError) { box_->setHasError(hasError); }

void ClinicalTextInput::changed(const QString& text)
{
    if (onChange_) {
        // Trimming only decides whether there is anything to store. " cough " is reported with its
        // spaces, while spaces alone count as no value.
        if (text.trimmed().isEmpty())
            onChange_(std::nullopt);
        else
            onChange_(Json{{"text", toStd(text)}});
    }
    if (cubit_)
        cubit_->filter(text);
}

ClinicalNumberInput::ClinicalNumberInput(const std::optional<Json>& value, QString valueKey, bool decimal, QString unit,
                                         bool hasError, ClinicalValueChanged onChange, QWidget* parent)
    : ClinicalEditor(parent), valueKey_(std::move(valueKey)), decimal_(decimal)
{
    setObjectName(QStringLiteral("ClinicalNumberInput"));
    QString start;
    if (const auto* n = clinicalEditorsMember(value, toStd(valueKey_))) {
        // A decimal field accepts a JSON number of either form. An integer field accepts only
        // whole ones: 72.0 starts as "72", but 98.6 leaves the box empty, as does text stored
        // under the key.
        if (decimal_ && n->is_number())
            start = trimmedDecimal(n->get<double>());
        else if (const auto whole = decimal_ ? std::nullopt : clinicalWholeNumber(*n))
            start = QString::number(*whole);
    }
    box_ = new ClinicalInputBox(
        {.text = start,
         .unit = std::move(unit),
         .allowed = decimal_ ? digitsAndPoint() : digits(),
         .keyboard = decimal_ ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly,
         .onChanged =
             [this, onChange = std::move(onChange)](const QString& raw) {
                 if (!onChange)
                     return;
                 const QString text = raw.trimmed();
                 if (text.isEmpty()) {
                     onChange(std::nullopt);
                     return;
                 }
                 const std::string key = toStd(valueKey_);
                 if (decimal_) {
                     if (const auto d = clinicalDecimalOrNull(text)) {
                         // The number is written as floating even when typed whole: "70" is stored
                         // as 70.0.
                         onChange(Json{{key, *d}});
                         return;
                     }
                 } else if (const auto i = StringLocalization::toIntOrNull(text)) {
                     onChange(Json{{key, *i}});
                     return;
                 }
                 // Text that cannot be read stays under the same key as a string, for example
                 // "1.2.3" under "kg". Reporting nullopt instead would make a wrong entry look
                 // like an empty field.
                 onChange(Json{{key, toStd(text)}});
             }},
        this);
    box_->setHasError(hasError);
    bareColumn(this)->addWidget(box_);
}

void ClinicalNumberInput::setHasError(bool hasError) { box_->setHasError(hasError); }

} // namespace orv
