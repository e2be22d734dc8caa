/*
 * Builds the prescription tab, which holds either a read-only sheet or an editor with drug cards
 * beside a live preview. The editor keeps the lines as shared records: a card writes straight into
 * its record and calls back, and the editor then refreshes the column, the preview and the draft
 * report and asks for an interaction check if the catalogue ids changed. Saving, signing and
 * amending go out as events to the bloc, whose state changes come back to lock the column, show
 * toasts and end an amendment. Cards are matched to records by key, and their text inputs are
 * filled only when built.
 */
#include "features/prescribing/presentation/widgets/prescription_tab.h"

#include "core/widgets/qv2_widgets/field_look.h"
#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "features/prescribing/presentation/entry/prescription_bloc.h"
#include "features/prescribing/presentation/state/drug_labels.h"
#include "features/prescribing/presentation/widgets/drug_interaction_banner.h"
#include "features/prescribing/presentation/widgets/prescribing_bits.h"
#include "features/prescribing/presentation/widgets/prescription_preview.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/theme/rtl.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/language_follow.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/visit_draft_registry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QStyledItemDelegate>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

const AppLocalizations& prescriptionTabL10n(const QWidget* w) { return AppLocalizations::of(w->locale()); }


void styleCaption(QLabel* label, const QString& text)
{
    label->setText(text.toUpper());
    applyTextStyle(label, qv2Text(label, {.size = 10.5, .weight = weight::semibold,
                                          .color = Qv2Palette::of(label).muted(), .letterSpacing = 0.4}));
}

// The inputs of the drug cards share one sheet, set on the column.
std::optional<int> prescriptionTabAgeOf(const PatientFullProfile& p)
{
    // A missing age stays missing, so sign and submitAmend never send an unknown age as 0.
    return p.age ? std::optional<int>(int(*p.age)) : std::nullopt;
}

std::optional<QString> prescriptionTabGenderOf(const PatientFullProfile& p)
{
    // An empty gender goes out as no value at all, so the receiver does not have to tell an empty
    // string from a real one.
    return p.gender.isEmpty() ? std::nullopt : std::optional<QString>(p.gender);
}

void showToast(const QWidget* context, const PrescriptionToast& toast)
{
    switch (toast.kind) {
    case PrescriptionToast::Kind::success: AppSnackbar::success(context, toast.message); break;
    case PrescriptionToast::Kind::warning: AppSnackbar::warning(context, toast.message); break;
    case PrescriptionToast::Kind::error: AppSnackbar::error(context, toast.message); break;
    }
}

// The choices of a line: the known members, then a value the service sent
// that this client does not know, as it came, so it stays the line's choice
// until another is picked.
template <typename Member, std::size_t N, typename Label>
QStringList choiceLabels(const std::array<Member, N>& members, const DrugCoded<Member>& held, Label label)
{
    // The label order must match the member order, because choiceIndex and choiceAt translate
    // between the two by position alone. With three members, a known value gives three labels at 0
    // to 2, and an unknown one adds a fourth at 3.
    QStringList out;
    for (const Member m : members)
        out << label(m);
    if (!held.isKnown())
        out << label(held);
    return out;
}

// The held value's place in its list; an unknown one is the last choice.
template <typename Member, std::size_t N>
int choiceIndex(const std::array<Member, N>& members, const DrugCoded<Member>& held)
{
    // When nothing matches, find returns end(), so the result is N. For three members that is 3,
    // exactly the place where choiceLabels put the extra label.
    return int(std::find(members.begin(), members.end(), held.member) - members.begin());
}

// The picked choice: a member, or the line's unknown value again.
template <typename Member, std::size_t N>
DrugCoded<Member> choiceAt(const std::array<Member, N>& members, int index, const DrugCoded<Member>& unknown)
{
    // An index of N or more gives back the unknown value, and so does a negative one, since the
    // cast to an unsigned type turns -1 into a huge number. The array is therefore never read out
    // of range.
    return std::size_t(index) < N ? DrugCoded<Member>(members[std::size_t(index)]) : unknown;
}

// Hands a dialog's outcome to the modal around it, and does nothing when the content is not inside
// one. Three outcomes fit in the optional: true and false finish with that answer, and no value
// dismisses. The callers treat a missing answer as backing out, so dismissing must not be turned
// into false: for the load dialog, false means adding to the existing lines.
void prescriptionTabFinishModal(QWidget* content, std::optional<bool> answer)
{
    if (ResponsiveModal* modal = ResponsiveModal::of(content)) {
        if (answer)
            modal->finish(*answer);
        else
            modal->dismiss();
    }
}

// The rounded tile with one icon that heads both dialogs.
Qv2HoverBox* iconTile(QWidget* parent, QString icon, int side)
{
    // The painter keeps the parent pointer, which holds because the tile is the parent's child and
    // cannot outlive it. Radius and icon inset are both a quarter of the side: a tile of 36 gets
    // radius 9 and an 18-wide icon, a tile of 44 gets 11 and 22. The palette is read at each
    // paint, so a theme change needs no new tile.
    auto* tile = new Qv2HoverBox([parent, icon](QPainter& p, const QRect& r, bool, bool) {
        const Qv2Pill green = Qv2Palette::of(parent).greenChip();
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, QRectF(r), r.width() / 4.0, green.bg);
        paintIcon(p, icon, QRectF(r).adjusted(r.width() / 4.0, r.width() / 4.0, -r.width() / 4.0, -r.width() / 4.0),
                  green.fg);
    }, parent);
    tile->setFixedSize(side, side);
    return tile;
}

// 42 high, radius 10, a bold centred label: accent-filled when primary, else ghost.
Qv2HoverBox* loadChoiceButton(QWidget* parent, const QString& label, bool primary, std::function<void()> onTap)
{
    // Painted from its accessible name, which a language switch sets again.
    auto self = std::make_shared<QPointer<Qv2HoverBox>>();
    // The painter needs the button it belongs to, which does not exist yet while the lambda is
    // being made. It therefore shares a pointer slot that is filled right after construction, and
    // draws an empty label for as long as the slot is null.
    auto* b = new Qv2HoverBox([parent, self, primary](QPainter& p, const QRect& r, bool hovered, bool) {
        const Qv2Palette pal = Qv2Palette::of(parent);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fg = pal.btnText();
        if (primary) {
            paintBox(p, QRectF(r), 10, QColor::fromRgba(hovered ? brand::primaryDark : brand::primary));
            fg = Qt::white;
        } else {
            paintBox(p, QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 10, hovered ? pal.btnHover() : pal.btnGhostBg(),
                     pal.btnGhostBorder());
        }
        paintRow(p, parent, QRectF(r),
                 {RowPiece::text(*self ? (*self)->accessibleName() : QString(),
                                 qv2Text(parent, {.size = 13.5, .weight = weight::bold, .color = fg}))});
    }, parent);
    *self = b;
    b->setAccessibleName(label);
    b->setFixedHeight(42);
    b->setOnTap(std::move(onTap));
    return b;
}

} // namespace

