/*
 * Builds the parts of a stepped clinical form: the fields of a stage, the Back and Next taps, and
 * a scrolling strip of numbered steps. addStageGroups lays a stage's fields into a column and ties
 * their callbacks to component ids. ClinicalStepRail keeps its own list of stages; setSteps
 * remakes the step boxes, and their painters read current_ and style_ when they draw. Step widths
 * follow the rail's width through fittingStepWidth and fitSteps. A tap is only reported through
 * onStep_, so the highlight moves when the owner calls setSteps again.
 */
#include "features/clinical/presentation/widgets/clinical_stage_parts.h"

#include "features/clinical/presentation/widgets/clinical_component_field.h"
#include "features/clinical/presentation/widgets/clinical_field_spec.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/discard_widget.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

namespace orv {

namespace {
QColor primary() { return QColor::fromRgba(brand::primary); }
QString clinicalStagePartsDigits(qint64 n, const QLocale& locale) { return NumLocalization::toLocalized(n, locale); }
} // namespace

QList<ClinicalComponentField*> addStageGroups(QVBoxLayout* column, const clinical::StageView& stage,
                                              const ClinicalDraftSet& drafts, const ClinicalFieldCallbacks& callbacks,
                                              QWidget* parent)
{
    QList<ClinicalComponentField*> fields;
    for (const auto& group : stage.renderGroups()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        for (const auto& component : group) {
            // The field's callbacks run long after this loop, so they hold copies of the id and of
            // the callback instead of references to component or callbacks.
            const QString id = component.componentId;
            auto* field = new ClinicalComponentField(
                component, drafts.draft(id), drafts.isEditing(id), drafts.error(id),
                [changed = callbacks.changed, id](const std::optional<Json>& v) { changed(id, v); },
                [edit = callbacks.edit, id] { edit(id); }, drafts.clock(), parent);
            fields << field;
            // Equal stretch shares the row evenly: three fields in a group get a third of the free
            // width each.
            row->addWidget(field, 1, Qt::AlignTop);
        }
        column->addLayout(row);
    }
    return fields;
}

void setStepTaps(QWidget* back, QWidget* next, int current, int count, const std::function<void(int)>& go)
{
    const auto set = [&](QWidget* w, int target) {
        // qobject_cast gives null for a null pointer, so an absent button and a widget of another
        // type are both passed over.
        auto* button = qobject_cast<Qv2Hover*>(w);
        if (!button)
            return;
        // With 3 steps and current 2, Next aims at 3 and loses its tap while Back aims at 1 and
        // keeps it. An empty function is set on purpose: a button left alone would still carry the
        // target of the step before.
        const bool possible = target >= 0 && target < count;
        button->setOnTap(possible ? std::function<void()>([go, target] { go(target); }) : std::function<void()>());
        button->update();
    };
    set(back, current - 1);
    set(next, current + 1);
}

QString clinicalNeedsNewerText(const QLocale& locale, int count)
{
    const QString text = AppLocalizations::of(locale).clinicalRecordNeedsNewer(count);
    return locale.language() == QLocale::Arabic ? arabicizeDigits(text) : text;
}


ClinicalStepRail::ClinicalStepRail(Style style, std::function<void(int)> onStep, QWidget* parent)
    : QWidget(parent), style_(style), onStep_(std::move(onStep))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The bars are hidden but still hold the scroll position, which setSteps moves.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    strip_ = new Qv2HoverBox([this](QPainter& p, const QRect&, bool, bool) {
        // The track: from each circle's centre to the next one's.
        const Qv2Palette pal = Qv2Palette::of(this);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (int i = 0; i + 1 < stages_.size(); ++i) {
            // For 104 px steps the first segment runs from 52 to 156. In a right-to-left strip of
            // three steps, 312 wide, it starts at 312 - 156 = 156, the mirrored place.
            const double a = stepWidth_ * (i + 0.5), b = stepWidth_ * (i + 1.5);
            const double x0 = rtl ? strip_->width() - b : a;
            // The 2 px line is centred on the circles: with a 26 px circle starting at 8, the
            // centre is at 21 and the line covers 20 to 22. A segment takes its colour from the
            // stage it leaves.
            p.fillRect(QRectF(x0, 8 + style_.circle / 2.0 - 1, stepWidth_, 2), stages_[i].satisfied ? primary() : pal.divider());
        }
    }, scroll_);
    scroll_->setWidget(strip_);
    // Set after: the scroll area fills the widget it is given, over the surface below.
    strip_->setAutoFillBackground(false);
    layout->addWidget(scroll_);
    // Room above the circle, the circle, a gap and 36 for the label: 76 for a 26 px circle, 86 for
    // a 28 px one with the tab look.
    setFixedHeight(8 + style_.circle + 6 + 36 + (style_.tabLook ? 8 : 0));
}

void ClinicalStepRail::paintEvent(QPaintEvent*)
{
    if (!style_.tabLook)
        return;
    QPainter p(this);
    p.fillRect(QRectF(0, height() - 1, width(), 1), Qv2Palette::of(this).cardBorder());
}

// Narrower than its steps, the rail narrows them down to a floor, so that on
// a small window the last step is not cut off; below it the strip scrolls.
int ClinicalStepRail::fittingStepWidth() const
{
    constexpr int kNarrowest = 76;
    if (stages_.isEmpty() || width() <= 0)
        return style_.stepWidth;
    // Five steps of at most 104: a 600 px rail keeps 104, a 400 px rail gives 80, and a 300 px
    // rail stops at 76, so the 380 px strip scrolls. The inner min keeps the lower bound from
    // passing the upper one, which std::clamp requires.
    return std::clamp(width() / int(stages_.size()), std::min(kNarrowest, style_.stepWidth), style_.stepWidth);
}

