/*
 * Picks the flag components out of a patient's stages and draws each as a foldable group of chips.
 * A header tap runs toggle(), which changes the strip's collapsed set, passes the new state to the
 * groups with that key and then reports the whole set to the owner. Each group animates one value
 * between 0 and 1 that drives both its chevron and its body height. The strip does not follow
 * later stage lists: its groups keep the component they were built with, so new data needs a new
 * strip.
 */
#include "features/clinical/presentation/entry/clinical_flags_strip.h"

#include "features/clinical/presentation/widgets/clinical_chips_input.h"
#include "features/clinical/presentation/widgets/clinical_display_bits.h"
#include "features/clinical/presentation/widgets/clinical_field_spec.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/wrap_layout.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>

namespace orv {

namespace {

const QStringList& flagIds()
{
    static const QStringList ids{QStringLiteral("allergies_v1"), QStringLiteral("chronic_diseases_v1")};
    return ids;
}

// A component without a field spec counts as neutral, which dotColor() then paints amber like
// every tone but danger.
ClinicalChipTone toneOf(const QString& componentId)
{
    const ClinicalFieldSpec* spec = clinicalFieldSpec(componentId);
    return spec ? spec->chipTone : ClinicalChipTone::neutral;
}

} // namespace

QList<clinical::ComponentView> ClinicalFlagsStrip::flagsIn(const QList<clinical::StageView>& stages)
{
    QList<clinical::ComponentView> flags;
    // The id loop is the outer one, so the result is grouped by flag and not by stage. With stage
    // A holding chronic diseases and allergies and stage B holding allergies, the list is A's
    // allergies, B's allergies, A's chronic diseases.
    for (const QString& id : flagIds()) {
        for (const auto& stage : stages) {
            for (const auto& c : stage.components) {
                if (c.componentId == id)
                    flags << c;
            }
        }
    }
    return flags;
}

ClinicalFlagsStrip::ClinicalFlagsStrip(const QList<clinical::StageView>& stages, QSet<QString> collapsed,
                                       std::function<void(QSet<QString>)> onChange, QMargins spacing,
                                       QWidget* parent)
    : QWidget(parent), collapsed_(std::move(collapsed)), onChange_(std::move(onChange))
{
    setObjectName(QStringLiteral("ClinicalFlagsStrip"));
    const auto flags = flagsIn(stages);
    auto* column = new QVBoxLayout(this);
    // Without flags the margins go too; together with the fixed zero size below and the zero
    // sizeHint(), an empty strip leaves no gap in its parent's layout.
    column->setContentsMargins(flags.isEmpty() ? QMargins() : spacing);
    column->setSpacing(10);
    for (const auto& flag : flags) {
        const QString key = flag.componentId;
        auto* group = new FlagGroup(flag, collapsed_.contains(key), [this, key] { toggle(key); }, this);
        groups_ << group;
        column->addWidget(group);
    }
    if (flags.isEmpty())
        setFixedSize(0, 0);
}

QSize ClinicalFlagsStrip::sizeHint() const { return groups_.isEmpty() ? QSize(0, 0) : QWidget::sizeHint(); }

void ClinicalFlagsStrip::toggle(const QString& key)
{
    // remove() tells whether the key was in the set, so this one call both tests and opens; only a
    // key that was not there is inserted, which collapses it.
    if (!collapsed_.remove(key))
        collapsed_.insert(key);
    // A flag listed twice folds with its twin.
    for (auto* group : groups_) {
        if (group->flag().componentId == key)
            group->setCollapsed(collapsed_.contains(key));
    }
    // Called after the groups are updated, with a copy that the receiver may move from without
    // touching the strip's own set.
    if (onChange_)
        onChange_(QSet<QString>(collapsed_));
}

// ---- FlagGroup

ClinicalFlagsStrip::FlagGroup::FlagGroup(clinical::ComponentView flag, bool collapsed, std::function<void()> onToggle,
                                         QWidget* parent)
    : QWidget(parent), flag_(std::move(flag)), collapsed_(collapsed)
{
    setObjectName(QStringLiteral("flag-") + flag_.componentId);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The painter reads turn_, which is created further down; that works because no paint event
    // arrives before the constructor has returned.
    header_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        const Qv2Palette pal = Qv2Palette::of(this);
        const RowPieces pieces{RowPiece::dot(7, dotColor()), RowPiece::gap(8),
                               RowPiece::text(title(), qv2Text(this, {.size = 11.5, .weight = weight::extraBold,
                                                                      .color = &Qv2Palette::muted, .letterSpacing = 0.6}))};
        paintRow(p, this, QRectF(r).adjusted(0, 0, -22, 0), pieces, false);
        // Down while collapsed, a half turn up while open.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF chevron(rtl ? r.left() : r.right() - 16, r.center().y() - 8, 16, 16);
        p.save();
        // Moves the origin to the chevron's centre and back around the rotation, or the icon would
        // swing about the header's corner. A value of 0 gives 0 degrees, 0.5 gives 90 and 1 gives
        // 180.
        p.translate(chevron.center());
        p.rotate(180.0 * turn_->value());
        p.translate(-chevron.center());
        paintIcon(p, icons::chevronDown(), chevron, pal.mutedLight());
        p.restore();
    }, this);
    header_->setFixedHeight(26);
    header_->setTapCursor(Qt::PointingHandCursor);
    header_->setOnTap(std::move(onToggle));
    column->addWidget(header_);

    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("flagBody"));
    column->addWidget(body_);
    fill();

    // 1: open, 0: collapsed; the chevron and the body's height follow.
    turn_ = new AnimatedValue(this, collapsed_ ? 0.0 : 1.0, 200, QEasingCurve::OutCubic, [this](double v) {
        // While moving, the cap is a share of the body's preferred height: for 80 pixels, a value
        // of 0.25 gives 20. Fully open, the cap is lifted altogether, so chips that wrap onto more
        // lines in a narrower column are not cut off.
        body_->setMaximumHeight(v >= 1.0 ? QWIDGETSIZE_MAX : int(body_->sizeHint().height() * v));
        body_->setVisible(v > 0.0);
        header_->update();
    });
    // Sets the starting state directly, so a group built collapsed does not first appear open.
    body_->setVisible(!collapsed_);
    header_->setToolTip(collapsed_ ? AppLocalizations::of(locale()).clinicalTabShow()
                                   : AppLocalizations::of(locale()).clinicalTabHide());
}

