/*
 * Builds the card on which the clinic ticks the properties it collects, grouped by stage.
 * stageGroup and hiddenOptionalProperties divide the offers: the first gives the rows under each
 * stage header, the second those kept behind a link at the end of the card. The section holds
 * neither the ticks nor the open flag; rows and links only call the given actions, and the result
 * shows when the owner builds the section again. The busy key picks the row or link with the
 * spinner.
 */
#include "features/clinical_settings/presentation/pages/picker_section.h"

#include "features/clinical_settings/presentation/state/clinical_settings_bloc.h"
#include "features/clinical_settings/presentation/pages/section_card.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace orv::clinical_settings {

namespace {

// True for an optional property that is not ticked. Ticking it ends the wait, so after the write
// it moves from the folded list to its stage.
bool waits(const PropertyOffer& p) { return p.relevance == PropertyRelevance::optional && !p.collected; }

QWidget* stageHeader(const CollectedStage& stage, bool first, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, first ? 4 : 10, 0, 6);
    col->setSpacing(10);
    const Qv2Palette pal = Qv2Palette::of(parent);
    // The line separates a stage from the one above, so the first header has none and also less
    // room on top, 4 against 10.
    if (!first) {
        auto* line = new QWidget(box);
        line->setFixedHeight(1);
        line->setAutoFillBackground(true);
        QPalette lp = line->palette();
        lp.setColor(QPalette::Window, pal.divider());
        line->setPalette(lp);
        col->addWidget(line);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* dot = new Qv2HoverBox([](QPainter& p, const QRect& r, bool, bool) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(brand::primary));
        p.drawEllipse(QRectF(r));
    }, box);
    dot->setFixedSize(6, 6);
    row->addWidget(dot, 0, Qt::AlignVCenter);
    // Upper case is made by the locale's own rules, since they differ between languages.
    auto* label = styledLabel(parent->locale().toUpper(localizedText(parent, stage.labelEn, stage.labelAr)),
                              qv2Text(parent, {.size = 11.5, .weight = weight::extraBold, .color = &Qv2Palette::muted,
                                               .letterSpacing = 0.8}),
                              box);
    label->setObjectName(QStringLiteral("stageHeader"));
    keepTextAtStartEdge(label);
    row->addWidget(label, 1);
    col->addLayout(row);
    return box;
}

// An icon (or a spinner) and a text, as a link.
class LinkButton : public Qv2Hover {
public:
    LinkButton(QString icon, QString text, bool busy, bool, QWidget* parent)
        : Qv2Hover(parent), icon_(std::move(icon)), text_(std::move(text)), busy_(busy)
    {
        hover_ = new AnimatedValue(this, 0, 120, QEasingCurve::OutCubic, [this](double) { update(); });
        setFixedHeight(32);
        // The colour does not change the width, so an empty one will do. busy_ and text_ are
        // already set by the initialiser list, which pieces() relies on.
        const QSizeF size = measureRow(this, pieces(QColor()));
        // Rounded up so the text is not cut, plus 10 on each side: a row of 93.2 gives 94 + 20 =
        // 114.
        setFixedWidth(int(std::ceil(size.width())) + 20);
        if (busy_) {
            auto* spinner = new Qv2Spinner(14, 2, this);
            spinner->setColor(QColor::fromRgba(brand::primary));
            spinner_ = spinner;
        }
    }
    void setAction(std::function<void()> action) { setOnTap(std::move(action)); }

protected:
    // A link without an action never lights up, even under the pointer.
    void hoverStateChange() override { hover_->animateTo(hasTap() && hovered() ? 1 : 0); }
    void resizeEvent(QResizeEvent*) override
    {
        // The spinner is a child outside any layout, so it is placed by hand over the gap that
        // pieces() leaves. In a link 114 wide it stands at x = 10, or at 114 - 24 = 90 from right
        // to left; y is (32 - 14) / 2 = 9.
        if (spinner_)
            spinner_->move(isRightToLeft() ? width() - 10 - 14 : 10, (height() - 14) / 2);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Qv2Palette pal = Qv2Palette::of(this);
        const double h = hover_->value();
        if (h > 0) {
            QColor bg = pal.hover();
            // The background fades in with the animation, so half way it has half its alpha. The
            // text colour cannot blend here and switches once, past the middle.
            bg.setAlphaF(bg.alphaF() * h);
            paintBox(p, QRectF(rect()), 8, bg);
        }
        const QColor fg = h > 0.5 ? QColor::fromRgba(brand::primaryDark) : pal.btnSubtleText();
        paintRow(p, this, QRectF(rect()), pieces(fg));
    }

private:
    RowPieces pieces(QColor fg) const
    {
        const TextStyle style = qv2Text(this, {.size = 13, .weight = weight::bold, .color = fg});
        // The gap is as wide as the icon it stands for, so the text keeps its place when the
        // spinner takes over.
        if (busy_)
            return {RowPiece::gap(14), RowPiece::gap(6), RowPiece::text(text_, style)};
        return {RowPiece::icon(icon_, 14, fg), RowPiece::gap(6), RowPiece::text(text_, style)};
    }

