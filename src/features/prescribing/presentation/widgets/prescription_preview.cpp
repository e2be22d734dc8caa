/*
 * Shows a prescription as it will look on paper, with the buttons that act on it, once for editing
 * and once read-only. Drug lines or stored drugs are first reduced to PreviewDrug values, which
 * the sheet lays out as numbered rows under the clinic and patient details. Data flows downwards
 * through refresh calls: the outer view reads the shared environment and passes status, drugs,
 * visit and date to its parts. The editing view is refreshed by its owner, while the read-only
 * view also listens to the environment's change signal. Buttons are created once, and refresh then
 * decides which are shown, active or busy.
 */
#include "features/prescribing/presentation/widgets/prescription_preview.h"

#include "features/prescribing/presentation/entry/prescription_bloc.h"
#include "features/prescribing/presentation/state/drug_labels.h"
#include "features/prescribing/presentation/widgets/prescription_controls.h"

#include "core/clinical/age/clinical_age.h"
#include "core/clinical/age/clinical_derived_age.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "core/widgets/qv2_widgets/language_follow.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <utility>
#include <vector>

namespace orv {

namespace {

// The right that signing needs. Sending, editing and revoking are gated by it here as well.
const QString kPrescriptionPreviewSign = QStringLiteral("prescription.sign");
// Stands in for the age when none is known.
const QString kDash = QStringLiteral("—");

const AppLocalizations& prescriptionPreviewL10n(const QWidget* w) { return AppLocalizations::of(w->locale()); }

// A wrapped label that keeps the heights it measured until its text or look
// changes: the likeness holds three wrapped lines per drug and a keystroke
// lays the whole column out again, which asks each of them its height at
// several widths and would shape every text anew each time.
class MeasuredLabel final : public QLabel {
public:
    using QLabel::QLabel;

    // QLabel's setters are not virtual, so a new text or alignment cannot clear the cache when it
    // is set. Both are compared with the remembered values here instead, before a stored height
    // may be used.
    int heightForWidth(int width) const override
    {
        if (text() != text_ || alignment() != alignment_ || !wordWrap()) {
            heights_.clear();
            text_ = text();
            alignment_ = alignment();
        }
        if (!wordWrap())
            return QLabel::heightForWidth(width);
        for (const auto& [w, h] : heights_) {
            if (w == width)
                return h;
        }
        const int h = QLabel::heightForWidth(width);
        // Holds at most four widths, and the one measured first goes first. After 100, 200, 300
        // and 400, measuring 150 drops 100. A hit does not move its entry to the back.
        if (heights_.size() >= 4)
            heights_.erase(heights_.begin());
        heights_.push_back({width, h});
        return h;
    }

protected:
    // The heights are dropped before QLabel handles the event, so a measurement set off by that
    // handling cannot get an old height.
    bool event(QEvent* e) override
    {
        // Font, style, direction and margins all move the lines.
        switch (e->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Polish:
        case QEvent::LayoutDirectionChange:
        case QEvent::ContentsRectChange:
        case QEvent::LocaleChange:
            heights_.clear();
            break;
        default:
            break;
        }
        return QLabel::event(e);
    }

private:
    // Mutable because heightForWidth is const and still has to renew the cache. The text and
    // alignment are those the stored heights were measured with.
    mutable QString text_;
    mutable Qt::Alignment alignment_;
    // Pairs of width and height, in the order they were measured.
    mutable std::vector<std::pair<int, int>> heights_;
};

// Data at the start edge, at the top of its cell (a wrapped label aligns
// by its own text's direction, so an Arabic name in the English interface
// would stand at the far side).
constexpr LabelShape kDataLine{.startEdge = true, .alignment = Qt::AlignTop};
constexpr LabelShape kWrappedData{.wrap = true, .startEdge = true, .alignment = Qt::AlignTop};

// A horizontal rule of the palette's divider, centred in its height.
QWidget* prescriptionPreviewDivider(QWidget* parent, int height)
{
    // The palette is looked up while painting, so a theme change needs only a repaint. The
    // captured parent also owns the box and therefore outlives it.
    auto* line = new Qv2HoverBox([parent](QPainter& p, const QRect& r, bool, bool) {
        p.fillRect(QRectF(0, r.height() / 2.0 - 0.5, r.width(), 1), Qv2Palette::of(parent).divider());
    }, parent);
    line->setFixedHeight(height);
    return line;
}

QString localDate(const QDateTime& time, const QLocale& locale)
{
    // Service times are shown on the user's calendar.
    return DateTimeLocalization::toLocalized(time, locale, u"d MMM yyyy");
}

// The title, upper-cased (Arabic has no case and stays).
void styleHeading(QLabel* label, const QString& text)
{
    // The colour is resolved once, at this call. A heading that must follow the theme has to be
    // styled again, as the likeness does for its title on a palette change.
    label->setText(text.toUpper());
    applyTextStyle(label, qv2Text(label, {.size = 11, .weight = weight::bold, .color = Qv2Palette::of(label).navText(),
                                          .letterSpacing = 0.6}));
}

// One drug of the likeness: its number, then name and dose, the form and
// frequency line and the notes.
class DrugRow : public QWidget {
public:
    explicit DrugRow(QWidget* parent) : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        // The 8 at the bottom is the gap to the next drug, because the layout that holds the rows
        // has no spacing of its own.
        row->setContentsMargins(0, 0, 0, 8);
        row->setSpacing(8);
        number_ = styledLabel(QString(), qv2Text(parent, {.size = 12, .weight = weight::bold,
                                                    .color = QColor::fromRgba(brand::primary)}), this, kDataLine);
        row->addWidget(number_, 0, Qt::AlignTop);
        auto* col = new QVBoxLayout;
        col->setSpacing(1);
        title_ = shapeLabel(new MeasuredLabel(this), QString(),
                            qv2Text(parent, {.size = 12, .weight = weight::bold, .color = &Qv2Palette::heading}), kWrappedData);
        detail_ = shapeLabel(new MeasuredLabel(this), QString(),
                             qv2Text(parent, {.size = 11, .weight = weight::medium, .color = &Qv2Palette::muted}), kWrappedData);
        notes_ = shapeLabel(new MeasuredLabel(this), QString(),
                            qv2Italic(qv2Text(parent, {.size = 11, .weight = weight::medium, .color = &Qv2Palette::muted})),
                            kWrappedData);
        col->addWidget(title_);
        col->addWidget(detail_);
        col->addWidget(notes_);
        row->addLayout(col, 1);
    }

