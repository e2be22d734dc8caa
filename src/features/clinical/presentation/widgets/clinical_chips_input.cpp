/*
 * Edits a list of short texts as removable chips, with a text box, catalogue suggestions and a
 * "none known" toggle. The state is items_, declaredNone_ and the text still in the box. User
 * actions change that state, then call rebuild() to redraw the widgets from it and report() to
 * hand the value to the owner. Catalogue, language and palette changes call rebuild() alone, since
 * the value stays the same. Because rebuild() discards the chips, clicks on them are handled one
 * event-loop turn later.
 */
#include "features/clinical/presentation/widgets/clinical_chips_input.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/discard_widget.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"
#include "core/widgets/wrap_layout.h"
#include "features/catalogue/presentation/entry/clinical_catalogue_cubit.h"
#include "core/widgets/suggestion_chip.h"
#include "features/clinical/presentation/widgets/clinical_display_bits.h"
#include "features/clinical/presentation/widgets/clinical_editor_services.h"
#include "features/clinical/presentation/widgets/clinical_input_box.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

namespace {

// Counted after filtering, so names that do not match or are already listed use up no place.
constexpr int maxSuggestions = 12;

// A small icon-only button in one colour.
class GlyphButton : public QAbstractButton {
public:
    GlyphButton(QString icon, int box, int glyph, QWidget* parent)
        : QAbstractButton(parent), icon_(std::move(icon)), glyph_(glyph)
    {
        setFixedSize(box, box);
        setCursor(Qt::PointingHandCursor);
        // The button can be reached with Tab, but a click does not give it the focus.
        setFocusPolicy(Qt::TabFocus);
    }
    QColor fg, fill, border;
    double radius = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A default QColor is invalid, so a button given no fill, such as the chip's remove
        // button, paints its glyph alone.
        if (fill.isValid())
            paintBox(p, rect(), radius, underMouse() ? withOpacity(fill, 0.85) : fill, border);
        // Centres the glyph: a 40 pixel button with an 18 pixel glyph leaves 11 on each side.
        const QRectF box((width() - glyph_) / 2.0, (height() - glyph_) / 2.0, glyph_, glyph_);
        paintIcon(p, icon_, box, fg);
    }
    // The fill depends on underMouse() at paint time, so entering and leaving must each ask for a
    // repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QString icon_;
    int glyph_;
};

// Measuring and painting both use this font; if they differed, the size hints would no longer fit
// the text.
QFont chipFont(const QWidget* w) { return qv2Text(w, {.size = 12.5, .weight = weight::semibold}).font(w->font()); }

} // namespace

ClinicalListChip::ClinicalListChip(QString text, ClinicalChipTone tone, std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), tone_(tone)
{
    setObjectName(QStringLiteral("ClinicalListChip"));
    setToolTip(text_);
    if (onRemove) {
        auto* remove = new GlyphButton(icons::close(), 18, 12, this);
        connect(remove, &QAbstractButton::clicked, this, [onRemove = std::move(onRemove)] { onRemove(); });
        remove_ = remove;
    }
    // The size hint is the widest a chip gets; it may be squeezed narrower, and then the text is
    // elided.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    restyle();
}

QSize ClinicalListChip::sizeHint() const
{
    const QFontMetricsF fm(chipFont(this));
    // Must match the insets in paintEvent. A text 100 wide with a remove button gives 140: 10 of
    // padding, the text, a gap of 6, the button's 18 and 6 at the edge. The cap of 320 leaves such
    // a chip 280 for text, and the tooltip holds the whole of it.
    const int w = int(std::ceil(fm.horizontalAdvance(text_))) + 20 + (remove_ ? 20 : 0);
    return {std::min(w, 320), int(std::ceil(fm.height())) + 10};
}