    QString icon_;
    QString text_;
    bool busy_;
    AnimatedValue* hover_;
    QWidget* spinner_ = nullptr;
};

} // namespace

// The counterpart of stageGroup: between them every offer is shown once when the optional list is
// open. Both must use the same test and the same exception, or a property would appear twice or
// not at all.
QList<PropertyOffer> hiddenOptionalProperties(const QList<CollectedStage>& stages)
{
    QList<PropertyOffer> out;
    for (const CollectedStage& s : stages) {
        if (s.stage == kPastMedicalHistory)
            continue;
        for (const PropertyOffer& p : s.properties) {
            if (waits(p))
                out.push_back(p);
        }
    }
    return out;
}

QList<PropertyOffer> stageGroup(const CollectedStage& stage)
{
    // This stage is never folded: its offers all stay under its header, ticked or not, which is
    // why the other function skips it.
    if (stage.stage == kPastMedicalHistory)
        return stage.properties;
    QList<PropertyOffer> out;
    // With a universal, a ticked optional and an unticked optional property, the first two stay
    // and the third goes to the folded list.
    for (const PropertyOffer& p : stage.properties) {
        if (!waits(p))
            out.push_back(p);
    }
    return out;
}

// ---- PropertyRow

PropertyRow::PropertyRow(const PropertyOffer& property, bool busy, bool enabled, std::function<void()> onTap,
                         QWidget* parent)
    : Qv2Hover(parent), key_(property.propertyKey)
{
    setObjectName(QStringLiteral("propertyRow:") + property.propertyKey);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);
    box_ = new CheckBox(property.collected, busy, enabled, 22, CheckBox::Look::normal, this);
    row->addWidget(box_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* label = styledLabel(localizedText(parent, property.labelEn, property.labelAr),
                              qv2Text(parent, {.size = 14, .weight = weight::semibold, .color = &Qv2Palette::heading}), this);
    label->setObjectName(QStringLiteral("propertyLabel"));
    label->setWordWrap(true);
    // Lets the click through to the row, which holds the tap; the description below needs the
    // same.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    keepTextAtStartEdge(label);
    texts->addWidget(label);
    const QString description = localizedText(parent, property.descriptionEn, property.descriptionAr);
    if (!description.trimmed().isEmpty()) {
        auto* d = styledLabel(description, qv2Text(parent, {.size = 12.5, .weight = weight::medium, .color = &Qv2Palette::muted}),
                              this);
        d->setWordWrap(true);
        d->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Text the service gives may be in either language: it keeps to the start side.
        keepTextAtStartEdge(d);
        texts->addWidget(d);
    }
    row->addLayout(texts, 1);
    // Without a tap the row also loses its hover background, as paintEvent asks for both.
    if (enabled && !busy)
        setOnTap(std::move(onTap));
    // A screen reader tells the row as the tick it shows.
    setAccessibleRole(QAccessible::CheckBox);
    setAccessibleChecked(this, property.collected);
}