    // Writes all four labels, so a row that is kept and given another drug shows nothing of the
    // former one. The number counts from one.
    void set(int number, const PreviewDrug& d)
    {
        const auto& l = prescriptionPreviewL10n(this);
        number_->setText(StringLocalization::toLocalized(QString::number(number), locale()) + u'.');
        title_->setText(d.name + u' ' + d.dose);
        QString detail = drugFormLabel(d.form, l) + numberSeparator(locale()) + drugFreqLabel(d.frequency, l);
        if (!d.duration.isEmpty()) {
            // Typed text such as "7 days" keeps its own order in a right-to-left row.
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            // U+2068 opens an isolate that takes its direction from its first strong character and
            // U+2069 closes it. They enclose the duration alone, so the separator before it still
            // follows the row.
            detail += numberSeparator(locale()) + (rtl ? QChar(0x2068) + d.duration + QChar(0x2069) : d.duration);
        }
        detail_->setText(detail);
        notes_->setText(d.notes);
        // A hidden label takes no room in the layout, so a drug without notes leaves no empty
        // line.
        notes_->setVisible(!d.notes.isEmpty());
    }

    // Reads the texts back from the labels: number, title and detail, then the notes as a fourth
    // entry if there are any.
    QStringList lines() const
    {
        QStringList out{number_->text(), title_->text(), detail_->text()};
        if (!notes_->text().isEmpty())
            out << notes_->text();
        return out;
    }

private:
    QLabel* number_;
    QLabel* title_;
    QLabel* detail_;
    QLabel* notes_;
};

} // namespace

// Turns the lines being edited into what the sheet shows. Blank lines are left out, so the
// numbering closes up: a filled line, a blank one and another filled one become drugs 1 and 2. The
// entries must not be null.
QList<PreviewDrug> previewDrugsOf(const DrugLines& lines)
{
    QList<PreviewDrug> out;
    for (const auto& l : lines) {
        if (l->isBlank())
            continue;
        out << PreviewDrug{l->name.trimmed(), l->dose.trimmed(), l->form, l->frequency, l->duration.trimmed(),
                           l->notes.trimmed()};
    }
    return out;
}

// Stored drugs are taken over one to one, without the trimming and the blank test that lines under
// edit go through.
QList<PreviewDrug> previewDrugsOf(const QList<PrescriptionDrug>& drugs)
{
    QList<PreviewDrug> out;
    for (const PrescriptionDrug& d : drugs)
        out << PreviewDrug{d.name, d.dose, d.form, d.frequency, d.duration, d.notes};
    return out;
}

// ---------------------------------------------------------------- small parts

StatusChip::StatusChip(QWidget* parent) : Qv2StatusPill(QString(), &Qv2Palette::neutralChip, 10, parent)
{
    // Starts as a draft so that the chip has a label and a colour before its first refresh.
    setObjectName(QStringLiteral("StatusChip"));
    setStatus(PrescriptionStatus::Draft);
}

// Remembers the status besides showing it, because changeEvent has to apply it again later.
void StatusChip::setStatus(PrescriptionStatus status)
{
    status_ = status;
    const auto& l = prescriptionPreviewL10n(this);
    switch (status) {
    case PrescriptionStatus::Draft:
        setLabel(l.rxStatusDraft().toUpper());
        setPill(&Qv2Palette::neutralChip);
        break;
    case PrescriptionStatus::Signed:
        setLabel(l.rxStatusSigned().toUpper());
        setPill(&Qv2Palette::greenChip);
        break;
    case PrescriptionStatus::Revoked:
        setLabel(l.rxStatusRevoked().toUpper());
        setPill(&Qv2Palette::pillRed);
        break;
    }
}

void StatusChip::changeEvent(QEvent* e)
{
    Qv2StatusPill::changeEvent(e);
    // The label is text in the current language, so a new locale needs it fetched again. Setting
    // the same status once more does that and renews the pill too.
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::LocaleChange)
        setStatus(status_);
}

