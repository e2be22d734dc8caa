/*
 * Lays out the patient side of the visit page and keeps it filled. The constructor builds the
 * labels empty, adds the flags and the visit list on an unseeded page, and ends in setPage, which
 * supplies the first texts. Later pages enter through setPage too: it stores the patient, has
 * refreshInfo redraw the personal details, and hands the list its inputs. A change of the derived
 * age enters at refreshInfo alone and works on the stored patient. Actions in the list run the
 * other way, as events to the bloc or as dialogs opened over it.
 */
#include "features/active_visit/presentation/widgets/patient_column/patient_column.h"

#include "features/active_visit/presentation/state/active_visit_bloc.h"
#include "features/active_visit/presentation/widgets/patient_column/delete_visit_dialog.h"
#include "features/active_visit/presentation/widgets/patient_column/visit_history_section.h"
#include "features/active_visit/presentation/widgets/visit_title_dialogs.h"

#include "core/clinical/age/clinical_derived_age.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "core/util/iraqi_phone.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

std::optional<QString> visitGenderLabel(const QString& gender, const QLocale& locale)
{
    const auto& l = AppLocalizations::of(locale);
    if (gender == QLatin1String("male"))
        return l.visitGenderMale();
    if (gender == QLatin1String("female"))
        return l.visitGenderFemale();
    return std::nullopt;
}

QString visitAgeGenderLine(std::optional<ClinicalAge> age, const QString& gender, const QLocale& locale)
{
    const auto label = visitGenderLabel(gender, locale);
    // Without an age the line is the bare label, or empty when there is no label either;
    // refreshInfo hides the row on an empty text.
    if (!age)
        return label.value_or(QString());
    // The months flag decides how the value reads: {7, true} goes through the translated months
    // text, {35, false} becomes the bare number "35".
    const QString text = age->months ? AppLocalizations::of(locale).clinicalAgeMonths(age->value)
                                     : QString::number(age->value);
    const QString shown = StringLocalization::toLocalized(text, locale);
    // The separator is added only when both parts exist, so "35" with an unknown gender stays "35"
    // with nothing trailing.
    return label ? shown + numberSeparator(locale) + *label : shown;
}

std::optional<ClinicalAge> visitPatientAge(std::optional<ClinicalAge> derived, std::optional<QDateTime> dateOfBirth,
                                           std::optional<qint64> storedYears, const Clock& clock)
{
    if (derived)
        return derived;
    // A date that is present but invalid is passed over, so the stored years still get their turn.
    if (dateOfBirth && dateOfBirth->isValid())
        return ageFromDateOfBirth(dateOfBirth->date(), clock);
    // The stored number counts whole years, hence the false months flag: 35 becomes {35, false}.
    if (storedYears)
        return ClinicalAge{int(*storedYears), false};
    return std::nullopt;
}

namespace {

// Draws the gender icon on a rounded tile. Both icon and colours are worked out from gender at
// each paint, so whoever sets gender must also call update(), as refreshInfo does.
class Avatar final : public QWidget {
public:
    Avatar(bool dark, QWidget* parent) : QWidget(parent), dark_(dark) { setFixedSize(52, 52); }
    QString gender;

    QString icon() const
    {
        if (gender == QLatin1String("male"))
            return QStringLiteral("mars");
        if (gender == QLatin1String("female"))
            return QStringLiteral("venus");
        return QStringLiteral("user-round");
    }
    Qv2Pill colors() const
    {
        const Qv2Palette pal(dark_);
        if (gender == QLatin1String("male"))
            return pal.genderMale();
        if (gender == QLatin1String("female"))
            return pal.genderFemale();
        return pal.neutralChip();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Qv2Pill c = colors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The icon is centred by its numbers: 13 + 26 + 13 fills the 52 px side. A new tile size
        // needs a new icon rectangle.
        paintBox(p, QRectF(rect()), 14, c.bg);
        paintIcon(p, icon(), QRectF(13, 13, 26, 26), c.fg);
    }

private:
    bool dark_;
};

// Round phone button whose hover fades over 100 ms. One value from 0 to 1 drives both the circle's
// opacity and the icon's colour, so the two stay in step; at 0 the circle is fully transparent.
class ContactButton final : public Qv2Hover {
public:
    ContactButton(bool dark, QWidget* parent)
        : Qv2Hover(parent), dark_(dark),
          fill_(new AnimatedValue(this, 0, 100, QEasingCurve::OutCubic, [this](double) { update(); }))
    {
        setFixedSize(26, 26);
        setTapCursor(Qt::PointingHandCursor);
    }

protected:
    void hoverStateChange() override { fill_->animateTo(hovered() ? 1 : 0); }
    void paintEvent(QPaintEvent*) override
    {
        const Qv2Palette pal(dark_);
        const double t = fill_->value();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(pal.hover(), t));
        p.drawEllipse(rect());
        paintIcon(p, icons::phone(), QRectF(6, 6, 14, 14), blendColors(pal.muted(), pal.heading(), t));
    }

private:
    bool dark_;
    AnimatedValue* fill_;
};