// ---------------------------------------------------------------- inputs

FieldInput::FieldInput(const QString& label, const QString& initial, const QString& hint,
                       std::function<void(const QString&)> onChanged, QWidget* parent)
    : QWidget(parent), labelText_(label)
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    label_ = styledLabel(QString(), {}, this);
    col->addWidget(label_);
    edit_ = new QLineEdit(initial, this);
    edit_->setObjectName(QStringLiteral("rxInput"));
    makeCompactField(edit_);
    edit_->setPlaceholderText(hint);
    edit_->setFrame(false);
    col->addWidget(edit_);
    // textEdited fires for the user's typing and not for setText, so text set by code would not be
    // reported as an edit.
    connect(edit_, &QLineEdit::textEdited, this, [onChanged = std::move(onChanged)](const QString& t) { onChanged(t); });
    restyle();
}

QString FieldInput::text() const { return edit_->text(); }

void FieldInput::restyle()
{
    // The caption is made again from the stored label as written, never from the text shown, which
    // is already in capitals.
    styleCaption(label_, labelText_);
    nameByLabel(label_, edit_);
    // The caption is shown in capitals; it is read as written.
    edit_->setAccessibleName(labelText_);
}

void FieldInput::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange)
        restyle();
}

FieldDropdown::FieldDropdown(const QString& label, QStringList options, int current, std::function<void(int)> onChanged,
                             QWidget* parent)
    : QWidget(parent), labelText_(label)
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    label_ = styledLabel(QString(), {}, this);
    col->addWidget(label_);
    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("rxInput"));
    makeCompactField(combo_);
    combo_->setFrame(false);
    // The list's rows take the sheet's item rules only through a styled delegate.
    combo_->setItemDelegate(new QStyledItemDelegate(combo_));
    combo_->addItems(options);
    combo_->setCurrentIndex(current);
    col->addWidget(combo_);
    // Connected after the items and the first choice are in place, so filling the box does not
    // report a change the user never made. An index below 0 means no choice and is dropped as
    // well.
    connect(combo_, &QComboBox::currentIndexChanged, this, [this, onChanged = std::move(onChanged)](int index) {
        if (!silent_ && index >= 0)
            onChanged(index);
    });
    restyle();
}

// Shows a choice without reporting it. The card calls this on each refresh, and a refresh is
// itself the answer to a reported change, so without the silent flag a choice set from the record
// would come back as another edit and start the round again.
void FieldDropdown::setCurrent(int index)
{
    if (combo_->currentIndex() == index)
        return;
    silent_ = true;
    combo_->setCurrentIndex(index);
    silent_ = false;
}

void FieldDropdown::setOptions(const QStringList& options)
{
    silent_ = true;
    for (int i = 0; i < options.size() && i < combo_->count(); ++i)
        combo_->setItemText(i, options[i]);
    silent_ = false;
}

void FieldDropdown::restyle() { styleCaption(label_, labelText_); }

void FieldDropdown::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange)
        restyle();
}

// ---------------------------------------------------------------- card

EditableDrugCard::EditableDrugCard(std::shared_ptr<DrugFormData> line, int number, std::function<void()> onRemove,
                                   std::function<void()> onChanged, MedicineSearchFieldServices search,
                                   QWidget* parent)
    : QWidget(parent), line_(std::move(line)), number_(number), onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("EditableDrugCard"));
    const auto& l = prescriptionTabL10n(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(14, 12, 14, 14);
    col->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header_ = new QLabel(this);
    header_->setTextFormat(Qt::PlainText);
    header->addWidget(header_);
    header->addStretch(1);
    remove_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool hovered, bool) {
        const Qv2Pill red = Qv2Palette::of(this).pillRed();
        p.setRenderHint(QPainter::Antialiasing);
        if (hovered)
            paintBox(p, QRectF(r), 6, red.bg);
        paintIcon(p, icons::close(), QRectF(r).adjusted(5, 5, -5, -5), red.fg);
    }, this);
    remove_->setObjectName(QStringLiteral("removeDrugButton"));
    labelIcon(remove_, [c = remove_] { return AppLocalizations::of(c->locale()).removeTooltip(); });
    remove_->setFixedSize(24, 24);
    remove_->setOnTap([onRemove = std::move(onRemove)] { onRemove(); });
    header->addWidget(remove_);
    col->addLayout(header);

    // The raw pointer stays valid for the callbacks below because the card holds line_ for its
    // whole life and the inputs are its children. The record is shared with the editor's list, so
    // writing to it changes the editor's line directly; onChanged_ only tells the editor to look
    // again.
    DrugFormData* rec = line_.get();
    auto* row1 = new QHBoxLayout;
    row1->setSpacing(10);
    name_ = new MedicineSearchField(
        rec->name, l.rxDrugName(), Qv2Palette::of(parent).isDark(),
        [this, rec](const QString& text) {
            // Typed text no longer stands for the medicine picked before, so the catalogue id and
            // what came with it are cleared. Otherwise a line picked from the catalogue and then
            // retyped would keep the old medicine's id and its controlled mark under a new name.
            // Clearing the id also brings up the off-catalogue chip once the line is not blank.
            rec->name = text;
            rec->drugId.reset();
            rec->medicineType.reset();
            rec->scientificName.reset();
            rec->controlledCategory.reset();
            rec->isControlled = false;
            onChanged_();
        },
        [this](const Medicine& m) { chooseMedicine(m); },
        std::move(search), this);
    row1->addWidget(name_, 2, Qt::AlignTop);
    dose_ = new FieldInput(l.rxDose(), rec->dose, l.rxDoseHint(), [this, rec](const QString& t) {
        rec->dose = t;
        onChanged_();
    }, this);
    row1->addWidget(dose_, 1, Qt::AlignTop);
    col->addLayout(row1);

    auto* row2 = new QHBoxLayout;
    row2->setSpacing(10);
    form_ = new FieldDropdown(l.rxForm(),
                              choiceLabels(kDrugForms, rec->form, [&l](const DrugFormValue& f) { return drugFormLabel(f, l); }),
                              choiceIndex(kDrugForms, rec->form), [this, rec, held = rec->form](int i) {
                                  // The value held when the card was built is captured, not read
                                  // from the record. After a known form is picked the record no
                                  // longer has the unknown one, yet the list still offers it as
                                  // its last choice, and picking that must bring it back
                                  // unchanged.
                                  rec->form = choiceAt(kDrugForms, i, held);
                                  onChanged_();
                              }, this);
    frequency_ = new FieldDropdown(
        l.rxFrequency(),
        choiceLabels(kDrugFrequencies, rec->frequency, [&l](const DrugFrequencyValue& f) { return drugFreqLabel(f, l); }),
        choiceIndex(kDrugFrequencies, rec->frequency),
        [this, rec, held = rec->frequency](int i) {
            // Same rule as for the form: the last choice gives back the frequency the line arrived
            // with, even after others were tried.
            rec->frequency = choiceAt(kDrugFrequencies, i, held);
            onChanged_();
        },
        this);
    duration_ = new FieldInput(l.rxDuration(), rec->duration, l.rxDurationHint(), [this, rec](const QString& t) {
        rec->duration = t;
        onChanged_();
    }, this);
    row2->addWidget(form_, 1);
    row2->addWidget(frequency_, 1);
    row2->addWidget(duration_, 1);
    col->addLayout(row2);

    notes_ = new FieldInput(l.rxNotes(), rec->notes, l.rxNotesHint(),
                            [this](const QString& t) { onNotesEdited(t); }, this);
    col->addWidget(notes_);
    restyle();
    // Fills the header number and makes the chips for the first time. It has to come last, since
    // it uses the header layout and both dropdowns.
    refresh(number);
}