// The preferences may be null; the name then stays empty and nothing is listened to. They are held
// by plain pointer, so the caller must keep the service alive for as long as the header.
PreviewHeader::PreviewHeader(const ClinicPreferencesService* preferences, QWidget* parent)
    : QWidget(parent), preferences_(preferences)
{
    setObjectName(QStringLiteral("PreviewHeader"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    name_ = shapeLabel(new MeasuredLabel(this), QString(), qv2Text(parent, {.size = 13, .weight = weight::bold,
                                              .color = Qv2Palette::of(parent).heading()}), kWrappedData);
    // Replaces the start edge and top alignment that the shared label shape brings.
    name_->setAlignment(Qt::AlignCenter);
    col->addWidget(name_);
    col->addWidget(prescriptionPreviewDivider(this, 16));
    if (preferences_)
        revisions_ = preferences_->revision().changes().listen([this](const int&) { reload(); });
    // Reads the name once now, so it shows without waiting for a revision.
    reload();
}

QString PreviewHeader::clinicName() const { return name_->text(); }

// Without a service or a stored name the label becomes empty, which also clears a name shown
// earlier.
void PreviewHeader::reload()
{
    name_->setText(preferences_ ? preferences_->getClinicName().value_or(QString()) : QString());
}

PreviewPatientInfo::PreviewPatientInfo(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PreviewPatientInfo"));
    const auto& l = prescriptionPreviewL10n(parent);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    // Builds one row of a caption and an empty value and returns the value label, which refresh
    // fills later. The caption is set only here, so a new language needs the whole widget made
    // again.
    const auto addRow = [&](const QString& caption) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* label = styledLabel(caption + QStringLiteral(" :"),
                                  qv2Text(parent, {.size = 12, .weight = weight::semibold, .color = &Qv2Palette::muted}), this);
        row->addWidget(label, 0, Qt::AlignTop);
        auto* value = shapeLabel(new MeasuredLabel(this), QString(),
                                 qv2Text(parent, {.size = 11, .weight = weight::semibold, .color = &Qv2Palette::text}), kWrappedData);
        // Leaves room for about two lines, however long the value is. With a line spacing of 14
        // the limit is 14 * 2 + 2 = 30.
        value->setMaximumHeight(value->fontMetrics().lineSpacing() * 2 + 2);
        row->addWidget(value, 1);
        col->addLayout(row);
        return value;
    };
    patient_ = addRow(l.rxPreviewPatient());
    age_ = addRow(l.rxPreviewAge());
    date_ = addRow(l.rxPreviewDate());
}

// Fills the three values from the visit state. Until the page is loaded the name is empty and the
// age a dash, but the date is still shown. Without a date, the clock's current time is used.
void PreviewPatientInfo::refresh(const ActiveVisitState& state, std::optional<QDateTime> date, const Clock& clock)
{
    const auto* page = state.get<ActiveVisitLoaded>();
    loaded_ = page != nullptr;
    patient_->setText(page ? page->patient.fullName : QString());
    if (page) {
        const PatientFullProfile& p = page->patient;
        const std::optional<QDate> dateOfBirth =
            p.dateOfBirth ? std::optional<QDate>(p.dateOfBirth->date()) : std::nullopt;
        const std::optional<int> years = p.age ? std::optional<int>(int(*p.age)) : std::nullopt;
        // The fallback age, used by showAge as long as the derived one has no value.
        storedAge_ = printedPatientAge(dateOfBirth, years, clock);
        // The derived age belongs to one patient and is replaced only when the id changes, so the
        // frequent refreshes while typing keep it. Deleting the old object also ends its
        // connection; for the first patient the delete meets a null pointer and does nothing.
        if (patientId_ != p.id) {
            patientId_ = p.id;
            delete derived_;
            derived_ = new ClinicalDerivedAge(p.id, this);
            connect(derived_, &ClinicalDerivedAge::ageChanged, this, [this] { showAge(); });
        }
    }
    // Needed even without a signal from the derived age, since the stored age or the loaded flag
    // may have changed just now.
    showAge();
    date_->setText(localDate(date.value_or(clock.now()), locale()));
}

void PreviewPatientInfo::showAge()
{
    // Has to come first: the stored and the derived age keep the last patient's values when the
    // page is no longer loaded.
    if (!loaded_) {
        age_->setText(kDash);
        return;
    }
    // The derived age wins over the stored one, and with neither the dash is shown.
    const std::optional<ClinicalAge> age = derived_ && derived_->age() ? derived_->age() : storedAge_;
    if (!age) {
        age_->setText(kDash);
        return;
    }
    // Ages in months get a worded text, ages in years the bare number: 7 months goes through the
    // translation, 34 years is just "34". The digits are localized afterwards in both cases.
    const QString text = age->months ? prescriptionPreviewL10n(this).clinicalAgeMonths(age->value) : QString::number(age->value);
    age_->setText(StringLocalization::toLocalized(text, locale()));
}

QString PreviewPatientInfo::patientText() const { return patient_->text(); }
QString PreviewPatientInfo::ageText() const { return age_->text(); }
QString PreviewPatientInfo::dateText() const { return date_->text(); }

SignaturePlaceholder::SignaturePlaceholder(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SignaturePlaceholder"));
    setFixedHeight(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The text is painted rather than held by a label, so it is also set as the accessible name for
// screen readers. The status must be stored before that, because label() reads it.
void SignaturePlaceholder::setStatus(PrescriptionStatus status)
{
    status_ = status;
    setAccessibleName(label());
    update();
}

// Looks the text up anew at each call, so a repaint shows the current language. A draft falls
// through to the caption for the doctor's signature.
QString SignaturePlaceholder::label() const
{
    const auto& l = prescriptionPreviewL10n(this);
    switch (status_) {
    case PrescriptionStatus::Signed: return l.rxStatusSigned();
    case PrescriptionStatus::Revoked: return l.rxStatusRevoked();
    case PrescriptionStatus::Draft: break;
    }
    return l.rxDoctorSignature();
}

void SignaturePlaceholder::paintEvent(QPaintEvent*)
{
    const Qv2Palette pal = Qv2Palette::of(this);
    QColor fg = pal.mutedLight();
    QColor fill = pal.btnGhostBg();
    QColor border = pal.cardBorder();
    QString icon = QStringLiteral("pen");
    if (status_ == PrescriptionStatus::Signed) {
        fg = pal.pillPaid().fg;
        fill = pal.pillPaid().bg;
        border = withOpacity(fg, 0.4);
        icon = icons::circleCheck();
    } else if (status_ == PrescriptionStatus::Revoked) {
        fg = pal.pillRed().fg;
        fill = pal.pillRed().bg;
        border = withOpacity(fg, 0.4);
        icon = QStringLiteral("circle-x|x-circle");
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The border is 1.5 wide and drawn centred on the box's edge, so an inset of half that, 0.75,
    // keeps all of it inside the widget.
    paintBox(p, QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 8, fill, border, 1.5);
    const TextStyle style = qv2Text(this, {.size = 11, .weight = weight::semibold, .color = fg});
    QFont font = style.font(this->font());
    // Set before the text is measured, so that measuring and drawing use the same font.
    font.setStrikeOut(status_ == PrescriptionStatus::Revoked);
    const QString text = label();
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text);
    // Icon, gap and text are centred as one group. In a width of 200 with a text of 61, the total
    // is 80 and the group starts at 60. Left to right, the icon stands at 60 and the text at 79;
    // right to left, the text stands at 60 and the icon at 127.
    const double total = 13 + 6 + textWidth;
    // Painter coordinates are not mirrored for right-to-left, so the two places are swapped by
    // hand.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double start = (width() - total) / 2.0;
    const QRectF iconBox(rtl ? start + textWidth + 6 : start, (height() - 13) / 2.0, 13, 13);
    // One wider than the measured text, which leaves room for rounding at the last letter.
    const QRectF textBox(rtl ? start : start + 19, 0, textWidth + 1, height());
    paintIcon(p, icon, iconBox, fg);
    p.setFont(font);
    p.setPen(fg);
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text);
}

RxValidityLine::RxValidityLine(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RxValidityLine"));
    setFixedHeight(18);
    // Hidden until setPrescription finds something to show.
    hide();
}

void RxValidityLine::setPrescription(const std::optional<Prescription>& rx, const QDateTime& now)
{
    text_.clear();
    // The line is meant for a signed prescription that is not revoked and has an expiry. In any
    // other case the text stays empty, and the empty text hides the widget below.
    if (rx && rx->signedAt && !rx->revokedAt && rx->expiresAt) {
        const auto& l = prescriptionPreviewL10n(this);
        // Expiry is judged here against the given time, and painting asks no clock. The change
        // from valid to expired therefore shows with the next call.
        expired_ = rx->isExpired(now);
        text_ = (expired_ ? l.rxLinkExpiredOn() : l.rxValidUntil()) + localDate(*rx->expiresAt, locale());
    }
    setVisible(!text_.isEmpty());
    setAccessibleName(text_);
    update();
}

void RxValidityLine::paintEvent(QPaintEvent*)
{
    const Qv2Palette pal = Qv2Palette::of(this);
    const QColor fg = expired_ ? pal.pillRed().fg : pal.pillPaid().fg;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintRow(p, this, QRectF(rect()),
             {RowPiece::icon(expired_ ? icons::warning() : icons::circleCheck(), 14, fg), RowPiece::gap(6),
              RowPiece::text(text_, qv2Text(this, {.size = 11, .weight = weight::bold, .color = fg}))},
             false);
}

// The note's text and its colour are taken when it is built, while the icon and the background
// read the palette at each paint.
RevokedNote::RevokedNote(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RevokedNote"));
    const Qv2Pill red = Qv2Palette::of(parent).pillRed();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    auto* icon = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        paintIcon(p, QStringLiteral("circle-x|x-circle"), QRectF(r), Qv2Palette::of(this).pillRed().fg);
    }, this);
    icon->setFixedSize(16, 16);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* text = styledLabel(prescriptionPreviewL10n(parent).rxRevokedNote(),
                             qv2Text(parent, {.size = 12, .weight = weight::semibold, .color = red.fg}), this);
    text->setWordWrap(true);
    row->addWidget(text, 1);
}