QWidget* divider(bool dark, QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain QWidget paints no background of its own as a child; auto-fill makes it paint the
    // Window colour set below.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, Qv2Palette(dark).divider());
    line->setPalette(pal);
    return line;
}

} // namespace

PatientColumn::PatientColumn(const ActiveVisitLoaded& page, ActiveVisitBloc* bloc, PatientColumnServices services,
                             bool dark, QWidget* parent)
    : QWidget(parent), bloc_(bloc), services_(std::move(services)), dark_(dark), patient_(page.patient)
{
    setObjectName(QStringLiteral("PatientColumn"));
    setFixedWidth(280);
    const Qv2Palette pal(dark);
    const auto& l = AppLocalizations::of((parent ? parent : this)->locale());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport stays unfilled so that the surface drawn by paintEvent shows through behind the
    // list.
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 1, 0);
    column->setSpacing(0);

    auto* info = new QWidget(content);
    info->setObjectName(QStringLiteral("PatientInfoSection"));
    auto* infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(16, 16, 16, 14);
    infoColumn->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    avatar_ = new Avatar(dark, info);
    avatar_->setObjectName(QStringLiteral("patientAvatar"));
    top->addWidget(avatar_, 0, Qt::AlignTop);
    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    name_ = styledLabel(QString(), qv2Text(this, {.size = 16, .weight = weight::bold, .color = &Qv2Palette::heading,
                                                  .letterSpacing = -0.2}),
                        info, {.wrap = true, .startEdge = true, .selectable = true});
    name_->setObjectName(QStringLiteral("patientName"));
    who->addWidget(name_);
    ageGender_ = styledLabel(QString(), qv2Text(this, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted}), info,
                             {.startEdge = true});
    ageGender_->setObjectName(QStringLiteral("patientAgeGender"));
    who->addWidget(ageGender_);
    who->addStretch(1);
    top->addLayout(who, 1);
    infoColumn->addLayout(top);
    infoColumn->addSpacing(10);
    auto* phoneRow = new QHBoxLayout;
    phoneRow->setSpacing(6);
    auto* contact = new ContactButton(dark, info);
    contact->setObjectName(QStringLiteral("patientContact"));
    contact->setToolTip(l.visitContact());
    contact->setAccessibleName(l.visitContact());
    contact->setOnTap([this] { openContact(); });
    contact_ = contact;
    phoneRow->addWidget(contact_);
    phone_ = styledLabel(QString(), qv2Text(this, {.size = 13, .weight = weight::semibold, .color = &Qv2Palette::text}), info,
                         {.startEdge = true, .selectable = true});
    phone_->setObjectName(QStringLiteral("patientPhone"));
    phoneRow->addWidget(phone_, 1);
    infoColumn->addLayout(phoneRow);
    column->addWidget(info);
    column->addWidget(divider(dark, content));

    // Decided once, here: on a seeded page flags_ and history_ stay null, and a later setPage does
    // not create them. That is why setPage tests history_ first.
    if (!page.seeded) {
        if (services_.clinicalFlags) {
            // The block draws nothing without flags; its divider comes with the strip.
            flags_ = services_.clinicalFlags(
                page.patient.id, [dark](QWidget* parent) { return divider(dark, parent); }, content);
            // The factory may return null, and then nothing is added to the column.
            if (flags_)
                column->addWidget(flags_);
        }
        column->addWidget(divider(dark, content));
        VisitHistorySection::Callbacks callbacks;
        // The callbacks accept a null bloc and then do nothing. The pointer is not owned, so a
        // bloc that is given must outlive the column.
        callbacks.select = [this](qint64 id) { if (bloc_) bloc_->add(ActiveVisitHistoryViewed{id}); };
        callbacks.retry = [this] { if (bloc_) bloc_->add(ActiveVisitVisitsRefreshed{}); };
        callbacks.rename = [this](const Visit& v) {
            if (bloc_)
                showVisitTitleDialog(this, *bloc_, v.title.value_or(QString()).trimmed(), v.id);
        };
        // The dialog takes its visit by value, so it keeps its own copy if the list is rebuilt
        // while it is open. The returned task is dropped: nothing here waits for the deletion.
        callbacks.remove = [this](const Visit& v) {
            if (bloc_)
                showDeleteVisitDialog(this, *bloc_, v);
        };
        history_ = new VisitHistorySection(services_.preferences, callbacks, dark, content);
        column->addWidget(history_);
    }
    column->addStretch(1);
    // QScrollArea::setWidget switches auto-fill on for the widget it receives, so clearing the
    // flag before this call is not enough and it is cleared again after it.
    scroll->setWidget(content);
    // The column paints its own surface under the list.
    content->setAutoFillBackground(false);

    // Bound to the id of the first page's patient and not made again by setPage, so one column
    // serves one patient. It is created before the setPage call below so that the first
    // refreshInfo can already ask it for an age.
    derived_ = new ClinicalDerivedAge(page.patient.id, this);
    connect(derived_, &ClinicalDerivedAge::ageChanged, this, [this] { refreshInfo(); });
    setPage(page);
}