void ClinicalFlagsStrip::FlagGroup::setCollapsed(bool collapsed)
{
    // An unchanged state leaves the animation and the tooltip alone.
    if (collapsed == collapsed_)
        return;
    collapsed_ = collapsed;
    const auto& l = AppLocalizations::of(locale());
    header_->setToolTip(collapsed_ ? l.clinicalTabShow() : l.clinicalTabHide());
    // Opening shows the body before the animation starts so that it can be seen growing. Closing
    // must not hide it here: the animation's callback does that once the value has come down to 0.
    if (!collapsed_)
        body_->setVisible(true);
    turn_->animateTo(collapsed_ ? 0.0 : 1.0);
}

QString ClinicalFlagsStrip::FlagGroup::title() const
{
    return clinicalLabel(locale(), flag_.labelAr, flag_.labelEn).toUpper();
}

QColor ClinicalFlagsStrip::FlagGroup::dotColor() const
{
    const Qv2Palette pal = Qv2Palette::of(this);
    return toneOf(flag_.componentId) == ClinicalChipTone::danger ? pal.pillRed().fg : pal.pillAmber().fg;
}

// Read back from the chip widgets in the body, so the list is empty for a redacted value as well
// as for a flag without items.
QStringList ClinicalFlagsStrip::FlagGroup::chipTexts() const
{
    QStringList texts;
    for (auto* chip : body_->findChildren<ClinicalListChip*>())
        texts << chip->text();
    return texts;
}

QString ClinicalFlagsStrip::FlagGroup::emptyText() const
{
    auto* line = body_->findChild<QLabel*>(QStringLiteral("flagEmpty"));
    return line ? line->text() : QString();
}

void ClinicalFlagsStrip::FlagGroup::fill()
{
    // Runs again on a language change, so the old content goes first. The old layout must go too,
    // since a widget that still has a layout does not accept a second one.
    qDeleteAll(body_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    delete body_->layout();
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 6, 0, 2);
    // Tested before the value is looked at, so a flag the user may not read shows as redacted and
    // not as having nothing recorded.
    if (!flag_.readable) {
        column->addWidget(new ClinicalRedactedValue(body_));
        return;
    }
    const QStringList items = clinicalListItems(flag_.value);
    if (items.isEmpty()) {
        const auto& l = AppLocalizations::of(locale());
        auto style = qv2Text(this, {.size = 12.5, .weight = weight::medium, .color = Qv2Palette::of(this).muted()});
        auto* line = styledLabel(flag_.satisfied ? l.clinicalNoneReported() : l.clinicalNothingRecorded(), style, body_);
        QFont font = line->font();
        // An empty list has two meanings: a satisfied component was answered with nothing to
        // report and is set in italics, while an unsatisfied one has no answer yet and stays
        // upright.
        font.setItalic(flag_.satisfied);
        line->setFont(font);
        line->setObjectName(QStringLiteral("flagEmpty"));
        column->addWidget(line);
        return;
    }
    auto* chips = new QWidget(body_);
    auto* wrap = new WrapLayout(6, chips);
    wrap->setContentsMargins(0, 0, 0, 0);
    const ClinicalChipTone tone = toneOf(flag_.componentId);
    for (const QString& item : items)
        wrap->addWidget(new ClinicalListChip(item, tone, {}, chips));
    column->addWidget(chips);
}

void ClinicalFlagsStrip::FlagGroup::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange) {
        const auto& l = AppLocalizations::of(locale());
        header_->setToolTip(collapsed_ ? l.clinicalTabShow() : l.clinicalTabHide());
        // The body's texts were made for the old language and need a rebuild. For a new palette,
        // recolouring the empty line is enough here, and the header takes its title and colours
        // afresh on each paint.
        if (e->type() == QEvent::LocaleChange) {
            fill();
        } else if (auto* line = body_->findChild<QLabel*>(QStringLiteral("flagEmpty"))) {
            QPalette pal = line->palette();
            pal.setColor(QPalette::WindowText, Qv2Palette::of(this).muted());
            line->setPalette(pal);
        }
        header_->update();
    }
}

} // namespace orv
