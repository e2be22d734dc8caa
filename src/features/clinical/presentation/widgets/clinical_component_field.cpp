/*
 * Shows one clinical component in one of several forms and carries edits back to the screen. The
 * constructor and setInputs() store the inputs, decide() turns them into a form, rebuild() makes
 * the widgets for that form under a fresh content_, and refreshFrame() fills in the texts and
 * colours. Labels are therefore created empty, and a change of language or palette repeats just
 * the last step. What the user types leaves through onChange_, a press on the change button
 * through onEdit_.
 */
#include "features/clinical/presentation/widgets/clinical_component_field.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/discard_widget.h"
#include "core/widgets/qv2_widgets/language_follow.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"
#include "core/widgets/text_button.h"
#include "core/widgets/wrap_layout.h"
#include "features/clinical/presentation/widgets/clinical_chips_input.h"
#include "features/clinical/presentation/widgets/clinical_display_bits.h"
#include "core/time/clock.h"
#include "features/clinical/presentation/widgets/clinical_field_spec.h"
#include "features/clinical/presentation/widgets/clinical_input_box.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orv {

namespace {

using clinical::ComponentMode;

// A bordered card filling the width.
class CollectedCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // A stroke is centred on its path, so the half pixel inset keeps a one pixel border inside the
    // widget: on a card 100 wide the path runs from 0.5 to 99.5.
    void paintEvent(QPaintEvent*) override
    {
        const auto pal = Qv2Palette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, pal.compCardBg(), pal.compCardBorder());
    }
};

} // namespace

// The clock is kept by address, so it must outlive the field.
ClinicalComponentField::ClinicalComponentField(clinical::ComponentView component, std::optional<Json> draft,
                                               bool editing, std::optional<QString> error,
                                               ClinicalValueChanged onChange, std::function<void()> onEdit,
                                               const Clock& clock, QWidget* parent)
    : QWidget(parent), component_(std::move(component)), draft_(std::move(draft)), editing_(editing),
      error_(std::move(error)), onChange_(std::move(onChange)), onEdit_(std::move(onEdit)), clock_(&clock),
      column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("ClinicalComponentField"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(6);
    rebuild();
}

void ClinicalComponentField::setInputs(clinical::ComponentView component, std::optional<Json> draft, bool editing,
                                       std::optional<QString> error)
{
    const bool sameComponent = component.componentId == component_.componentId;
    component_ = std::move(component);
    draft_ = std::move(draft);
    editing_ = editing;
    error_ = std::move(error);
    // shows_ still holds the form on screen while decide() reads the new inputs. If both are the
    // editor of the same component, as when just an error arrives, the editor stays with its typed
    // text and gets the error flag; the new draft is stored but not pushed into it. In other
    // cases, even when the form is unchanged, the content is built anew.
    if (sameComponent && decide() == shows_ && shows_ == Shows::editor && editor_) {
        editor_->setHasError(error_.has_value());
        refreshFrame();
        return;
    }
    rebuild();
}

ClinicalComponentField::Shows ClinicalComponentField::decide() const
{
    // This test comes first because collectedValue() and makeEditor() use the spec without a null
    // check, and they run only for forms chosen further down.
    if (!clinicalFieldSpec(component_.componentId))
        return Shows::unsupported;
    if (!component_.readable)
        return Shows::redacted;
    // A draft has the same effect as the editing flag: a reference component that has one falls
    // through to the editor if it is writable, so the draft is not hidden behind the recorded
    // value.
    if (component_.mode == ComponentMode::reference && !editing_ && !draft_)
        return Shows::collected;
    // Reached with editing on or a draft present too, so neither can open an editor on a component
    // that may not be written.
    if (!component_.writable)
        return Shows::readOnlyEmpty;
    return Shows::editor;
}

QString ClinicalComponentField::errorText() const
{
    // isHidden() asks about the label's own flag; isVisible() would also be false while the field
    // or a window above it is not shown yet.
    return errorLabel_ && !errorLabel_->isHidden() ? errorLabel_->text() : QString();
}

void ClinicalComponentField::rebuild()
{
    discardWidget(content_);
    content_ = new QWidget(this);
    // These pointed into the content just discarded. Forms that lack a part leave its pointer
    // null, which refreshFrame() and errorText() test for.
    label_ = nullptr;
    labelRow_ = nullptr;
    errorLabel_ = nullptr;
    editor_ = nullptr;
    shows_ = decide();
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column_->addWidget(content_);

    // The placeholder words itself and gets no label row, so label_ stays null and a later
    // refreshFrame() skips it.
    if (shows_ == Shows::unsupported) {
        column->addWidget(new ClinicalUnsupportedField(content_));
        return;
    }
    labelRow_ = new QWidget(content_);
    auto* labelRow = new QHBoxLayout(labelRow_);
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(8);
    label_ = styledLabel(QString(), {}, labelRow_);
    labelRow->addWidget(label_);
    const bool badge = shows_ == Shows::collected || shows_ == Shows::editor;
    if (badge)
        labelRow->addWidget(new ClinicalSyncBadge(component_.syncState, labelRow_));
    labelRow->addStretch(1);
    column->addWidget(labelRow_);

    switch (shows_) {
    case Shows::redacted:
        column->addWidget(new ClinicalRedactedValue(content_), 0, Qt::AlignLeading);
        break;
    case Shows::collected:
        column->addWidget(collectedValue());
        break;
    case Shows::readOnlyEmpty: {
        auto* empty = styledLabel(QString(), {}, content_);
        empty->setObjectName(QStringLiteral("clinicalNothingRecorded"));
        column->addWidget(empty);
        break;
    }
    case Shows::editor:
        editor_ = makeEditor();
        column->addWidget(editor_);
        errorLabel_ = styledLabel(QString(), {}, content_);
        errorLabel_->setObjectName(QStringLiteral("clinicalFieldError"));
        errorLabel_->setWordWrap(true);
        column->addWidget(errorLabel_);
        break;
    case Shows::unsupported:
        break;
    }
    refreshFrame();
}