void ClinicalListChip::paintEvent(QPaintEvent*)
{
    const Qv2Pill pill = clinicalChipPill(this, tone_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBox(p, rect(), height() / 2.0, pill.bg);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRectF textBox = QRectF(rect()).adjusted(10, 0, -10, 0);
    if (remove_) {
        textBox.adjust(rtl ? 20 : 0, 0, rtl ? 0 : -20, 0);
        // Placed while painting, so the button follows the chip's current width and direction: at
        // width 140 it stands at x = 116, or at x = 6 from right to left.
        remove_->move(rtl ? 6 : width() - 6 - remove_->width(), (height() - remove_->height()) / 2);
    }
    p.setFont(chipFont(this));
    p.setPen(pill.fg);
    const QString shown = QFontMetricsF(p.font()).elidedText(text_, Qt::ElideRight, textBox.width());
    p.drawText(textBox, startEdgeTextFlags(layoutDirection(), shown), shown);
}

void ClinicalListChip::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        restyle();
}

void ClinicalListChip::restyle()
{
    // A chip built without a remove callback has no button, and the null pointer passes through
    // the cast. The constructor stores nothing but a GlyphButton here, which makes the static cast
    // valid.
    if (auto* remove = static_cast<GlyphButton*>(remove_)) {
        remove->fg = clinicalChipPill(this, tone_).fg;
        remove->setToolTip(AppLocalizations::of(locale()).clinicalListRemove());
        remove->setAccessibleName(remove->toolTip());
    }
    updateGeometry();
    update();
}

ClinicalNoneKnownToggle::ClinicalNoneKnownToggle(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("ClinicalNoneKnownToggle"));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ClinicalNoneKnownToggle::sizeHint() const
{
    const QFontMetricsF fm(chipFont(this));
    // The sum is padding 12, icon 16, gap 6, the text and padding 12. paintEvent relies on it: a
    // text 80 wide gives 126, and its text box is 126 - 46 = 80 in either direction.
    return {int(std::ceil(fm.horizontalAdvance(text()))) + 12 + 16 + 6 + 12, int(std::ceil(fm.height())) + 12};
}

void ClinicalNoneKnownToggle::paintEvent(QPaintEvent*)
{
    const auto pal = Qv2Palette::of(this);
    const QColor green = QColor::fromRgba(brand::primaryDark);
    const bool on = isChecked();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0,
             on ? withOpacity(QColor::fromRgba(brand::primary), 0.14) : pal.btnGhostBg(),
             on ? green : pal.btnGhostBorder());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF icon(rtl ? width() - 12 - 16 : 12, (height() - 16) / 2.0, 16, 16);
    paintIcon(p, on ? icons::circleCheck() : QStringLiteral("circle"), icon, on ? green : pal.muted());
    p.setFont(chipFont(this));
    p.setPen(on ? green : pal.btnText());
    const QRectF textBox = rtl ? QRectF(12, 0, width() - 12 - 34, height()) : QRectF(34, 0, width() - 46, height());
    p.drawText(textBox, startEdgeTextFlags(layoutDirection(), text()), text());
}