// Fills the record from a catalogue entry. All fields are set before the single onChanged_,
// because that call refreshes the chips and the interaction check at once, and both would
// otherwise see the new name with the old medicine's id or category.
void EditableDrugCard::chooseMedicine(const Medicine& m)
{
    line_->name = m.name;
    line_->drugId = m.id;
    line_->medicineType = m.type;
    line_->isControlled = m.isControlled;
    line_->scientificName = m.scientificName;
    line_->controlledCategory = m.controlledCategory;
    onChanged_();
}

QString EditableDrugCard::headerText() const { return header_->text(); }

// Stores the notes and warns when the letter check turns from false to true. The old text is
// tested before it is overwritten, so the warning comes once at the first offending letter and not
// again with each further one. Taking those letters out and typing one again warns again. The
// change callback runs the owner's code, which may remove this card, so the pointer is tested
// before the widget is used for the snack bar.
void EditableDrugCard::onNotesEdited(const QString& text)
{
    const bool before = hasNonArabicLetter(line_->notes);
    line_->notes = text;
    QPointer<EditableDrugCard> self(this);
    onChanged_();
    if (self && !before && hasNonArabicLetter(text))
        AppSnackbar::warning(this, prescriptionTabL10n(this).rxNoteLanguageWarning());
}

// Brings the card in line with its number and record after any change in the list. Only the
// header, the dropdowns and the chips are updated. Name, dose, duration and notes are left alone,
// which keeps the cursor where the user is typing, but also means that text changed in the record
// from outside does not appear here.
void EditableDrugCard::refresh(int number)
{
    number_ = number;
    const auto& l = prescriptionTabL10n(this);
    const QString header = l.rxDrugNumber() + StringLocalization::toLocalized(QString::number(number), locale());
    if (header_->text() != header)
        header_->setText(header);
    form_->setCurrent(choiceIndex(kDrugForms, line_->form));
    frequency_->setCurrent(choiceIndex(kDrugFrequencies, line_->frequency));
    updateChips();
}

void EditableDrugCard::updateChips()
{
    const Qv2Palette pal = Qv2Palette::of(this);
    const auto& l = prescriptionTabL10n(this);
    // The casts rely on the constructor adding the header row first and on both layouts keeping
    // their types. The row starts as label, stretch, remove button, so index 1 is the place just
    // after the label.
    auto* header = static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(0)->layout());
    // The controlled chip's text depends on the category: made again when it changes.
    const QString controlled = line_->isControlled
        ? l.medicineControlled() + (line_->controlledCategory ? QStringLiteral(" · ") + *line_->controlledCategory : QString())
        : QString();
    // This also covers a line that is no longer controlled: the wanted text is then empty, differs
    // from the chip's, and the chip goes without a new one being made.
    if (controlled_ && controlled_->text() != controlled) {
        delete controlled_;
        controlled_ = nullptr;
    }
    if (!controlled.isEmpty() && !controlled_) {
        controlled_ = new TagChip(controlled, pal.pillRed().bg, pal.pillRed().fg, 10.5, this);
        controlled_->setObjectName(QStringLiteral("controlledChip"));
        header->insertWidget(1, controlled_);
    }
    // A blank line gets no chip, so a card just added is not marked before anything has been
    // entered.
    const bool offCatalog = !line_->isBlank() && !line_->drugId;
    if (offCatalog && !offCatalog_) {
        offCatalog_ = new TagChip(l.rxOffCatalog(), pal.pillAmber().bg, pal.pillAmber().fg, 10.5, this);
        offCatalog_->setObjectName(QStringLiteral("offCatalogChip"));
        offCatalog_->setToolTip(l.rxOffCatalogTooltip());
        // The off-catalogue chip stands after the controlled one when both exist. If the
        // controlled chip is made later, it is inserted at 1 and pushes this one to 2, so the
        // order comes out the same either way.
        header->insertWidget(controlled_ ? 2 : 1, offCatalog_);
    } else if (!offCatalog && offCatalog_) {
        delete offCatalog_;
        offCatalog_ = nullptr;
    }
}

void EditableDrugCard::restyle()
{
    applyTextStyle(header_, qv2Text(this, {.size = 12.5, .weight = weight::bold, .color = Qv2Palette::of(this).heading()}));
    update();
}

void EditableDrugCard::paintEvent(QPaintEvent*)
{
    const Qv2Palette pal = Qv2Palette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBox(p, QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, pal.card(), pal.cardBorder(), 1.5);
}

void EditableDrugCard::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange) {
        restyle();
        // The chips are given their colours when made, so they are dropped and made again from the
        // new palette. Both pointers must be null before updateChips, which creates a chip only
        // where there is none.
        delete controlled_;
        controlled_ = nullptr;
        delete offCatalog_;
        offCatalog_ = nullptr;
        updateChips();
    }
}

// ---------------------------------------------------------------- add and load

AddMedicationButton::AddMedicationButton(std::function<void()> onAdd, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AddMedicationButton"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    // The painter reads hover_, which is created further down. That works because painting happens
    // only once the event loop runs, after the constructor is done. The value t goes from 0 at
    // rest to 1 when hovered or pressed, and blends both the dashed border and the text towards
    // the accent.
    box_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        const Qv2Palette pal = Qv2Palette::of(this);
        const double t = hover_->value();
        const QColor accent = QColor::fromRgba(brand::primary);
        p.setRenderHint(QPainter::Antialiasing);
        if (t > 0)
            paintBox(p, QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 10, withOpacity(pal.hover(), t));
        Qv2DashedBorderPainter(blendColors(pal.border(), accent, t), 10).paint(p, QSizeF(r.size()));
        paintRow(p, this, QRectF(r),
                 {RowPiece::text(prescriptionTabL10n(this).rxAddMedication(),
                                 qv2Text(this, {.size = 13, .weight = weight::semibold,
                                                .color = blendColors(pal.muted(), accent, t)}))});
    }, this);
    box_->setObjectName(QStringLiteral("addMedicationButton"));
    box_->setFixedHeight(46);
    box_->setOnTap(std::move(onAdd));
    hover_ = new AnimatedValue(this, 0, 150, QEasingCurve::OutCubic, [this](double) { box_->update(); });
    connect(box_, &Qv2Hover::hoverStateChanged, this,
            [this](bool hovered, bool pressed) { hover_->animateTo(hovered || pressed ? 1 : 0); });
    col->addWidget(box_);
}