void RevokedNote::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBox(p, QRectF(rect()), 8, Qv2Palette::of(this).pillRed().bg);
}

// ---------------------------------------------------------------- likeness

class PrescriptionLikeness::Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Qv2Palette pal = Qv2Palette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, pal.card(), pal.cardBorder(), 1.5);
    }
};

// withValidity decides whether the validity line and its divider exist at all. Refresh tests for
// the line before it touches either.
PrescriptionLikeness::PrescriptionLikeness(const ClinicPreferencesService* preferences, bool withValidity,
                                           QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PrescriptionLikeness"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    styleHeading(title_, prescriptionPreviewL10n(parent).rxPreviewTitle());
    // In the narrow column of the smallest window the title and the widest
    // status ("REVOKED") share one line only when the title may wrap.
    title_->setWordWrap(true);
    // The title takes the spare width, which leaves the chip at its own size at the end of the
    // line.
    head->addWidget(title_, 1);
    chip_ = new StatusChip(this);
    head->addWidget(chip_, 0, Qt::AlignVCenter);
    col->addLayout(head);
    col->addSpacing(12);

    auto* card = new Card(this);
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(16, 16, 16, 16);
    inner->setSpacing(0);
    header_ = new PreviewHeader(preferences, card);
    inner->addWidget(header_);
    inner->addSpacing(12);
    patient_ = new PreviewPatientInfo(card);
    inner->addWidget(patient_);
    inner->addWidget(prescriptionPreviewDivider(card, 24));
    // An empty place for the drug rows. Refresh adds rows to this inner layout, so they stay
    // between the patient's details and whatever follows, however many there are.
    rows_ = new QVBoxLayout;
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    inner->addLayout(rows_);
    noDrugs_ = shapeLabel(new MeasuredLabel(card), QString(),
                          qv2Italic(qv2Text(parent, {.size = 11, .weight = weight::semibold, .color = &Qv2Palette::mutedLight})),
                          kWrappedData);
    noDrugs_->setObjectName(QStringLiteral("previewNoDrugs"));
    noDrugs_->setText(prescriptionPreviewL10n(parent).rxPreviewNoDrugs());
    inner->addWidget(noDrugs_);
    if (withValidity) {
        validityDivider_ = prescriptionPreviewDivider(card, 16);
        inner->addWidget(validityDivider_);
        validity_ = new RxValidityLine(card);
        inner->addWidget(validity_);
    }
    inner->addSpacing(16);
    signature_ = new SignaturePlaceholder(card);
    inner->addWidget(signature_);
    col->addWidget(card);
}