ClinicalChipsInput::ClinicalChipsInput(const std::optional<Json>& value, ClinicalChipTone tone,
                                       std::optional<ClinicalSuggestionList> suggestions, bool hasError,
                                       ClinicalValueChanged onChange, QWidget* parent)
    : ClinicalEditor(parent), tone_(tone), onChange_(std::move(onChange))
{
    setObjectName(QStringLiteral("ClinicalChipsInput"));
    // Tells a stored empty list from no answer: {"items": []} opens with "none known" set, while a
    // missing value or one without an items array leaves it off.
    bool storedList = false;
    if (value && value->is_object()) {
        const auto it = value->find("items");
        if (it != value->end() && it->is_array()) {
            storedList = true;
            for (const auto& item : *it) {
                if (item.is_string())
                    items_.append(QString::fromStdString(item.get<std::string>()));
            }
        }
    }
    declaredNone_ = storedList && items_.isEmpty();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    chipsHost_ = new QWidget(this);
    chips_ = new WrapLayout(6, chipsHost_);
    column->addWidget(chipsHost_);

    auto* entry = new QWidget(this);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    box_ = new ClinicalInputBox({.onChanged =
                                     [this](const QString& text) {
                                         // Typing a real entry contradicts "none known"; blanks
                                         // alone do not. The rebuild then filters the suggestions
                                         // by the new text.
                                         if (!text.trimmed().isEmpty())
                                             declaredNone_ = false;
                                         rebuild();
                                         report();
                                     },
                                 .onSubmit =
                                     [this] {
                                         commit();
                                         // Keeps the cursor in the box, so several entries can be
                                         // typed one after another.
                                         box_->edit()->setFocus();
                                     }},
                                entry);
    box_->setHasError(hasError);
    box_->edit()->installEventFilter(this);
    auto* add = new GlyphButton(icons::plus(), 40, 18, entry);
    add->setObjectName(QStringLiteral("clinicalListAdd"));
    add->radius = 10;
    connect(add, &QAbstractButton::clicked, this, &ClinicalChipsInput::commit);
    add_ = add;
    row->addWidget(box_, 1);
    row->addWidget(add_);
    column->addWidget(entry);

    suggestionsHost_ = new QWidget(this);
    suggestions_ = new WrapLayout(6, suggestionsHost_);
    column->addWidget(suggestionsHost_);

    none_ = new ClinicalNoneKnownToggle(this);
    // Connected to clicked, which setChecked() does not emit, so rebuild() can set the check mark
    // without coming back into toggleNone().
    connect(none_, &QAbstractButton::clicked, this, &ClinicalChipsInput::toggleNone);
    column->addWidget(none_, 0, Qt::AlignLeading);

    if (suggestions)
        cubit_ = newClinicalCatalogueCubit();
    // The holder may be null even when suggestions were asked for; the suggestion row then stays
    // hidden. This comes after the other widgets are built because rebuild() uses them all, and
    // the connection comes before load() so that a state change during loading is seen.
    if (cubit_) {
        connect(cubit_.get(), &StateHolderBase::stateChanged, this, &ClinicalChipsInput::rebuild);
        cubit_->load(*suggestions == ClinicalSuggestionList::allergens ? CatalogueKind::allergens
                                                                       : CatalogueKind::chronicDiseases);
    }
    // Draws the stored value without reporting it, so opening the editor does not count as a
    // change.
    rebuild();
}

ClinicalChipsInput::~ClinicalChipsInput()
{
    // The holder was made for this editor alone, so it is closed along with it.
    if (cubit_)
        cubit_->close();
}

void ClinicalChipsInput::setHasError(bool hasError) { box_->setHasError(hasError); }