LoadPrescriptionButton::LoadPrescriptionButton(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LoadPrescriptionButton"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    card_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        const Qv2Palette pal = Qv2Palette::of(this);
        const bool active = isActive();
        const double t = active ? hover_->value() : 0.0;
        const QColor accent = QColor::fromRgba(brand::primary);
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, QRectF(r).adjusted(0.75, 0.75, -0.75, -0.75), 12,
                 active ? blendColors(pal.card(), pal.greenChip().bg, t) : pal.btnGhostBg(),
                 active ? blendColors(pal.cardBorder(), accent, t) : pal.cardBorder(), 1.5);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF tile = QRectF(rtl ? r.width() - 14 - 36 : 14, (r.height() - 36) / 2.0, 36, 36);
        if (active) {
            paintBox(p, tile, 9, accent);
            paintIcon(p, QStringLiteral("clipboard-list"), tile.adjusted(9, 9, -9, -9), Qt::white);
        } else {
            paintBox(p, tile, 9, Qt::transparent, pal.border());
            paintIcon(p, QStringLiteral("clipboard-list"), tile.adjusted(9, 9, -9, -9), pal.mutedLight());
        }
        // The text starts after the margin, the tile and a gap: 14 + 36 + 12 = 62. When active it
        // ends 38 before the far edge to leave room for the chevron. On a card 400 wide the text
        // gets 400 - 62 - 38 = 300, from x 62 left to right and from x 38 right to left.
        const double textStart = 14 + 36 + 12;
        const double textEnd = active ? 14 + 24 : 14;
        const QRectF text = rtl ? QRectF(textEnd, 0, r.width() - textStart - textEnd, r.height())
                                : QRectF(textStart, 0, r.width() - textStart - textEnd, r.height());
        const QString sub = active ? dateText() : prescriptionTabL10n(this).rxNoEarlierPrescription();
        const TextStyle title = qv2Text(this, {.size = 13, .weight = active ? weight::bold : weight::semibold,
                                               .color = active ? pal.heading() : pal.muted()});
        const double lineH = sub.isEmpty() ? r.height() : r.height() / 2.0;
        paintRow(p, this, QRectF(text.x(), sub.isEmpty() ? 0 : lineH - 22, text.width(), 22),
                 {RowPiece::text(titleText(), title)}, false);
        if (!sub.isEmpty()) {
            RowPieces pieces;
            if (active)
                pieces = {RowPiece::icon(QStringLiteral("calendar"), 12, pal.muted()), RowPiece::gap(5)};
            pieces.push_back(RowPiece::text(sub, qv2Text(this, {.size = 11.5, .weight = weight::medium,
                                                                .color = active ? pal.muted() : pal.mutedLight()})));
            paintRow(p, this, QRectF(text.x(), lineH, text.width(), 20), pieces, false);
        }
        if (active) {
            const QRectF chevron(rtl ? 14 : r.width() - 14 - 18, (r.height() - 18) / 2.0, 18, 18);
            paintIcon(p, rtl ? icons::chevronLeft() : icons::chevronRight(), chevron, accent);
        }
    }, this);
    card_->setObjectName(QStringLiteral("loadPrescriptionCard"));
    card_->setFixedHeight(64);
    hover_ = new AnimatedValue(this, 0, 150, QEasingCurve::OutCubic, [this](double) { card_->update(); });
    connect(card_, &Qv2Hover::hoverStateChanged, this,
            [this](bool hovered, bool) { hover_->animateTo(hovered && isActive() ? 1 : 0); });
    col->addWidget(card_);
    setAction({}, std::nullopt);
}

// Sets the load action and the date under the title together; an empty action makes the card
// inactive, with no tap handler and a tooltip giving the reason. The tap handler calls the stored
// action instead of holding a copy of its own. A language change calls this again with the stored
// values, which renews the tooltip and the accessible name.
void LoadPrescriptionButton::setAction(std::function<void()> onLoad, std::optional<QDateTime> date)
{
    onLoad_ = std::move(onLoad);
    date_ = date;
    card_->setOnTap(onLoad_ ? std::function<void()>([this] {
        if (onLoad_)
            onLoad_();
    })
                            : std::function<void()>());
    card_->setToolTip(onLoad_ ? QString() : prescriptionTabL10n(this).rxNoEarlierPrescription());
    card_->setAccessibleName(titleText());
    card_->update();
}

QString LoadPrescriptionButton::titleText() const { return prescriptionTabL10n(this).rxLoadLastTitle(); }

QString LoadPrescriptionButton::dateText() const
{
    // The service's time is shown on the user's calendar.
    return date_ ? DateTimeLocalization::toLocalized(*date_, locale(), u"d MMM yyyy") : QString();
}

void LoadPrescriptionButton::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange)
        setAction(onLoad_, date_);
}

// ---------------------------------------------------------------- column

DrugFormColumn::DrugFormColumn(PrescriptionBloc& bloc, Actions actions, MedicineSearchFieldServices search,
                               QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), search_(std::move(search))
{
    setObjectName(QStringLiteral("DrugFormColumn"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    banner_ = new DrugInteractionBanner(bloc, Qv2Palette::of(parent).isDark(), this);
    col->addWidget(banner_);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    content_ = new QWidget(scroll_);
    content_->setObjectName(QStringLiteral("drugColumnContent"));
    auto* inner = new QVBoxLayout(content_);
    inner->setContentsMargins(0, 0, 6, 20);
    inner->setSpacing(0);
    load_ = new LoadPrescriptionButton(content_);
    inner->addWidget(load_);
    inner->addSpacing(16);
    cardsLayout_ = new QVBoxLayout;
    cardsLayout_->setSpacing(12);
    cardsLayout_->setContentsMargins(0, 0, 0, 0);
    inner->addLayout(cardsLayout_);
    inner->addSpacing(4);
    add_ = new AddMedicationButton([this] { if (actions_.add) actions_.add(); }, content_);
    inner->addWidget(add_);
    inner->addStretch(1);
    scroll_->setWidget(content_);
    col->addWidget(scroll_, 1);

    // Over the scrolling area while locked: takes every pointer event and
    // veils the cards in the page's colour, so they read at 55 %.
    blocker_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        // The veil is the complement of the content's opacity: at 1.0 it is fully clear, and at
        // the locked value of 0.55 the page colour lies over the cards at 0.45.
        p.fillRect(r, withOpacity(Qv2Palette::of(this).mainBg(), 1.0 - opacity_->value()));
    }, this);
    blocker_->setObjectName(QStringLiteral("drugColumnLock"));
    blocker_->hide();
    opacity_ = new AnimatedValue(this, 1.0, 150, QEasingCurve::InOutCubic, [this](double v) {
        // While unlocking, the veil stays until the fade has practically ended. The limit is 0.999
        // and not 1.0 so that a last step just short of the end does not leave it in place.
        blocker_->setVisible(locked_ || v < 0.999);
        blocker_->update();
    });
    // Installed last, because the filter uses blocker_ on the first resize or move it sees.
    scroll_->installEventFilter(this);
}