void PropertyRow::paintEvent(QPaintEvent*)
{
    if (!hasTap() || !hovered())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBox(p, QRectF(rect()), 10, Qv2Palette::of(this).hover());
}

// ---- PickerSection

PickerSection::PickerSection(const QList<CollectedStage>& stages, bool inheritsDefaults,
                             const std::optional<QString>& busyKey, bool enabled, bool optionalOpen, Actions actions,
                             QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pickerSection"));
    const auto& l10n = AppLocalizations::of(parent->locale());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SectionCard(l10n.clinicalSettingsCollectedTitle(), l10n.clinicalSettingsCollectedSubtitle(), this);
    outer->addWidget(card);
    QVBoxLayout* body = card->body();

    // Captures by reference because it is only used inside this constructor. The lambda it gives
    // to the row outlives that, so it copies the callback, the key and the wished value.
    auto addRow = [&](const PropertyOffer& p) {
        const bool busy = busyKey == ClinicalSettingsBloc::propertyKeyOf(p.propertyKey);
        const QString key = p.propertyKey;
        // The value to ask for, the opposite of the tick shown when the row was built.
        const bool on = !p.collected;
        body->addWidget(new PropertyRow(p, busy, enabled, [toggle = actions.toggle, key, on] { toggle(key, on); }, card));
    };
    // Cleared only once a header is really added. If the first stage has nothing but folded offers
    // it is skipped, and the second one still starts without a line.
    bool first = true;
    for (const CollectedStage& s : stages) {
        const QList<PropertyOffer> group = stageGroup(s);
        if (group.isEmpty())
            continue;
        body->addWidget(stageHeader(s, first, card));
        first = false;
        for (const PropertyOffer& p : group)
            addRow(p);
    }

    const QList<PropertyOffer> hidden = hiddenOptionalProperties(stages);
    // With nothing folded there is no link, whatever optionalOpen says.
    if (!hidden.isEmpty()) {
        // The closed link tells how many rows it would open, in the locale's digits; the open one
        // only offers to hide them.
        const QString text = optionalOpen ? l10n.clinicalSettingsHideOptional()
                                          : l10n.clinicalSettingsShowOptional(
                                                NumLocalization::toLocalized(qint64(hidden.size()), parent->locale()));
        auto* toggle = new LinkButton(optionalOpen ? QStringLiteral("chevron-up") : icons::chevronDown(), text, false,
                                      true, card);
        toggle->setObjectName(QStringLiteral("optionalToggle"));
        toggle->setAccessibleName(text);
        // The action belongs to the owner, who keeps the flag and passes it back as optionalOpen.
        // It is set even while a write runs, since folding sends nothing.
        toggle->setAction(actions.flipOptional);
        optionalToggle_ = toggle;
        body->addSpacing(8);
        body->addWidget(toggle, 0, Qt::AlignLeading);
        if (optionalOpen) {
            // The opened rows follow the link in stage order but without stage headers.
            for (const PropertyOffer& p : hidden)
                addRow(p);
        }
    }
    // A clinic that still follows the defaults has nothing to reset, so reset_ is not set in that
    // case.
    if (!inheritsDefaults) {
        const bool resetting = busyKey == ClinicalSettingsBloc::kResetKey;
        const bool reacts = enabled && !resetting;
        auto* reset = new LinkButton(QStringLiteral("rotate-ccw"), l10n.clinicalSettingsReset(), resetting, reacts, card);
        reset->setObjectName(QStringLiteral("resetLink"));
        // While any write runs the link stays visible but gets an empty action, so a second reset
        // cannot be started from it.
        reset->setAction(reacts ? actions.reset : std::function<void()>());
        reset_ = reset;
        body->addSpacing(8);
        body->addWidget(reset, 0, Qt::AlignTrailing);
    }
}

// Searches the whole section, so rows of the optional list are included only when it was built
// open.
QList<PropertyRow*> PickerSection::rows() const { return findChildren<PropertyRow*>(); }

} // namespace orv::clinical_settings