void ClinicalStepRail::fitSteps()
{
    stepWidth_ = fittingStepWidth();
    for (QWidget* step : steps_)
        step->setFixedSize(stepWidth_, height());
    // The scroll area is not set to resize its widget, so the strip's size has to be given here or
    // there would be nothing to scroll.
    strip_->setFixedSize(stepWidth_ * int(stages_.size()), height());
    strip_->update();
}

void ClinicalStepRail::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Comparing first spares the steps a new layout on resizes that leave their width as it was.
    if (fittingStepWidth() != stepWidth_)
        fitSteps();
}

QWidget* ClinicalStepRail::stepAt(int i) const { return i >= 0 && i < steps_.size() ? steps_[i] : nullptr; }

void ClinicalStepRail::setSteps(QList<clinical::StageView> stages, int current, bool animate)
{
    stages_ = std::move(stages);
    current_ = current;
    for (QWidget* s : steps_)
        discardWidget(s);
    steps_.clear();
    // A widget holds one layout, so the row made by the first call is reused. The cast holds
    // because strip_ gets its layout nowhere else.
    auto* row = strip_->layout() ? static_cast<QHBoxLayout*>(strip_->layout()) : new QHBoxLayout(strip_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < stages_.size(); ++i) {
        // The painter keeps its own copy of the stage but reads current_ from the rail.
        const clinical::StageView stage = stages_[i];
        auto* step = new Qv2HoverBox([this, i, stage](QPainter& p, const QRect& r, bool, bool) {
            const Qv2Palette pal = Qv2Palette::of(this);
            const bool isCurrent = i == current_;
            const QRectF circle(r.center().x() - style_.circle / 2.0, 8, style_.circle, style_.circle);
            QColor fill = style_.tabLook ? pal.card() : pal.sheet();
            QColor ring = style_.tabLook ? pal.border() : pal.btnGhostBorder(), ink = pal.muted();
            if (isCurrent) {
                fill = ring = primary();
                ink = Qt::white;
            } else if (stage.satisfied) {
                ink = primary();
                if (!style_.tabLook)
                    ring = primary();
            }
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(ring, 1.5));
            p.setBrush(fill);
            // Half of the 1.5 px pen is taken off each side so the ring stays inside the circle's
            // box.
            p.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
            // Being current wins over being satisfied: such a step shows its number in white on
            // the filled circle, not the check.
            if (!isCurrent && stage.satisfied) {
                paintIcon(p, icons::check(), circle.adjusted(6, 6, -6, -6), ink);
            } else {
                const TextStyle number = qv2Text(this, {.size = 12, .weight = weight::extraBold, .color = ink});
                paintRow(p, this, circle, {RowPiece::text(clinicalStagePartsDigits(i + 1, locale()), number)});
            }
            const TextStyle label = isCurrent
                ? qv2Text(this, {.size = 11.5, .weight = weight::extraBold, .color = &Qv2Palette::heading})
                : qv2Text(this, {.size = 11.5, .weight = weight::semibold,
                                 .color = style_.tabLook ? pal.muted() : pal.mutedLight()});
            p.setFont(label.font(font()));
            p.setPen(*label.color);
            const QRectF box(r.left() + 4, circle.bottom() + 6, r.width() - 8, r.height() - circle.bottom() - 6);
            const QString text = clinicalLabel(locale(), stage.labelAr, stage.labelEn);
            // Two lines at most, the second cut with an ellipsis.
            const QFontMetricsF m(p.font());
            QString shown = text;
            // The extra pixel allows for rounding in the measured height. Wrapping at words leaves
            // line ends unfilled, so the cut text gets two line widths less two average
            // characters.
            if (m.boundingRect(box, Qt::TextWordWrap | Qt::AlignHCenter, text).height() > m.lineSpacing() * 2 + 1)
                shown = m.elidedText(text, Qt::ElideRight, box.width() * 2 - m.averageCharWidth() * 2);
            p.drawText(box, Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop, shown);
        }, strip_);
        step->setOnTap([this, i] { onStep_(i); });
        step->setObjectName(QStringLiteral("step-") + QString::number(i));
        row->addWidget(step);
        steps_ << step;
    }
    // Needed even when the width has not changed, because the new steps have no size yet.
    fitSteps();
    if (!animate)
        return;
    // After the frame, so the strip has its width.
    QTimer::singleShot(0, this, [this] {
        QScrollBar* bar = scroll_->horizontalScrollBar();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // With 118 px steps and current 3, the centre is 354 + 59 = 413.
        const int centre = stepWidth_ * current_ + stepWidth_ / 2;
        int target = centre - scroll_->viewport()->width() / 2;
        if (rtl)
            target = strip_->width() - centre - scroll_->viewport()->width() / 2;
        // Near the ends the step cannot be centred: step 0 of a left-to-right strip in a 400 px
        // viewport asks for 59 - 200 = -141 and gets the minimum.
        target = std::clamp(target, bar->minimum(), bar->maximum());
        if (!Motion::enabled()) {
            bar->setValue(target);
            return;
        }
        auto* anim = new QVariantAnimation(this);
        anim->setStartValue(bar->value());
        anim->setEndValue(target);
        anim->setDuration(260);
        anim->setEasingCurve(QEasingCurve::OutCubic);
        connect(anim, &QVariantAnimation::valueChanged, bar, [bar](const QVariant& v) { bar->setValue(v.toInt()); });
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

} // namespace orv