PatientColumn::~PatientColumn() = default;

void PatientColumn::setPage(const ActiveVisitLoaded& page)
{
    // Kept as a copy because refreshInfo and openContact also run later, on an age change or a
    // tap, when no page is at hand.
    patient_ = page.patient;
    refreshInfo();
    if (history_) {
        VisitHistorySection::Inputs inputs;
        inputs.visits = page.visitHistory();
        inputs.selectedId = page.selectedVisitId;
        inputs.currentId = page.currentVisitId;
        inputs.rx = page.visitRxStatus();
        inputs.refresh = page.visitsRefreshStatus;
        // Renaming needs its right.
        inputs.canRename = page.capabilities.has(QStringLiteral("visit.rename"));
        history_->setInputs(inputs);
    }
}

// Rewrites the personal details from patient_ and the derived age. It holds no state of its own,
// so it can be run again whenever either changes.
void PatientColumn::refreshInfo()
{
    // The cast holds because the constructor puts nothing but an Avatar into avatar_.
    auto* avatar = static_cast<Avatar*>(avatar_);
    avatar->gender = patient_.gender;
    // Avatar is local to this file, so its icon name is also set as a dynamic property, readable
    // through the plain QWidget pointer.
    avatar->setProperty("icon", avatar->icon());
    avatar->update();
    // The name is broken into lines here and joined with newlines. The width is the column's 280
    // less two 16 px margins, the 52 px avatar and the 12 px gap, which is 184; these numbers must
    // follow the constructor's layout.
    const QStringList lines = wrapTextLines(patient_.fullName, name_->font(), 280 - 16 - 16 - 52 - 12, 5);
    name_->setText(lines.join(QLatin1Char('\n')));
    // The clock is dereferenced without a test, so the services must carry one even when the age
    // comes from another source.
    const auto age =
        visitPatientAge(derived_ ? derived_->age() : std::nullopt, patient_.dateOfBirth, patient_.age, *services_.clock);
    const QString line = visitAgeGenderLine(age, patient_.gender, locale());
    ageGender_->setText(line);
    ageGender_->setVisible(!line.isEmpty());
    phone_->setText(LocalizedPhoneDisplay::toLocalizedPhone(patient_.phone, locale()));
}

void PatientColumn::openContact()
{
    const auto& l = AppLocalizations::of(locale());
    showContactCallModal(this, patient_.gender, patient_.fullName, patient_.phone, l.visitContact(),
                         services_.contact);
}

void PatientColumn::paintEvent(QPaintEvent*)
{
    const Qv2Palette pal(dark_);
    QPainter p(this);
    p.fillRect(rect(), pal.card());
    // The border faces the workspace: the end edge.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // One pixel wide: at x = 279 in a left-to-right column of 280, at x = 0 in a right-to-left
    // one.
    p.fillRect(QRect(rtl ? 0 : width() - 1, 0, 1, height()), pal.cardBorder());
}

} // namespace orv