// Keeps the veil exactly over the scrolling area. The veil is in no layout, so nothing else moves
// it when the banner above grows or shrinks and the area shifts without the column itself being
// resized.
bool DrugFormColumn::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        blocker_->setGeometry(scroll_->geometry());
    return QWidget::eventFilter(watched, event);
}

void DrugFormColumn::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    blocker_->setGeometry(scroll_->geometry());
}

// Gives the cards in the order they are shown. The map is sorted by its own rules, so the order is
// taken from order_, which refresh updates after laying the cards out.
QList<EditableDrugCard*> DrugFormColumn::cards() const
{
    QList<EditableDrugCard*> out;
    for (const qint64 key : order_)
        out << cards_.value(key);
    return out;
}

double DrugFormColumn::contentOpacity() const { return opacity_->value(); }

// Makes the cards match the lines while keeping each card whose line is still there, so focus,
// cursor and half-typed text survive. Cards without a line go first, then missing ones are made
// and all are renumbered, then the layout is redone if the order of keys changed, and the lock is
// applied last. Keys must be unique within the list, since two lines with one key would share a
// card.
void DrugFormColumn::refresh(const DrugLines& lines, bool locked, std::function<void()> onLoad,
                             std::optional<QDateTime> lastDate)
{
    QList<qint64> keys;
    keys.reserve(qsizetype(lines.size()));
    for (const auto& l : lines)
        keys << l->key;
    for (auto it = cards_.begin(); it != cards_.end();) {
        if (!keys.contains(it.key())) {
            // A card may be removed from inside its own click: it goes after the event.
            EditableDrugCard* card = it.value();
            cardsLayout_->removeWidget(card);
            // deleteLater leaves the card alive until control returns to the event loop, so it is
            // hidden now to keep it from showing outside the layout in the meantime.
            card->hide();
            card->deleteLater();
            it = cards_.erase(it);
        } else {
            ++it;
        }
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        EditableDrugCard* card = cards_.value(line->key);
        if (!card) {
            const qint64 key = line->key;
            card = new EditableDrugCard(
                line, int(i) + 1, [this, key] { if (actions_.remove) actions_.remove(key); },
                [this] { if (actions_.changed) actions_.changed(); }, search_, content_);
            cards_.insert(key, card);
        }
        card->refresh(int(i) + 1);
    }
    // Typing does not change the keys, so the layout is left untouched for most edits. When they
    // do change, all cards are taken out and put back in order. removeWidget neither deletes a
    // card nor minds one that was not in the layout yet, and show is needed because a child added
    // to a visible parent starts hidden.
    if (order_ != keys) {
        for (const qint64 key : keys)
            cardsLayout_->removeWidget(cards_.value(key));
        for (const qint64 key : keys) {
            EditableDrugCard* card = cards_.value(key);
            cardsLayout_->addWidget(card);
            card->show();
        }
        order_ = keys;
    }
    load_->setAction(std::move(onLoad), lastDate);

    // Acts only when the lock changes, so that the frequent refreshes do not restart the fade.
    if (locked != locked_) {
        locked_ = locked;
        if (locked) {
            // The veil takes pointer events only. An input that had focus would go on receiving
            // keys underneath it, so the focus is dropped when the lock sets in.
            if (QWidget* focused = QApplication::focusWidget(); focused && scroll_->isAncestorOf(focused))
                focused->clearFocus();
            blocker_->setGeometry(scroll_->geometry());
            blocker_->show();
            blocker_->raise();
        }
        opacity_->animateTo(locked ? 0.55 : 1.0);
        // The veil shows at once on locking, although the opacity may still be at 1.0, so no click
        // gets through during the fade.
        blocker_->setVisible(locked || opacity_->value() < 0.999);
    }
}

// ---------------------------------------------------------------- dialogs

AmendConfirmDialog::AmendConfirmDialog(QWidget* parent) : QWidget(parent)
{
    markModalCard(this);
    setObjectName(QStringLiteral("AmendConfirmDialog"));
    setMaximumWidth(400);
    const auto& l = prescriptionTabL10n(parent);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(22, 22, 22, 20);
    col->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(iconTile(this, QStringLiteral("pencil"), 36));
    auto* title = styledLabel(l.rxAmendTitle(), qv2Text(parent, {.size = 16, .weight = weight::extraBold,
                                                                           .color = &Qv2Palette::heading}), this, {.wrap = true});
    title->setObjectName(QStringLiteral("amendTitle"));
    head->addWidget(title, 1);
    col->addLayout(head);
    col->addSpacing(12);
    auto* body = styledLabel(l.rxAmendBody(), qv2Text(parent, {.size = 13, .weight = weight::medium,
                                                                         .color = &Qv2Palette::muted, .height = 1.45}), this, {.wrap = true});
    body->setObjectName(QStringLiteral("amendBody"));
    col->addWidget(body);
    col->addSpacing(20);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // Keeping as is answers false, and startAmend treats that the same as no answer, so only the
    // continue button starts an amendment.
    keep_ = new Qv2RowButton(l.rxKeepAsIs(), std::nullopt, Qv2SecondaryKind::ghost, [this] { prescriptionTabFinishModal(this, false); },
                             this);
    continue_ = new Qv2RowButton(l.rxContinue(), Qv2PrimaryKind::green, std::nullopt,
                                 [this] { prescriptionTabFinishModal(this, true); }, this);
    keep_->setObjectName(QStringLiteral("keepAsIsButton"));
    continue_->setObjectName(QStringLiteral("continueAmendButton"));
    for (Qv2RowButton* b : {keep_, continue_}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(b, 1);
    }
    col->addLayout(buttons);
    // The dialog can be open while the language changes, so its texts are set again in place and
    // the pending question stays open.
    reapplyOnLanguageChange(this, [this, title, body] {
        const auto& l = prescriptionTabL10n(this);
        title->setText(l.rxAmendTitle());
        body->setText(l.rxAmendBody());
        keep_->setLabel(l.rxKeepAsIs());
        continue_->setLabel(l.rxContinue());
    });
}