// Brings the whole sheet up to date except the clinic name, which the header renews itself. The
// number of rows is matched to the drugs first, and then each row is filled.
void PrescriptionLikeness::refresh(PrescriptionStatus status, const QList<PreviewDrug>& drugs,
                                   const ActiveVisitState& visit, std::optional<QDateTime> date,
                                   const std::optional<Prescription>& prescription, const Clock& clock)
{
    chip_->setStatus(status);
    patient_->refresh(visit, date, clock);
    // Rows are kept and refilled, so typing does not rebuild them.
    QWidget* card = signature_->parentWidget();
    // Rows are added and removed at the end only, so row i belongs to drug i. Going from 3 drugs
    // to 5 adds two rows, and going from 5 to 2 deletes the last three.
    while (rowWidgets_.size() < drugs.size()) {
        auto* row = new DrugRow(card);
        rows_->addWidget(row);
        rowWidgets_ << row;
    }
    // Deleting a widget also takes it out of its layout, so rows_ needs no separate clean-up.
    while (rowWidgets_.size() > drugs.size())
        delete rowWidgets_.takeLast();
    // The cast holds because the loop above is where rowWidgets_ gets its entries, and it adds
    // nothing but DrugRow objects.
    for (qsizetype i = 0; i < drugs.size(); ++i)
        static_cast<DrugRow*>(rowWidgets_[i])->set(int(i) + 1, drugs[i]);
    noDrugs_->setVisible(drugs.isEmpty());
    if (validity_) {
        validityDivider_->setVisible(prescription.has_value());
        validity_->setPrescription(prescription, clock.now());
    }
    signature_->setStatus(status);
}

QList<QStringList> PrescriptionLikeness::drugRows() const
{
    QList<QStringList> out;
    for (QWidget* w : rowWidgets_)
        out << static_cast<DrugRow*>(w)->lines();
    return out;
}

// Asks isHidden rather than isVisible, so the answer does not depend on whether the sheet itself
// is on screen.
bool PrescriptionLikeness::showsNoDrugs() const { return !noDrugs_->isHidden(); }

void PrescriptionLikeness::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange)
        styleHeading(title_, prescriptionPreviewL10n(this).rxPreviewTitle());
}

// ---------------------------------------------------------------- preview actions