QWidget* ClinicalComponentField::collectedValue()
{
    const auto* spec = clinicalFieldSpec(component_.componentId);
    auto* card = new CollectedCard(content_);
    card->setObjectName(QStringLiteral("clinicalCollectedValue"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 8, 10);
    row->setSpacing(8);
    auto* body = new QWidget(card);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // An empty list yields no chips and takes the text branch below, where refreshFrame() writes
    // the value or a dash.
    const QStringList items =
        spec->inputKind == ClinicalInputKind::textList ? clinicalListItems(component_.value) : QStringList();
    if (!items.isEmpty()) {
        auto* host = new QWidget(body);
        auto* wrap = new WrapLayout(6, host);
        for (const auto& item : items)
            wrap->addWidget(new ClinicalListChip(item, spec->chipTone, {}, host));
        column->addWidget(host);
    } else {
        auto* value = styledLabel(QString(), {}, body);
        value->setObjectName(QStringLiteral("clinicalValueText"));
        value->setWordWrap(true);
        column->addWidget(value);
    }
    if (component_.qualityTier && spec->showsTierCaption)
        column->addWidget(new ClinicalTierCaption(component_.qualityTier, body));
    row->addWidget(body, 1);
    if (component_.writable) {
        auto* change = new TextButton(QString(), QColor::fromRgba(brand::primaryDark), 13, card);
        change->setObjectName(QStringLiteral("clinicalChange"));
        connect(change, &QAbstractButton::clicked, this, [this] {
            if (onEdit_)
                onEdit_();
        });
        row->addWidget(change, 0, Qt::AlignVCenter);
    }
    return card;
}

ClinicalEditor* ClinicalComponentField::makeEditor()
{
    const auto* spec = clinicalFieldSpec(component_.componentId);
    // The draft wins over the recorded value whenever there is one, so a rebuilt editor starts
    // from the latest edit the screen passed in.
    const std::optional<Json> start = draft_ ? draft_ : component_.value;
    const bool hasError = error_.has_value();
    auto onChange = [this](const std::optional<Json>& v) {
        if (onChange_)
            onChange_(v);
    };
    switch (spec->inputKind) {
    case ClinicalInputKind::date:
        return new ClinicalDateInput(start, hasError, onChange, *clock_, content_);
    case ClinicalInputKind::age:
        return new ClinicalAgeInput(start, hasError, onChange, *clock_, content_);
    case ClinicalInputKind::text:
        return new ClinicalTextInput(start, hasError, spec->multiline, onChange, content_);
    case ClinicalInputKind::textList:
        return new ClinicalChipsInput(start, spec->chipTone, spec->suggestions, hasError, onChange, content_);
    case ClinicalInputKind::integer:
    case ClinicalInputKind::decimal:
        break;
    }
    // valueKey is dereferenced unchecked, so the spec of a number field has to name one.
    auto* input = new ClinicalNumberInput(start, *spec->valueKey, spec->inputKind == ClinicalInputKind::decimal,
                                          spec->unitText(locale()), hasError, onChange, content_);
    // The unit is text in the user's language and sits inside the box, which refreshFrame() does
    // not touch, so it is renewed here. The lambda keeps the spec pointer, which must stay valid
    // as long as the input.
    reapplyOnLanguageChange(input, [input, spec] { input->box()->setUnit(spec->unitText(input->locale())); });
    return input;
}

void ClinicalComponentField::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Direction matters as well as language and palette, since the value text is kept at the start
    // edge.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange
        || e->type() == QEvent::LayoutDirectionChange)
        refreshFrame();
}

// One pass serves each form: the named labels and the button are looked up under content_, and a
// lookup that finds nothing skips its block.
void ClinicalComponentField::refreshFrame()
{
    const auto pal = Qv2Palette::of(this);
    const auto& l = AppLocalizations::of(locale());
    if (label_) {
        applyTextStyle(label_, qv2Text(this, {.size = 13, .weight = weight::bold, .color = &Qv2Palette::heading}));
        label_->setText(clinicalLabel(locale(), component_.labelAr, component_.labelEn));
        if (editor_)
            nameByLabel(label_, editor_);
    }
    if (auto* empty = content_->findChild<QLabel*>(QStringLiteral("clinicalNothingRecorded"))) {
        auto style = qv2Text(this, {.size = 13, .color = &Qv2Palette::muted});
        applyTextStyle(empty, style);
        // Set after the style, whose font would otherwise replace the italic one.
        QFont f = empty->font();
        f.setItalic(true);
        empty->setFont(f);
        empty->setText(l.clinicalNothingRecorded());
    }
    if (auto* value = content_->findChild<QLabel*>(QStringLiteral("clinicalValueText"))) {
        applyTextStyle(value, qv2Text(this, {.size = 17, .weight = weight::bold, .color = &Qv2Palette::text}));
        value->setText(clinicalValueText(locale(), component_.componentId, component_.value, *clock_)
                           .value_or(QStringLiteral("—")));
        keepTextAtStartEdge(value);
    }
    if (auto* change = content_->findChild<TextButton*>(QStringLiteral("clinicalChange"))) {
        change->setText(l.clinicalChange());
        change->updateGeometry();
    }
    if (errorLabel_) {
        applyTextStyle(errorLabel_, qv2Text(this, {.size = 12, .weight = weight::medium, .color = pal.pillRed().fg}));
        errorLabel_->setText(error_.value_or(QString()));
        errorLabel_->setVisible(error_.has_value());
    }
}

} // namespace orv