LoadChoiceDialog::LoadChoiceDialog(QWidget* parent) : QWidget(parent)
{
    markModalCard(this);
    setObjectName(QStringLiteral("LoadChoiceDialog"));
    setMaximumWidth(400);
    const auto& l = prescriptionTabL10n(parent);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(22, 22, 22, 16);
    col->setSpacing(0);
    col->addWidget(iconTile(this, QStringLiteral("clipboard-list"), 44), 0, Qt::AlignHCenter);
    col->addSpacing(14);
    auto* title = styledLabel(l.rxLoadChoiceTitle(), qv2Text(parent, {.size = 16, .weight = weight::extraBold,
                                                                                .color = &Qv2Palette::heading}), this, {.wrap = true});
    title->setAlignment(Qt::AlignCenter);
    title->setObjectName(QStringLiteral("loadChoiceTitle"));
    col->addWidget(title);
    col->addSpacing(8);
    auto* body = styledLabel(l.rxLoadChoiceBody(), qv2Text(parent, {.size = 13, .weight = weight::medium,
                                                                              .color = &Qv2Palette::muted, .height = 1.4}), this, {.wrap = true});
    body->setAlignment(Qt::AlignCenter);
    col->addWidget(body);
    col->addSpacing(20);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // The answer is read as "replace": adding gives false, replacing gives true, and the cancel
    // text below gives no answer, which leaves the lines as they are.
    add_ = loadChoiceButton(this, l.rxAddToExisting(), false, [this] { prescriptionTabFinishModal(this, false); });
    replace_ = loadChoiceButton(this, l.rxReplace(), true, [this] { prescriptionTabFinishModal(this, true); });
    add_->setObjectName(QStringLiteral("addToExistingButton"));
    replace_->setObjectName(QStringLiteral("replaceButton"));
    buttons->addWidget(add_, 1);
    buttons->addWidget(replace_, 1);
    col->addLayout(buttons);
    col->addSpacing(8);
    // The painter goes through cancel_, which is assigned a few lines further down, before the
    // first paint can happen.
    auto* cancel = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool hovered, bool) {
        const Qv2Palette pal = Qv2Palette::of(this);
        paintRow(p, this, QRectF(r), {RowPiece::text(cancel_->accessibleName(),
                                                     qv2Text(this, {.size = 13, .weight = weight::semibold,
                                                                    .color = hovered ? pal.text() : pal.muted()}))});
    }, this);
    cancel->setObjectName(QStringLiteral("loadChoiceCancel"));
    cancel->setAccessibleName(l.rxCancel());
    cancel->setFixedHeight(36);
    cancel->setOnTap([this] { prescriptionTabFinishModal(this, std::nullopt); });
    cancel_ = cancel;
    col->addWidget(cancel_);
    reapplyOnLanguageChange(this, [this, title, body] {
        const auto& l = prescriptionTabL10n(this);
        title->setText(l.rxLoadChoiceTitle());
        body->setText(l.rxLoadChoiceBody());
        add_->setAccessibleName(l.rxAddToExisting());
        replace_->setAccessibleName(l.rxReplace());
        cancel_->setAccessibleName(l.rxCancel());
        // These three draw their accessible name themselves, and setting that name does not
        // repaint a widget, so the repaint is asked for here.
        for (QWidget* b : {add_, replace_, cancel_})
            b->update();
    });
}

// ---------------------------------------------------------------- editor

EditablePrescription::EditablePrescription(QList<PrescriptionDrug> drugs, PrescriptionTabServices services,
                                           QWidget* parent)
    : QWidget(parent), drugs_(std::move(drugs)), env_(new PrescriptionEnvironment(std::move(services), this))
{
    setObjectName(QStringLiteral("EditablePrescription"));
    for (const PrescriptionDrug& d : drugs_) {
        auto line = std::make_shared<DrugFormData>();
        // Each line gets a key of this editor's own beside the saved id. The key tells cards apart
        // on screen and the id belongs to the data, so a copy can share the id and still get its
        // own card.
        line->key = nextKey_++;
        line->id = d.id;
        line->name = d.name;
        line->dose = d.dose;
        line->form = d.form;
        line->frequency = d.frequency;
        line->duration = d.duration;
        line->notes = d.notes;
        line->drugId = d.drugId;
        lines_.push_back(std::move(line));
    }
    PrescriptionBloc& bloc = env_->prescriptions();
    // The status and load count found at the start are taken as already seen. Without this, the
    // first state change could show a toast for an action finished before the editor opened, or
    // count an old load as new.
    lastStatus_ = bloc.state().actionStatus;
    seenLoad_ = bloc.loadCount();
    reporter_ = new VisitDraftReporter(this, VisitDraftSlot::prescription);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 0, 0);
    row->setSpacing(20);
    buildViews();

    // Connected once both views exist, because each handler ends in refresh, which uses column_
    // and preview_.
    connect(&bloc, &StateHolderBase::stateChanged, this, [this] { onPrescriptionState(); });
    connect(env_, &PrescriptionEnvironment::changed, this, [this] { refresh(); });
    refresh();
    // The lines are kept here; the column and the preview show them in the
    // language, so they are made again for the new one.
    reapplyOnLanguageChange(this, [this] {
        delete column_;
        delete preview_;
        buildViews();
        refresh();
    });
}

// Creates the column and the preview in the row layout, which must already be set on this widget.
// It is also used after a language change, when the old pair has just been deleted; the column
// must be added first so that it stays at the leading side. The callbacks hold only the editor, so
// they do not depend on which pair is alive.
void EditablePrescription::buildViews()
{
    auto* row = static_cast<QHBoxLayout*>(layout());
    column_ = new DrugFormColumn(env_->prescriptions(),
                                 {[this] { addLine(); }, [this](qint64 key) { removeLine(key); },
                                  [this] { lineChanged(); }},
                                 env_->services().search, this);
    row->addWidget(column_, 1);
    preview_ = new PrescriptionPreview(*env_,
                                       {[this] { save(); }, [this] { sign(); }, [this] { startAmend(); },
                                        [this] { submitAmend(); }, [this] { cancelAmend(); }},
                                       this);
    preview_->setFixedWidth(240);
    row->addWidget(preview_);
}

PreviewActions* EditablePrescription::actions() const { return preview_->actions(); }

void EditablePrescription::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    env_->bindVisit(this);
    // Makes up for a check that came due while the editor was hidden. The flag is cleared first,
    // so a queued call from onPrescriptionState that runs later finds nothing to do.
    if (recheckPending_) {
        recheckPending_ = false;
        syncInteractions();
    }
}

ActiveVisitState EditablePrescription::visitState() const { return env_->visitState(); }

// Withdraws the draft mark as the editor goes, so that a last report of unsaved lines does not
// outlive the lines themselves.
EditablePrescription::~EditablePrescription() { reporter_->reportDraft(false); }