PreviewActions::PreviewActions(PrescriptionEnvironment& env, Actions actions, QWidget* parent)
    : QWidget(parent), env_(&env), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("PreviewActions"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    // Makes a button without a label and hidden; refresh gives it both. It is a primary button if
    // a kind is given and a ghost one otherwise. An action left unset makes a tap do nothing.
    auto make = [&](const char* name, std::optional<Qv2PrimaryKind> primary, std::function<void()> tap) {
        auto* b = new Qv2RowButton(QString(), primary, primary ? std::nullopt : std::optional(Qv2SecondaryKind::ghost),
                                   [tap = std::move(tap)] { if (tap) tap(); }, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->hide();
        col->addWidget(b);
        return b;
    };
    // The order of creation from here on is the order on screen. The buttons of all states share
    // one column, and refresh hides those that do not fit the current state.
    save_ = make("saveDraftButton", std::nullopt, actions_.save);
    sign_ = make("signButton", Qv2PrimaryKind::green, actions_.sign);
    // 12, the rule, 12 (the column's spacing gives 8 of each).
    divider_ = prescriptionPreviewDivider(this, 9);
    // In a box 9 high the rule is painted from 4 to 5, which leaves 4 on either side to add to the
    // spacing of 8.
    col->addWidget(divider_);
    print_ = new PrintButton(env, this);
    col->addWidget(print_);
    share_ = new ShareButton(env, this);
    col->addWidget(share_);
    edit_ = make("editRxButton", std::nullopt, actions_.startAmend);
    revoke_ = new RevokeButton(env, this);
    col->addWidget(revoke_);
    auto* hint = styledLabel(prescriptionPreviewL10n(parent).rxSignToEnable(),
                             qv2Text(parent, {.size = 11, .weight = weight::medium,
                                              .color = Qv2Palette::of(parent).muted(), .height = 1.35}),
                             this);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    hint->setObjectName(QStringLiteral("previewHint"));
    hint_ = hint;
    col->addWidget(hint_);
    resign_ = make("resignButton", Qv2PrimaryKind::green, actions_.submitAmend);
    cancel_ = make("cancelAmendButton", std::nullopt, actions_.cancelAmend);
    revokedNote_ = new RevokedNote(this);
    col->addWidget(revokedNote_);
    col->addStretch(1);
}

Qv2RowButton* PreviewActions::revokeButton() const { return revoke_->button(); }

// Works out every button from the current state, the user's rights and the drug lines, and
// remembers nothing between calls. It must therefore run after a change to any of the three.
void PreviewActions::refresh(const DrugLines& lines)
{
    const PrescriptionState& s = env_->prescriptions().state();
    const ClinicCapabilities caps = visitCapabilities(env_->visitState());
    const auto& l = prescriptionPreviewL10n(this);
    const bool running = s.actionStatus == PrescriptionActionStatus::inProgress;
    // Marks the one button whose operation is under way. The others learn from the running flag
    // that they have to wait.
    const auto busyWith = [&](PrescriptionOp op) { return running && s.lastOp == op; };
    // Amending goes before the status, so a signed prescription being amended does not also show
    // the signed buttons. Exactly one of amending, draft, signed and revoked holds.
    const bool amending = s.amending;
    const PrescriptionStatus status = s.status();
    const bool revoked = !amending && status == PrescriptionStatus::Revoked;
    const bool signedRx = !amending && status == PrescriptionStatus::Signed;
    const bool draft = !amending && status == PrescriptionStatus::Draft;
    const bool maySign = caps.has(kPrescriptionPreviewSign);
    // Separate from having the right: a user may hold it and still be blocked. The sign and edit
    // buttons then stay visible but inactive, and their tooltip says why.
    const bool blocked = caps.blockedByCredential(kPrescriptionPreviewSign);
    const bool submittable = canSubmitDrugs(lines);
    // An empty tooltip clears the one set while the user was blocked.
    const QString blockedTip = blocked ? l.failurePhysicianRequired() : QString();

    // A busy button keeps its enabled state and full look although nothing may be started
    // meanwhile. During a save, active is false for both save and sign; save is busy and stays
    // lit, while sign is greyed out.
    const auto apply = [](Qv2RowButton* b, bool shown, bool busy, const QString& label, bool active) {
        b->setVisible(shown);
        b->setLabel(label);
        b->setAccessibleName(label);
        b->setBusy(busy);
        b->setEnabled(busy || active);
        setControlLook(b, busy || active);
    };
    apply(save_, draft, busyWith(PrescriptionOp::save), busyWith(PrescriptionOp::save) ? l.rxSaving() : l.rxSaveDraft(),
          !running && submittable);
    apply(sign_, draft && maySign, busyWith(PrescriptionOp::sign),
          busyWith(PrescriptionOp::sign) ? l.rxSigning() : l.rxSignPrescription(), !running && submittable && !blocked);
    sign_->setToolTip(blockedTip);
    divider_->setVisible(draft);
    print_->setVisible(draft || signedRx);
    // On a draft the control is visible but disabled, with the default reason that the
    // prescription is not signed, which a tap tells. The share control below works the same way.
    print_->setFlags(signedRx);
    // Sending puts the prescription in the patient's hands: offered only to
    // those who may sign, as revoking is.
    share_->setVisible((draft || signedRx) && maySign);
    share_->setFlags(signedRx);
    hint_->setVisible(draft);
    apply(edit_, signedRx && maySign, false, l.rxEdit(), !running && !blocked);
    edit_->setToolTip(blockedTip);
    revoke_->setVisible(signedRx && maySign);
    apply(resign_, amending, busyWith(PrescriptionOp::amend),
          busyWith(PrescriptionOp::amend) ? l.rxSigning() : l.rxResign(), !running);
    apply(cancel_, amending, false, l.rxCancel(), !running);
    revokedNote_->setVisible(revoked);
}

// ---------------------------------------------------------------- preview

PrescriptionPreview::PrescriptionPreview(PrescriptionEnvironment& env, PreviewActions::Actions actions,
                                         QWidget* parent)
    : QWidget(parent), env_(&env)
{
    setObjectName(QStringLiteral("PrescriptionPreview"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the viewport, so long texts wrap. With the horizontal bar
    // switched off there is no other way to reach them.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("previewContent"));
    column_ = new QVBoxLayout(content);
    column_->setSpacing(0);
    const auto* preferences = env.services().printing.preferences.get();
    // No validity line here, since refresh passes no prescription to this sheet.
    likeness_ = new PrescriptionLikeness(preferences, false, content);
    column_->addWidget(likeness_);
    column_->addSpacing(12);
    actions_ = new PreviewActions(env, std::move(actions), content);
    column_->addWidget(actions_);
    column_->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // Sets the margins for the first time; later changes of direction arrive through changeEvent.
    applyMargins();
}

void PrescriptionPreview::applyMargins()
{
    // 20 at the top, the right and the bottom in either direction; layouts
    // mirror their margins in right-to-left.
    if (layoutDirection() == Qt::RightToLeft)
        column_->setContentsMargins(20, 20, 0, 20);
    else
        column_->setContentsMargins(0, 20, 20, 20);
}

void PrescriptionPreview::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LayoutDirectionChange)
        applyMargins();
}

// The sheet shows the lines as they stand in the editor, not those last saved. No date is passed,
// so it carries the current one.
void PrescriptionPreview::refresh(const DrugLines& lines)
{
    const PrescriptionState& s = env_->prescriptions().state();
    likeness_->refresh(s.status(), previewDrugsOf(lines), env_->visitState(), std::nullopt, std::nullopt,
                       *env_->services().clock);
    actions_->refresh(lines);
}

// ---------------------------------------------------------------- read-only view

HistoryActionRail::HistoryActionRail(PrescriptionEnvironment& env, QWidget* parent) : QWidget(parent), env_(&env)
{
    setObjectName(QStringLiteral("HistoryActionRail"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Groups the heading, the buttons and the expiry note, so that refresh can hide them all with
    // one call.
    actions_ = new QWidget(this);
    auto* col = new QVBoxLayout(actions_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* heading = new QLabel(actions_);
    heading->setTextFormat(Qt::PlainText);
    styleHeading(heading, prescriptionPreviewL10n(parent).rxActions());
    col->addWidget(heading);
    col->addSpacing(12);
    print_ = new PrintButton(env, actions_);
    col->addWidget(print_);
    col->addSpacing(8);
    share_ = new ShareButton(env, actions_);
    col->addWidget(share_);
    col->addSpacing(8);
    revoke_ = new RevokeButton(env, actions_);
    col->addWidget(revoke_);
    auto* note = styledLabel(prescriptionPreviewL10n(parent).rxLinkExpired(),
                             qv2Text(parent, {.size = 11, .weight = weight::medium, .color = &Qv2Palette::muted, .height = 1.35}),
                             actions_);
    note->setWordWrap(true);
    note->setObjectName(QStringLiteral("railExpiredNote"));
    expiredNote_ = note;
    col->addWidget(expiredNote_);
    outer->addWidget(actions_);
    revokedNote_ = new RevokedNote(this);
    outer->addWidget(revokedNote_);
    outer->addStretch(1);
}

bool HistoryActionRail::showsActions() const { return !actions_->isHidden(); }

// Shows the actions for a signed prescription, the note for a revoked one, and neither for a draft
// or when there is none.
void HistoryActionRail::refresh(const std::optional<Prescription>& rx)
{
    const PrescriptionStatus status = rx ? rx->status() : PrescriptionStatus::Draft;
    const bool signedRx = rx && status == PrescriptionStatus::Signed;
    actions_->setVisible(signedRx);
    revokedNote_->setVisible(rx && status == PrescriptionStatus::Revoked);
    // The flags may stay as they were, because the group that holds the controls is hidden. Past
    // this point rx is known to have a value.
    if (!signedRx)
        return;
    const std::optional<RxShareBlock> block = shareBlockOf(*rx, env_->now());
    // The fallback only fills the argument: without a block the controls are enabled and give no
    // reason. With an expired link both are disabled and carry linkExpired.
    const RxShareBlock whyNot = block.value_or(RxShareBlock::notSigned);
    print_->setFlags(!block, whyNot);
    share_->setFlags(!block, whyNot);
    // A signed prescription can be revoked whether or not its link still works.
    const bool maySign = visitCapabilities(env_->visitState()).has(kPrescriptionPreviewSign);
    share_->setVisible(maySign);
    revoke_->setVisible(maySign);
    expiredNote_->setVisible(block.has_value());
    if (block)
        expiredNote_->setText(*block == RxShareBlock::linkExpired ? prescriptionPreviewL10n(this).rxLinkExpired() : prescriptionPreviewL10n(this).rxNoShareLink());
}

ReadOnlyPrescription::ReadOnlyPrescription(QList<PrescriptionDrug> drugs, PrescriptionEnvironment& env,
                                           QWidget* parent)
    : QWidget(parent), drugs_(std::move(drugs)), env_(&env)
{
    setObjectName(QStringLiteral("ReadOnlyPrescription"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll_);
    content->setObjectName(QStringLiteral("readOnlyContent"));
    // A plain box layout, because arrange switches its direction between side by side and stacked.
    body_ = new QBoxLayout(QBoxLayout::TopToBottom, content);
    body_->setContentsMargins(20, 20, 20, 20);
    body_->setSpacing(0);
    // Has to run before arrange and refresh, which both use the sheet and the rail without a null
    // check.
    buildParts(content);
    scroll_->setWidget(content);
    outer->addWidget(scroll_);
    arrange();
    connect(&env, &PrescriptionEnvironment::changed, this, [this] { refresh(); });
    refresh();
    // The sheet and the rail hold the language's texts and dates: made again
    // for the new one.
    reapplyOnLanguageChange(this, [this, content] {
        // Taking an item out and deleting it leaves its widget alive, so the holders are deleted
        // separately below. The emptied layout also makes arrange place the new parts even when
        // the width has not changed.
        while (body_->count() > 0)
            delete body_->takeAt(0);
        // The sheet and the rail are children of their holders and go with them. buildParts sets
        // all four pointers again before anything reads them.
        delete sheetHolder_;
        delete railHolder_;
        buildParts(content);
        arrange();
        refresh();
    });
}

void ReadOnlyPrescription::buildParts(QWidget* content)
{
    // Each in a row of its own that keeps it at the start side.
    const auto holder = [content](QWidget* child) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        // The child takes the width up to its maximum and the empty stretch gets the rest. In a
        // row 600 wide, a child limited to 460 leaves 140 free.
        row->addWidget(child, 1);
        row->addStretch(0);
        auto* box = new QWidget(content);
        box->setLayout(row);
        // The box owns the child from here on, so deleting the holder is enough to remove both.
        child->setParent(box);
        // A widget created under a parent that is already on screen starts out hidden, which is
        // the case when the parts are made again for a new language.
        box->show();
        return box;
    };
    sheet_ = new PrescriptionLikeness(env_->services().printing.preferences.get(), true, content);
    sheet_->setMaximumWidth(460);
    sheetHolder_ = holder(sheet_);
    rail_ = new HistoryActionRail(*env_, content);
    railHolder_ = holder(rail_);
}

// The drugs are not part of the environment's state, so its change signal does not renew them and
// the caller has to hand in new ones here.
void ReadOnlyPrescription::setDrugs(QList<PrescriptionDrug> drugs)
{
    drugs_ = std::move(drugs);
    refresh();
}

// The prescription held by the prescriptions holder goes first, then the one selected on the
// loaded visit page. The result is empty when neither exists.
std::optional<Prescription> ReadOnlyPrescription::shownPrescription() const
{
    if (const auto& held = env_->prescriptions().state().prescription)
        return held;
    // visitState returns by value and the page pointer points into it, so the copy needs a name to
    // live until the prescription has been read.
    const ActiveVisitState state = env_->visitState();
    if (const auto* page = state.get<ActiveVisitLoaded>())
        return page->selectedPrescription();
    return std::nullopt;
}

// Sheet and rail get the same prescription from one lookup, so the status on the sheet and the
// offered actions agree.
void ReadOnlyPrescription::refresh()
{
    const std::optional<Prescription> rx = shownPrescription();
    const PrescriptionStatus status = rx ? rx->status() : PrescriptionStatus::Draft;
    std::optional<QDateTime> date;
    // The date of signing, or that of creation while unsigned. Without a prescription the date
    // stays empty and the sheet shows the current one.
    if (rx)
        date = rx->signedAt.value_or(rx->createdAt);
    sheet_->refresh(status, previewDrugsOf(drugs_), env_->visitState(), date, rx, *env_->services().clock);
    rail_->refresh(rx);
}

void ReadOnlyPrescription::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Done on showing rather than in the constructor, because the visit page above can be found
    // only once this view has been placed inside it.
    env_->bindVisit(this);
}

void ReadOnlyPrescription::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Cheap to call at each resize, since arrange returns early unless the breakpoint was crossed.
    arrange();
}

void ReadOnlyPrescription::arrange()
{
    // The width inside the 20 of space on either side.
    const bool beside = width() - 40 >= kRailBreakpoint;
    // An empty layout always goes on, whatever the width. That covers the first call and the one
    // after the parts were made again.
    if (beside == beside_ && body_->count() > 0)
        return;
    beside_ = beside;
    // This deletes the layout items but not the holders, which are added again below in their new
    // places.
    while (body_->count() > 0)
        delete body_->takeAt(0);
    if (beside) {
        body_->setDirection(QBoxLayout::LeftToRight);
        // A fixed width sets both the minimum and the maximum, so the stacked branch has to undo
        // both before the rail can take another width.
        rail_->setFixedWidth(220);
        body_->addWidget(sheetHolder_, 1, Qt::AlignTop);
        body_->addSpacing(20);
        body_->addWidget(railHolder_, 0, Qt::AlignTop);
    } else {
        body_->setDirection(QBoxLayout::TopToBottom);
        rail_->setMinimumWidth(0);
        rail_->setMaximumWidth(460);
        body_->addWidget(sheetHolder_);
        body_->addSpacing(16);
        body_->addWidget(railHolder_);
        // Takes up the spare height and keeps both parts at the top. Side by side, the top
        // alignment does the same.
        body_->addStretch(1);
    }
}

} // namespace orv