// Ignores case, so "dust" counts as listed once "Dust" is there, and the spelling entered first is
// kept.
bool ClinicalChipsInput::listed(const QString& text) const
{
    for (const auto& item : items_) {
        if (item.compare(text, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void ClinicalChipsInput::commit()
{
    const QString typed = box_->text().trimmed();
    // Leaving an empty box also ends up here; returning early avoids a report when nothing was
    // entered.
    if (typed.isEmpty())
        return;
    // A duplicate is not added, but the box is still cleared. Adding comes before clearing, so the
    // entry is already in items_ when the box goes empty.
    if (!listed(typed))
        items_.append(typed);
    declaredNone_ = false;
    box_->edit()->clear();
    rebuild();
    report();
}

void ClinicalChipsInput::pick(const QString& name)
{
    if (!listed(name))
        items_.append(name);
    declaredNone_ = false;
    // The typed text served as the filter: after typing "pen" and picking "Penicillin", just the
    // picked name is added.
    box_->edit()->clear();
    rebuild();
    report();
}

void ClinicalChipsInput::removeAt(int index)
{
    // Calls arrive through a timer, so the list may have become shorter since the click.
    if (index < 0 || index >= items_.size())
        return;
    items_.removeAt(index);
    rebuild();
    report();
}

void ClinicalChipsInput::toggleNone()
{
    // The click has already flipped the button's own check mark; this flag is what gets reported,
    // and rebuild() sets the mark from it.
    declaredNone_ = !declaredNone_;
    rebuild();
    report();
}

void ClinicalChipsInput::report()
{
    if (!onChange_)
        return;
    QStringList list = items_;
    // Text not yet committed is part of the value, so a save made while typing does not lose it:
    // with "Dust" listed and " pollen " in the box, the report holds "Dust" and "pollen".
    const QString typed = box_->text().trimmed();
    if (!typed.isEmpty() && !listed(typed))
        list.append(typed);
    // No entries and no declaration means unanswered, reported as no value. With the declaration
    // the code goes on and reports an empty items array, which the constructor reads back as "none
    // known".
    if (list.isEmpty() && !declaredNone_) {
        onChange_(std::nullopt);
        return;
    }
    Json items = Json::array();
    for (const auto& item : list)
        items.push_back(item.toStdString());
    onChange_(Json{{"items", items}});
}

QStringList ClinicalChipsInput::suggestionNames() const
{
    // Read back from the layout, so the names are the ones on offer now, after filtering and the
    // limit.
    QStringList names;
    for (int i = 0; i < suggestions_->count(); ++i) {
        if (auto* chip = qobject_cast<QAbstractButton*>(suggestions_->itemAt(i)->widget()))
            names << chip->text();
    }
    return names;
}

bool ClinicalChipsInput::eventFilter(QObject* watched, QEvent* e)
{
    // Losing focus commits what was typed; deferred, so a click on a chip
    // or the toggle is handled on the state before the commit.
    if (watched == box_->edit() && e->type() == QEvent::FocusOut) {
        QPointer<ClinicalChipsInput> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->commit();
        });
    }
    // The event is passed on, so the text box still does its own focus handling.
    return ClinicalEditor::eventFilter(watched, e);
}

void ClinicalChipsInput::changeEvent(QEvent* e)
{
    ClinicalEditor::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        rebuild();
}

void ClinicalChipsInput::rebuild()
{
    const auto& l = AppLocalizations::of(locale());
    const auto pal = Qv2Palette::of(this);
    // takeAt() gives up the layout item but not the widget it holds, so both have to be released.
    while (auto* item = chips_->takeAt(0)) {
        discardWidget(item->widget());
        delete item;
    }
    for (int i = 0; i < items_.size(); ++i) {
        // The index stays right for the chip's lifetime, as any change to the list rebuilds the
        // chips. Removal waits for the next event-loop turn because it discards the very chip
        // whose click is still being handled.
        auto* chip = new ClinicalListChip(items_[i], tone_, [this, i] {
            QTimer::singleShot(0, this, [this, i] { removeAt(i); });
        }, chipsHost_);
        chips_->addWidget(chip);
    }
    chipsHost_->setVisible(!items_.isEmpty());

    box_->setHint(l.clinicalListHint());
    auto* add = static_cast<GlyphButton*>(add_);
    add->fg = QColor::fromRgba(brand::primaryDark);
    add->fill = withOpacity(QColor::fromRgba(brand::primary), 0.14);
    add->border = withOpacity(QColor::fromRgba(brand::primary), 0.5);
    add->setToolTip(l.clinicalListAdd());
    add->setAccessibleName(l.clinicalListAdd());
    add->update();

    while (auto* item = suggestions_->takeAt(0)) {
        discardWidget(item->widget());
        delete item;
    }
    if (cubit_) {
        // In any other state of the holder no chips are made and the row is hidden below.
        if (const auto* loaded = std::get_if<ClinicalCatalogueLoaded>(&cubit_->state())) {
            const QString query = box_->text().trimmed().toLower();
            const Qv2Pill pill = clinicalChipPill(this, tone_);
            int shown = 0;
            // An empty box offers the catalogue's choices; typed text searches all its items
            // instead, matching anywhere in the name and ignoring case.
            for (const auto& item : query.isEmpty() ? loaded->choices : loaded->items) {
                if (shown == maxSuggestions)
                    break;
                const QString lower = item.name.toLower();
                if ((!query.isEmpty() && !lower.contains(query)) || listed(item.name))
                    continue;
                auto* chip = new SuggestionChip(item.name, Qv2Pill{pal.btnGhostBg(), pill.fg}, pal.btnGhostBorder(), true,
                                                suggestionsHost_);
                // Copied for the click handler, because the loop's item belongs to the holder's
                // state, which may be replaced before the click.
                const QString name = item.name;
                connect(chip, &QAbstractButton::clicked, this, [this, name] {
                    QTimer::singleShot(0, this, [this, name] { pick(name); });
                });
                suggestions_->addWidget(chip);
                ++shown;
            }
        }
    }
    suggestionsHost_->setVisible(suggestions_->count() > 0);

    none_->setText(l.clinicalNoneKnown());
    none_->setChecked(declaredNone_);
    // Offered while no entry is listed; text still being typed does not hide it.
    none_->setVisible(items_.isEmpty());
    none_->updateGeometry();
    updateGeometry();
}

} // namespace orv