// Replaces only the saved drugs that the lines are compared with; the lines on screen are kept.
// When the new drugs match what was typed, as after a save, isDirty turns false and the typed
// lines stay as they are.
void EditablePrescription::setDrugs(QList<PrescriptionDrug> drugs)
{
    drugs_ = std::move(drugs);
    refresh();
}

// A draft can be edited, and so can a signed prescription while it is being amended. Any status
// other than draft is locked outside an amendment.
bool EditablePrescription::locked() const
{
    const PrescriptionState& s = env_->prescriptions().state();
    return s.status() != PrescriptionStatus::Draft && !s.amending;
}

// The comparison depends on the mode. During an amendment the lines are held against the snapshot
// taken at its start, and otherwise against the saved drugs. Amending without a snapshot counts as
// unchanged.
bool EditablePrescription::isDirty() const
{
    if (env_->prescriptions().state().amending)
        return snapshot_ && linesDifferFromSnapshot(lines_, *snapshot_);
    return linesDifferFromDrugs(lines_, drugs_);
}

// Derives everything on screen from the lines, the visit and the bloc's state, and can be called
// at any time once the views exist. Without a loaded page or another prescription, onLoad stays
// empty and the load card turns inactive.
void EditablePrescription::refresh()
{
    const ActiveVisitState state = visitState();
    const auto* page = state.get<ActiveVisitLoaded>();
    const std::optional<Prescription> last =
        page ? latestOtherPrescription(page->prescriptionsByVisit, page->selectedVisitId) : std::nullopt;
    std::function<void()> onLoad;
    std::optional<QDateTime> date;
    if (last) {
        onLoad = [this] { loadLast(); };
        // The card shows when the earlier prescription was signed, or when it was created if it
        // never was.
        date = last->signedAt.value_or(last->createdAt);
    }
    column_->refresh(lines_, locked(), std::move(onLoad), date);
    preview_->refresh(lines_);
    reporter_->reportDraft(isDirty());
}

// Takes up a state change of the bloc in three steps: a new load may ask for a fresh interaction
// check, a changed action status may show a toast, and the views are refreshed in any case. The
// last seen values are stored before anything acts on them, so the same load or status is not
// handled twice.
void EditablePrescription::onPrescriptionState()
{
    const PrescriptionState& s = env_->prescriptions().state();
    if (const quint64 load = env_->prescriptions().loadCount(); load != seenLoad_) {
        seenLoad_ = load;
        // Only lines that were checked before are checked again: none is
        // asked for before the lines first change.
        if (!lastSyncedIds_.isEmpty()) {
            // Clearing the list makes the comparison in syncInteractions fail, so the same ids are
            // sent again for the new load. If the lines hold no ids by then, empty equals empty
            // and nothing is sent.
            lastSyncedIds_.clear();
            recheckPending_ = true;
        }
    }
    if (recheckPending_) {
        // After the page has settled: choosing another visit hides the editor
        // only after the load, and a hidden editor waits until it is shown.
        QMetaObject::invokeMethod(this, [this] {
            // Several state changes can queue several calls, so the flag is tested again here: the
            // first call to find the editor visible sends the check and the others pass. With this
            // as the context object, Qt drops the call if the editor is gone.
            if (recheckPending_ && isVisible()) {
                recheckPending_ = false;
                syncInteractions();
            }
        }, Qt::QueuedConnection);
    }
    // The state also changes for reasons other than an action, so a toast is shown only when the
    // action status itself moved.
    if (s.actionStatus != lastStatus_) {
        lastStatus_ = s.actionStatus;
        // The snapshot is kept until the amendment has succeeded. After a failure it is still
        // there, so the user can submit again or cancel back to the earlier lines.
        if (s.actionStatus == PrescriptionActionStatus::success && s.lastOp == PrescriptionOp::amend)
            snapshot_.reset();
        if (const auto toast = prescriptionResultToast(s, prescriptionTabL10n(this)))
            showToast(this, *toast);
    }
    refresh();
}

std::shared_ptr<DrugFormData> EditablePrescription::newLine()
{
    auto line = std::make_shared<DrugFormData>();
    line->key = nextKey_++;
    line->id = nextLineId_++;
    return line;
}

// Copies a line's contents, its id included, under a new key. With one line of key 1 and 2 as the
// next key, starting an amendment stores a copy with key 2, and cancelling puts in a copy with key
// 3. The column then finds key 1 gone, drops that card and builds one for key 3, whose inputs show
// the restored text.
std::shared_ptr<DrugFormData> EditablePrescription::copyOf(const DrugFormData& line)
{
    auto copy = std::make_shared<DrugFormData>(line);
    copy->key = nextKey_++;
    return copy;
}

void EditablePrescription::addLine()
{
    lines_.push_back(newLine());
    refresh();
}

void EditablePrescription::removeLine(qint64 key)
{
    std::erase_if(lines_, [key](const auto& l) { return l->key == key; });
    refresh();
    syncInteractions();
}

// Runs for each edit of any field, down to a single letter, so both calls must cope with being
// repeated; syncInteractions sends nothing while the ids stay the same.
void EditablePrescription::lineChanged()
{
    refresh();
    syncInteractions();
}

// Asks for an interaction check when the catalogue ids differ from those last sent. A dose edit
// that leaves [12, 40] as it was sends nothing, while going from [12, 40] to [12] does. Going to
// an empty list is a change too and is sent. The ids are stored before the event is added, so a
// state change it sets off does not send them again.
void EditablePrescription::syncInteractions()
{
    const QList<qint64> ids = catalogueIdsOf(lines_);
    if (ids == lastSyncedIds_)
        return;
    lastSyncedIds_ = ids;
    env_->prescriptions().add(PrescriptionInteractionsRequested{ids});
}

// Copies the lines of the latest other prescription into this one, asking first when lines exist
// already. The earlier lines are read before the dialog opens, so what is loaded does not depend
// on the page changing while the question is open.
QCoro::Task<> EditablePrescription::loadLast()
{
    const ActiveVisitState state = visitState();
    const auto* page = state.get<ActiveVisitLoaded>();
    if (!page)
        co_return;
    const std::optional<Prescription> last = latestOtherPrescription(page->prescriptionsByVisit, page->selectedVisitId);
    if (!last)
        co_return;
    DrugLines loaded;
    for (const PrescriptionLineItem& item : last->lineItems) {
        // Each loaded item gets a new key and a new line id, since it becomes a line of this
        // prescription and must not be taken for the item it was copied from.
        auto line = newLine();
        // The drug's name comes first, then the override, and an empty name if there is neither.
        line->name = !item.drugName.isEmpty() ? item.drugName : item.drugNameOverride.value_or(QString());
        line->dose = item.dose;
        line->form = item.form;
        line->frequency = item.frequency;
        line->duration = item.duration;
        line->notes = item.notes;
        line->drugId = item.drugId;
        loaded.push_back(std::move(line));
    }
    bool replace = true;
    // Even a single blank line counts as existing and brings up the question. With no lines at
    // all, replacing is taken without asking.
    if (!lines_.empty()) {
        QPointer<EditablePrescription> self(this);
        ResponsiveModal::Builder builder = [](QWidget* host) -> QWidget* {
            auto* dialog = new LoadChoiceDialog(host);
            // The dialog is as wide as 400 but leaves 48 free in a narrow window: a window of 360
            // gives 312, one of 800 gives 400.
            dialog->setMinimumWidth(qMin(400, host->window()->width() - 48));
            return dialog;
        };
        const std::optional<bool> answer = co_await showResponsiveModal<bool>(this, builder);
        // The editor can be destroyed while the dialog is open, so it is tested before any member
        // is touched. No answer means the user backed out.
        if (!self || !answer)
            co_return;
        replace = *answer;
    }
    if (replace)
        lines_ = std::move(loaded);
    else
        addLoadedLines(lines_, loaded);
    refresh();
    syncInteractions();
}

QCoro::Task<> EditablePrescription::startAmend()
{
    QPointer<EditablePrescription> self(this);
    ResponsiveModal::Builder builder = [](QWidget* host) -> QWidget* {
        auto* dialog = new AmendConfirmDialog(host);
        dialog->setMinimumWidth(qMin(400, host->window()->width() - 48));
        return dialog;
    };
    // Execution pauses here until the dialog closes, and edits or deletion can happen meanwhile.
    // The snapshot is therefore taken only afterwards, from the lines as they are at that moment.
    const std::optional<bool> answer = co_await showResponsiveModal<bool>(this, builder);
    if (!self || !answer.value_or(false))
        co_return;
    // The records themselves are copied. Copying the shared pointers would let the cards write
    // into the snapshot too, and then no change could be found or undone. It is stored before the
    // event is added, because the change to amending makes isDirty compare against it.
    DrugLines snapshot;
    for (const auto& l : lines_)
        snapshot.push_back(copyOf(*l));
    snapshot_ = std::move(snapshot);
    env_->prescriptions().add(PrescriptionAmendStarted{});
    refresh();
}

// Sends the amended lines after a chain of checks, warning about the first one that fails: at
// least one line to submit, a known dosing, and a real difference from the snapshot. A missing
// snapshot counts as no difference. The amending state is not ended here, but when the bloc
// reports success.
void EditablePrescription::submitAmend()
{
    const ActiveVisitState state = visitState();
    const auto* page = state.get<ActiveVisitLoaded>();
    if (!page)
        return;
    const QList<PrescriptionLineItem> items = submittableItems(lines_);
    if (items.isEmpty()) {
        AppSnackbar::warning(this, prescriptionTabL10n(this).rxAmendNoLines());
        return;
    }
    if (!hasKnownDosing(lines_)) {
        AppSnackbar::warning(this, prescriptionTabL10n(this).rxChooseKnownDosing());
        return;
    }
    if (!(snapshot_ && linesDifferFromSnapshot(lines_, *snapshot_))) {
        AppSnackbar::warning(this, prescriptionTabL10n(this).rxAmendNoChanges());
        return;
    }
    const PrescriptionState& s = env_->prescriptions().state();
    // The amendment goes to the visit the held prescription belongs to. The page's current visit
    // is used only when no prescription is held.
    const std::optional<qint64> visitId = s.prescription ? std::optional<qint64>(s.prescription->visitId)
                                                         : page->currentVisitId;
    if (!visitId)
        return;
    env_->prescriptions().add(
        PrescriptionAmended{page->patient.id, *visitId, items, prescriptionTabAgeOf(page->patient), prescriptionTabGenderOf(page->patient)});
}

// Puts the lines back as they were when the amendment started. The interaction check follows the
// restored ids, and is skipped when they are the ones last sent.
void EditablePrescription::cancelAmend()
{
    if (snapshot_) {
        DrugLines restored;
        for (const auto& l : *snapshot_)
            restored.push_back(copyOf(*l));
        lines_ = std::move(restored);
    }
    snapshot_.reset();
    syncInteractions();
    env_->prescriptions().add(PrescriptionAmendCancelled{});
    refresh();
}

// Sends the lines as a draft, or does nothing when there is no loaded page, no current visit or no
// line to submit. Unlike sign, it does not require a known dosing, so a line can be stored before
// that is settled.
void EditablePrescription::save()
{
    const ActiveVisitState state = visitState();
    const auto* page = state.get<ActiveVisitLoaded>();
    if (!page || !page->currentVisitId)
        return;
    const QList<PrescriptionLineItem> items = submittableItems(lines_);
    if (items.isEmpty())
        return;
    env_->prescriptions().add(PrescriptionDraftSaved{page->patient.id, *page->currentVisitId, items});
}

void EditablePrescription::sign()
{
    const ActiveVisitState state = visitState();
    const auto* page = state.get<ActiveVisitLoaded>();
    if (!page || !page->currentVisitId)
        return;
    const QList<PrescriptionLineItem> items = submittableItems(lines_);
    if (items.isEmpty())
        return;
    // Signing is refused with a warning while hasKnownDosing fails, so the user has to choose a
    // dosing first.
    if (!hasKnownDosing(lines_)) {
        AppSnackbar::warning(this, prescriptionTabL10n(this).rxChooseKnownDosing());
        return;
    }
    env_->prescriptions().add(PrescriptionSigned{page->patient.id, *page->currentVisitId, items,
                                                    prescriptionTabAgeOf(page->patient), prescriptionTabGenderOf(page->patient)});
}

// ---------------------------------------------------------------- tab

PrescriptionTab::PrescriptionTab(QList<PrescriptionDrug> drugs, bool readOnly, PrescriptionTabServices services,
                                 QWidget* parent)
    : QWidget(parent), readOnly_(readOnly)
{
    setObjectName(QStringLiteral("PrescriptionTab"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    if (readOnly) {
        // The environment is passed by reference, so the tab is made its parent and deletes it;
        // the view does not own it.
        readOnlyView_ = new ReadOnlyPrescription(std::move(drugs), *new PrescriptionEnvironment(std::move(services), this),
                                                 this);
        col->addWidget(readOnlyView_);
        return;
    }
    editor_ = new EditablePrescription(std::move(drugs), std::move(services), this);
    col->addWidget(editor_);
}

void PrescriptionTab::setDrugs(QList<PrescriptionDrug> drugs)
{
    // Exactly one of the two views exists, chosen once in the constructor, so a missing editor
    // means the read-only view is there.
    if (editor_)
        editor_->setDrugs(std::move(drugs));
    else
        readOnlyView_->setDrugs(std::move(drugs));
}

} // namespace orv
