/*
 * Shows the writable stages of a clinical record as cards of fields, with a dock that saves what
 * was entered. The view keeps stages and drafts in a shared ClinicalDraftSet, and rebuild makes
 * the widgets anew from it, as a list with a side rail or as one card under a step rail, depending
 * on width. Rail taps and dock arrows go through goTo; field edits go through onChanged, which
 * refreshes the existing fields and dock. The current stage, folded keys and drafts live outside
 * the widgets, so they outlast a rebuild. A save runs as a coroutine that may finish after the
 * view is gone.
 */
#include "features/clinical/presentation/widgets/clinical_stages_view.h"

#include "features/clinical/presentation/widgets/clinical_component_field.h"
#include "features/clinical/presentation/widgets/clinical_display_bits.h"
#include "features/clinical/presentation/widgets/clinical_field_spec.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/logging/logger.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/discard_widget.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/visit_draft_registry.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

namespace orv {

namespace {

// Both limits are inclusive and measured on the view's width. At 500 there is one card at a time
// and a full-width dock, at 600 a list with that same dock, at 720 a list with a floating dock.
constexpr int kListFrom = 530;
constexpr int kFloatingDockFrom = 720;

QColor clinicalStagesViewPrimary() { return QColor::fromRgba(brand::primary); }
const AppLocalizations& clinicalStagesViewTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }
bool clinicalStagesViewArabic(const QWidget* w) { return w->locale().language() == QLocale::Arabic; }
QString localDigits(const QWidget* w, const QString& text) { return clinicalStagesViewArabic(w) ? arabicizeDigits(text) : text; }
// Width steps and stage moves leave a line in the session log, so a report
// says which arrangement the doctor was in.
const Logger& clinicalStagesViewLog()
{
    static const Logger log(QStringLiteral("ClinicalTab"));
    return log;
}

// Counts what the user can still fill in. Of five components with two satisfied and one of the
// others not writable, two remain.
int toCollect(const clinical::StageView& stage)
{
    return int(std::count_if(stage.components.cbegin(), stage.components.cend(), [](const auto& c) {
        return !c.satisfied && c.writable && c.readable;
    }));
}

// Moves the bar to the target, held within its range, and then calls done. With motion off, done
// runs before this returns; otherwise it runs when the animation finishes, and not at all if owner
// is destroyed first, since the animation is its child. Callers must cope with both timings.
void animateScroll(QScrollBar* bar, int target, int ms, QObject* owner, std::function<void()> done)
{
    target = std::clamp(target, bar->minimum(), bar->maximum());
    if (!Motion::enabled()) {
        bar->setValue(target);
        done();
        return;
    }
    auto* anim = new QVariantAnimation(owner);
    anim->setStartValue(bar->value());
    anim->setEndValue(target);
    anim->setDuration(ms);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(anim, &QVariantAnimation::valueChanged, bar, [bar](const QVariant& v) { bar->setValue(v.toInt()); });
    QObject::connect(anim, &QVariantAnimation::finished, owner, std::move(done));
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

// ---- ClinicalStageCard

ClinicalStageCard::ClinicalStageCard(clinical::StageView stage, const ClinicalDraftSet& drafts,
                                     const ClinicalFieldCallbacks& callbacks, bool folded,
                                     std::function<void()> onToggle, QWidget* parent)
    : QWidget(parent), stage_(std::move(stage)), folded_(folded)
{
    setObjectName(QStringLiteral("stage-") + stage_.stage);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(0);

    // The painter reads fold_, which is created at the end of the constructor; painting waits for
    // the event loop, so it is set by then.
    auto* header = new Qv2HoverBox([this, toggles = bool(onToggle)](QPainter& p, const QRect& r, bool, bool) {
        const Qv2Palette pal = Qv2Palette::of(this);
        RowPieces pieces{RowPiece::dot(7, stage_.satisfied ? pal.divider() : clinicalStagesViewPrimary()), RowPiece::gap(10),
                         RowPiece::text(clinicalLabel(locale(), stage_.labelAr, stage_.labelEn),
                                        qv2Text(this, {.size = 14, .weight = weight::extraBold, .color = &Qv2Palette::heading})),
                         RowPiece::gap(10)};
        if (stage_.satisfied) {
            pieces.push_back(RowPiece::icon(icons::check(), 16, pal.pillPaid().fg));
        } else if (const QString chip = chipText(); !chip.isEmpty()) {
            const TextStyle style = qv2Text(this, {.size = 11.5, .weight = weight::bold, .color = pal.neutralChip().fg});
            const QSizeF size = measureRow(this, {RowPiece::text(chip, style)});
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            // The chip needs its own box, so it is placed by hand after the pieces already
            // gathered, whose last gap keeps it off the label. If they measure 107 and the chip
            // text 60, the box starts 107 from the leading edge and is 76 wide; right to left it
            // starts at the right edge less 183.
            const double labelEnd = measureRow(this, RowPieces(pieces.begin(), pieces.end())).width();
            QRectF box(rtl ? r.right() - labelEnd - size.width() - 16 : r.left() + labelEnd, r.center().y() - 11,
                       size.width() + 16, 22);
            paintBox(p, box, 11, pal.neutralChip().bg);
            paintRow(p, this, box, {RowPiece::text(chip, style)});
        }
        paintRow(p, this, r, pieces, false);
        if (toggles) {
            // Down while folded, a half turn up while open.
            const double turn = fold_->value();
            const QRectF chevron(layoutDirection() == Qt::RightToLeft ? r.left() : r.right() - 18, r.center().y() - 9, 18, 18);
            p.save();
            // A painter rotates about its origin, so the origin goes to the chevron's centre and
            // back. Without that the icon would swing around the header's corner.
            p.translate(chevron.center());
            p.rotate(180.0 * turn);
            p.translate(-chevron.center());
            paintIcon(p, icons::chevronDown(), chevron, pal.mutedLight());
            p.restore();
        }
    }, this);
    header_ = header;
    header->setFixedHeight(28);
    // Without a toggle the header takes no tap and shows no chevron or tooltip, and the card stays
    // as it was built.
    if (onToggle) {
        header->setOnTap(onToggle);
        header->setToolTip(folded_ ? clinicalStagesViewTexts(this).clinicalTabShow() : clinicalStagesViewTexts(this).clinicalTabHide());
    }
    column->addWidget(header);

    body_ = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body_);
    bodyColumn->setContentsMargins(0, 14, 0, 0);
    bodyColumn->setSpacing(12);
    // Three outcomes follow. With no supported component but a count of unsupported ones, a single
    // notice stands in for the fields; with some of both, the fields come first and a line gives
    // the count; with nothing unsupported, there are just the fields.
    bool showable = false;
    for (const auto& c : stage_.components)
        showable = showable || c.supported;
    if (showable) {
        for (auto* f : addStageGroups(bodyColumn, stage_, drafts, callbacks, body_))
            fields_ << f;
    }
    if (!showable && stage_.unsupportedCount > 0) {
        bodyColumn->addWidget(new ClinicalUnsupportedField(body_));
    } else if (stage_.unsupportedCount > 0) {
        auto* line = styledLabel(clinicalNeedsNewerText(locale(), stage_.unsupportedCount),
                                 qv2Text(this, {.size = 12, .weight = weight::medium,
                                                .color = Qv2Palette::of(this).mutedLight()}),
                                 body_);
        line->setWordWrap(true);
        bodyColumn->addWidget(line);
    }
    column->addWidget(body_);
    // 1: open, 0: folded; the body's height follows (200 ms).
    fold_ = new AnimatedValue(this, folded_ ? 0.0 : 1.0, 200, QEasingCurve::OutCubic, [this](double v) {
        if (v >= 1.0) {
            // Fully open, the limit is lifted instead of being left at the size hint, so the body
            // can still grow, for instance when a field shows an error message.
            body_->setMaximumHeight(QWIDGETSIZE_MAX);
        } else {
            // A body that wants 300 px is held to 75 when the value is 0.25.
            body_->setMaximumHeight(int(body_->sizeHint().height() * v));
        }
        // At zero the body is hidden, not just flat, so it takes no part in the card's layout.
        body_->setVisible(v > 0.0);
        // The chevron's angle comes from the same value, so the header is repainted at each step.
        header_->update();
    });
    body_->setVisible(!folded_);
}

QString ClinicalStageCard::chipText() const
{
    // The count can be zero while the stage is unsatisfied, when what is open cannot be written or
    // read here; then there is no chip, as for a satisfied stage.
    const int n = toCollect(stage_);
    if (stage_.satisfied || n <= 0)
        return {};
    return localDigits(this, clinicalStagesViewTexts(this).clinicalTabToCollect(n));
}

void ClinicalStageCard::setFolded(bool folded)
{
    // save calls this on the cards it has, changed or not; without this test an unchanged card
    // would start its animation again.
    if (folded == folded_)
        return;
    folded_ = folded;
    header_->setToolTip(folded_ ? clinicalStagesViewTexts(this).clinicalTabShow() : clinicalStagesViewTexts(this).clinicalTabHide());
    // The body is shown before the value leaves zero, so it is in the layout when the first
    // animated height arrives.
    if (!folded_)
        body_->setVisible(true);
    fold_->animateTo(folded_ ? 0.0 : 1.0);
}

QList<ClinicalComponentField*> ClinicalStageCard::fields() const
{
    QList<ClinicalComponentField*> out;
    // The stored pointers are tested one by one, so callers get a list without nulls and may use
    // its entries directly.
    for (const auto& f : fields_) {
        if (f)
            out << f.data();
    }
    return out;
}

void ClinicalStageCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    paintBox(p, rect(), 14, pal.card(), pal.cardBorder());
}

// ---- ClinicalVerticalRail

ClinicalVerticalRail::ClinicalVerticalRail(std::function<void(int)> onChoose, QWidget* parent)
    : QWidget(parent), onChoose_(std::move(onChoose))
{
    setFixedWidth(190);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    rows_ = new QVBoxLayout(content);
    rows_->setContentsMargins(10, 12, 10, 12);
    rows_->setSpacing(4);
    // The stretch goes in first and setStages inserts row i at index i, ahead of it. That keeps
    // the rows packed at the top.
    rows_->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
}

QWidget* ClinicalVerticalRail::rowAt(int i) const { return i >= 0 && i < rowWidgets_.size() ? rowWidgets_[i] : nullptr; }

void ClinicalVerticalRail::setStages(QList<clinical::StageView> stages, int current)
{
    // Compared before the move below, which empties the argument.
    const bool same = stages == stages_;
    stages_ = std::move(stages);
    current_ = current;
    // With equal stages only the highlight can differ, and the row painters read current_, so a
    // repaint is enough. It also keeps the rows alive while a tap on one of them is still being
    // handled, since that tap leads back here through goTo.
    if (same) {
        for (QWidget* row : rowWidgets_)
            row->update();
        return;
    }
    for (QWidget* row : rowWidgets_)
        discardWidget(row);
    rowWidgets_.clear();
    for (int i = 0; i < stages_.size(); ++i) {
        const clinical::StageView stage = stages_[i];
        auto* row = new Qv2HoverBox([this, i, stage](QPainter& p, const QRect& r, bool, bool) {
            const Qv2Palette pal = Qv2Palette::of(this);
            const bool isCurrent = i == current_;
            if (isCurrent)
                paintBox(p, r, 10, withOpacity(clinicalStagesViewPrimary(), 0.12));
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            const QRectF circle(rtl ? r.right() - 10 - 22 : r.left() + 10, r.center().y() - 11, 22, 22);
            p.setRenderHint(QPainter::Antialiasing);
            // Unlike the step rail, a satisfied stage keeps its check while it is current; the
            // tinted background and the heavier label mark the current row.
            if (stage.satisfied) {
                p.setPen(QPen(clinicalStagesViewPrimary(), 1.5));
                p.setBrush(clinicalStagesViewPrimary());
                p.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
                paintIcon(p, icons::check(), circle.adjusted(5, 5, -5, -5), Qt::white);
            } else {
                p.setPen(QPen(pal.border(), 1.5));
                p.setBrush(pal.card());
                p.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
                paintRow(p, this, circle, {RowPiece::text(NumLocalization::toLocalized(qint64(i + 1), locale()),
                                                          qv2Text(this, {.size = 11, .weight = weight::extraBold,
                                                                         .color = &Qv2Palette::muted}))});
            }
            const TextStyle label = isCurrent
                ? qv2Text(this, {.size = 12.5, .weight = weight::extraBold, .color = &Qv2Palette::heading})
                : qv2Text(this, {.size = 12.5, .weight = weight::semibold, .color = &Qv2Palette::muted});
            p.setFont(label.font(font()));
            p.setPen(*label.color);
            // The 18 is a 10 px gap to the circle plus an 8 px outer margin. In a row 170 wide,
            // r.right() is 169 and the circle ends at 32, so the left-to-right label starts at 42
            // and is 119 wide, ending 8 short of the right edge.
            const QRectF box = rtl ? QRectF(r.left() + 8, r.top(), circle.left() - r.left() - 18, r.height())
                                   : QRectF(circle.right() + 10, r.top(), r.right() - circle.right() - 18, r.height());
            const QFontMetricsF m(p.font());
            // The text may fill two lines, less one average character for the space that wrapping
            // at words leaves unused.
            const QString text = m.elidedText(clinicalLabel(locale(), stage.labelAr, stage.labelEn), Qt::ElideRight,
                                              box.width() * 2 - m.averageCharWidth());
            p.drawText(box, Qt::TextWordWrap | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text);
        }, this);
        row->setObjectName(QStringLiteral("rail-row-") + QString::number(i));
        // The label is drawn by hand, so this name is what assistive tools can read, and it holds
        // the text uncut.
        row->setAccessibleName(clinicalLabel(locale(), stage.labelAr, stage.labelEn));
        row->setFixedHeight(48);
        row->setOnTap([this, i] { onChoose_(i); });
        rows_->insertWidget(i, row);
        rowWidgets_ << row;
    }
}

void ClinicalVerticalRail::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The line belongs on the side that faces the cards: the right edge, or the left one in a
    // right-to-left layout.
    const double x = layoutDirection() == Qt::RightToLeft ? 0 : width() - 1;
    p.fillRect(QRectF(x, 0, 1, height()), Qv2Palette::of(this).cardBorder());
}

// ---- ClinicalStagesView

namespace {

// Gives text such as "steps, full-width dock at width 480".
QString arrangementLine(bool wide, bool dockWide, int width)
{
    return (wide ? QStringLiteral("list") : QStringLiteral("steps"))
           + (dockWide ? QStringLiteral(", floating dock") : QStringLiteral(", full-width dock"))
           + QStringLiteral(" at width ") + QString::number(width);
}

} // namespace

// Stage indexes in this view, current_ included, count within this filtered list as the draft set
// holds it, not within the list that was passed in.
QList<clinical::StageView> ClinicalStagesView::writableOnly(const QList<clinical::StageView>& stages)
{
    QList<clinical::StageView> out;
    for (const auto& s : stages) {
        if (s.writable)
            out << s;
    }
    return out;
}

ClinicalStagesView::ClinicalStagesView(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), drafts_(std::make_shared<ClinicalDraftSet>(*options_.clock)),
      draft_(new VisitDraftReporter(this, VisitDraftSlot::clinical))
{
    setObjectName(QStringLiteral("ClinicalStagesView"));
    drafts_->setStages(writableOnly(options_.stages), locale());
    const auto& offered = drafts_->stages();
    // The view opens on the first stage still to be completed: for satisfied, satisfied, open that
    // is index 2. With no such stage, or no stages, it is 0.
    const auto first = std::find_if(offered.cbegin(), offered.cend(), [](const auto& s) { return !s.satisfied; });
    current_ = first == offered.cend() ? 0 : int(first - offered.cbegin());
    // An error on the stream is ignored, and the stages on screen stay.
    stagesSub_ = options_.stagesStream.listen([this](const QList<clinical::StageView>& s) { onStages(s); },
                                              [](const std::exception_ptr&) {});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Before its first layout a widget has no meaningful width, so the owner may pass the one to
    // come and the first build is already in the right arrangement. Without it, resizeEvent
    // rebuilds if the real width falls on the other side of a limit.
    const int startWidth = options_.width.value_or(width());
    wide_ = startWidth >= kListFrom;
    dockWide_ = startWidth >= kFloatingDockFrom;
    rebuild();
    if (options_.width) {
        clinicalStagesViewLog().fine(arrangementLine(wide_, dockWide_, startWidth));
        if (wide_)
            goTo(current_);
    }
}

ClinicalStagesView::~ClinicalStagesView() = default;

QList<ClinicalStageCard*> ClinicalStagesView::cards() const
{
    QList<ClinicalStageCard*> out;
    for (const auto& c : cards_) {
        if (c)
            out << c.data();
    }
    return out;
}

// Replaces the widgets below the outer layout with new ones made from the draft set, current_,
// collapsed_ and the two width flags. It changes none of these, so it can run again after a change
// of stages, width or locale. With no stage to show it stops after the empty message.
void ClinicalStagesView::rebuild()
{
    auto* outer = static_cast<QVBoxLayout*>(layout());
    discardWidget(working_);
    discardWidget(empty_);
    discardWidget(notice_);
    working_ = empty_ = notice_ = nullptr;
    // These point into the working area just given up, so they are cleared with it. The methods
    // that may run without a working area test them before use.
    scroll_ = nullptr;
    cardColumn_ = nullptr;
    stepHost_ = nullptr;
    hrail_ = nullptr;
    vrail_ = nullptr;
    cards_.clear();
    dock_ = nullptr;
    back_ = next_ = save_ = nullptr;
    count_ = nullptr;
    band_ = nullptr;

    // No working area or dock is made here; refreshDock, placeOverlays and showCurrentCard then
    // return at once because their pointers are null.
    if (drafts_->stages().isEmpty()) {
        empty_ = new QWidget(this);
        auto* column = new QVBoxLayout(empty_);
        column->addStretch(1);
        auto* icon = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
            paintIcon(p, QStringLiteral("stethoscope"), QRectF(r), Qv2Palette::of(this).mutedLight());
        }, empty_);
        icon->setFixedSize(44, 44);
        column->addWidget(icon, 0, Qt::AlignHCenter);
        column->addSpacing(12);
        // options_.stages is not filtered, while the draft set holds writable stages only. That is
        // how having no stages is told apart from having none this user may fill in.
        auto* line = styledLabel(options_.stages.isEmpty() ? clinicalStagesViewTexts(this).clinicalTabNoStages() : clinicalStagesViewTexts(this).clinicalTabNotYours(),
                                 qv2Text(this, {.size = 14, .weight = weight::medium, .color = Qv2Palette::of(this).muted()}),
                                 empty_);
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        column->addWidget(line);
        column->addStretch(1);
        outer->addWidget(empty_);
        empty_->show();
        return;
    }

    // The dismissal is kept in the view, so a rebuild does not bring the notice back.
    if (options_.appOutdated && !noticeDismissed_) {
        notice_ = new QWidget(this);
        auto* row = new QHBoxLayout(notice_);
        row->setContentsMargins(12, 10, 12, 0);
        row->addStretch(1);
        row->addWidget(new ClinicalOutdatedNotice(true, [this] {
            noticeDismissed_ = true;
            discardWidget(notice_);
            // Cleared at once, because the next rebuild would otherwise discard the same widget a
            // second time.
            notice_ = nullptr;
        }, true, notice_));
        row->addStretch(1);
        outer->addWidget(notice_);
        notice_->show();
    }

    // Every part is made inside its final parent: moving a built subtree
    // under another parent restyles each widget in it again.
    working_ = new QWidget(this);
    auto* workLayout = new QVBoxLayout(working_);
    workLayout->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    workLayout->addWidget(new ClinicalSendingProvider(options_.sending, body, working_));
    auto* area = new QVBoxLayout(body);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);
    if (wide_)
        buildList(area);
    else
        buildSteps(area);

    // The dock lies over the bottom edge of the working area.
    dock_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        const Qv2Palette pal = Qv2Palette::of(this);
        paintBox(p, r, 18, pal.card(), pal.cardBorder());
    }, working_);
    dock_->setObjectName(QStringLiteral("clinicalDock"));
    auto* shadow = new QGraphicsDropShadowEffect(dock_);
    shadow->setColor(Qv2Palette::of(this).dockShadow());
    shadow->setOffset(0, 8);
    shadow->setBlurRadius(24);
    dock_->setGraphicsEffect(shadow);
    auto* dockRow = new QHBoxLayout(dock_);
    dockRow->setContentsMargins(16, 10, 10, 10);
    dockRow->setSpacing(10);
    count_ = new QLabel(dock_);
    count_->setObjectName(QStringLiteral("dockCount"));
    auto* dot = new Qv2HoverBox([](QPainter& p, const QRect& r, bool, bool) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(clinicalStagesViewPrimary());
        p.drawEllipse(QRectF(r));
    }, dock_);
    dot->setObjectName(QStringLiteral("dockDot"));
    dot->setFixedSize(7, 7);
    dockRow->addWidget(dot, 0, Qt::AlignVCenter);
    // In the full-width dock the count takes the spare width and pushes the buttons to the far
    // edge. The floating dock is as wide as its content, so there is nothing to take up.
    dockRow->addWidget(count_, dockWide_ ? 0 : 1);
    // Arrows make sense where one card shows at a time. In a list, or with a single stage, back_
    // and next_ stay null and setStepTaps passes over them.
    const bool nav = !wide_ && drafts_->stages().size() > 1;
    if (nav) {
        const int side = dockWide_ ? 38 : 34;
        auto navIcon = [this, side](bool isNext) {
            auto* b = new Qv2HoverBox([this, isNext, side](QPainter& p, const QRect& r, bool, bool) {
                const Qv2Palette pal = Qv2Palette::of(this);
                // Worked out at paint time from current_, with the same limits setStepTaps uses
                // for the taps, so look and behaviour agree.
                const bool enabled = isNext ? current_ < int(drafts_->stages().size()) - 1 : current_ > 0;
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(QPen(enabled ? pal.btnGhostBorder() : pal.divider(), 1));
                p.setBrush(enabled ? pal.btnGhostBg() : QColor(Qt::transparent));
                p.drawEllipse(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
                // Back points to where the writing starts, Next to where it goes.
                const bool rtl = layoutDirection() == Qt::RightToLeft;
                // Left to right, Next points right and Back left; right to left, the comparison
                // flips both.
                const QString icon = (isNext != rtl) ? icons::chevronRight() : icons::chevronLeft();
                paintIcon(p, icon, QRectF(r).adjusted(side / 4.0, side / 4.0, -side / 4.0, -side / 4.0),
                          enabled ? pal.text() : pal.mutedLight());
            }, dock_);
            b->setFixedSize(side, side);
            b->setToolTip(isNext ? clinicalStagesViewTexts(this).clinicalRecordNext() : clinicalStagesViewTexts(this).clinicalRecordBack());
            b->setAccessibleName(b->toolTip());
            return b;
        };
        back_ = navIcon(false);
        back_->setObjectName(QStringLiteral("dockBack"));
        next_ = navIcon(true);
        next_->setObjectName(QStringLiteral("dockNext"));
        dockRow->addWidget(back_);
        dockRow->addWidget(next_);
    }
    save_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool hovered, bool) {
        const Qv2Palette pal = Qv2Palette::of(this);
        // Three looks follow: ready, with the filled box and its text; saving, with the filled box
        // and no text, because the spinner sits there; and nothing to save, with the pale box and
        // muted text.
        const bool enabled = !drafts_->isEmpty() && !saving_;
        if (enabled || saving_)
            paintBox(p, r, 12, QColor::fromRgba(hovered && enabled ? brand::primaryDark : brand::primary));
        else
            paintBox(p, r, 12, pal.btnGhostBg());
        if (!saving_)
            paintRow(p, this, r, {RowPiece::text(clinicalStagesViewTexts(this).clinicalRecordSave(),
                                                 qv2Text(this, {.size = 14, .weight = weight::extraBold,
                                                                .color = enabled ? QColor(Qt::white) : pal.mutedLight()}))});
    }, dock_);
    save_->setObjectName(QStringLiteral("dockSave"));
    save_->setFixedSize(dockWide_ ? 120 : 96, 44);
    spinner_ = new Qv2Spinner(18, 2, save_);
    spinner_->setColor(Qt::white);
    // Centres the 18 px spinner in the 44 px high button: 13 from the top, and 39 from the left
    // when the button is 96 wide.
    spinner_->move((save_->width() - 18) / 2, 13);
    spinner_->hide();
    dockRow->addWidget(save_);

    outer->addWidget(working_);
    // The working area can change size while the view does not, so its own resize events are
    // watched as well. It is a new widget after a rebuild, hence a new filter.
    working_->installEventFilter(this);
    working_->show();
    built_ = true;
    // Fills the new dock from the present state, which includes the spinner if a save is still
    // running.
    refreshDock();
    // The layouts may not have settled yet, so the dock is placed once more when control is back
    // in the event loop.
    QTimer::singleShot(0, this, [this] { placeOverlays(); });
}

// Lays out the stages as cards in one scrolling column, with the rail beside it when there is more
// than one. The rail and the scroll position drive each other: a tap scrolls through goTo, and a
// scroll moves the highlight through syncRailToScroll.
void ClinicalStagesView::buildList(QVBoxLayout* area)
{
    QWidget* body = area->parentWidget();
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    area->addLayout(row);
    if (drafts_->stages().size() > 1) {
        vrail_ = new ClinicalVerticalRail([this](int i) { goTo(i); }, body);
        vrail_->setStages(drafts_->stages(), std::clamp(current_, 0, int(drafts_->stages().size()) - 1));
        row->addWidget(vrail_);
    }
    scroll_ = new QScrollArea(body);
    scroll_->setObjectName(QStringLiteral("clinicalList"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll_->viewport());
    content->setAutoFillBackground(false);
    cardColumn_ = new QVBoxLayout(content);
    cardColumn_->setContentsMargins(16, 16, 16, 0);
    cardColumn_->setSpacing(14);
    for (int i = 0; i < drafts_->stages().size(); ++i) {
        auto* c = card(i, true, content);
        // Cards are added in stage order and none is left out, so cards_[i] belongs to stage i;
        // goTo and syncRailToScroll rely on that.
        cards_ << c;
        cardColumn_->addWidget(c);
    }
    // Blank space at the end lets the last card scroll clear of the dock. The save button and
    // margins make the dock at least 64 high, and floating it stands 14 above the bottom, so 78 of
    // the 100 px are needed at least.
    band_ = new QWidget(content);
    band_->setFixedHeight(dockWide_ ? 100 : 112);
    cardColumn_->addWidget(band_);
    cardColumn_->addStretch(1);
    scroll_->setWidget(content);
    // Only a scroll moves the highlight: a position clamped because cards
    // grew or shrank (a save, a fold) leaves the current stage alone.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        // Qt emits rangeChanged before it brings the value back into the new range, so the flag is
        // already up when that valueChanged arrives. The zero timer lowers it once the change has
        // gone through.
        relaying_ = true;
        QTimer::singleShot(0, this, [this] { relaying_ = false; });
    });
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!relaying_)
            syncRailToScroll();
    });
    row->addWidget(scroll_, 1);
}

// Lays out one stage at a time, under the step rail when there is more than one. The host stays in
// place between steps, and showCurrentCard swaps the card inside it.
void ClinicalStagesView::buildSteps(QVBoxLayout* area)
{
    QWidget* body = area->parentWidget();
    if (drafts_->stages().size() > 1) {
        hrail_ = new ClinicalStepRail({.stepWidth = 118, .circle = 28, .tabLook = true}, [this](int i) { goTo(i); },
                                      body);
        hrail_->setSteps(drafts_->stages(), current_, false);
        area->addWidget(hrail_);
    }
    scroll_ = new QScrollArea(body);
    scroll_->setObjectName(QStringLiteral("clinicalStep"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    stepHost_ = new QWidget(scroll_);
    stepHost_->setAutoFillBackground(false);
    cardColumn_ = new QVBoxLayout(stepHost_);
    cardColumn_->setContentsMargins(12, 12, 12, 0);
    cardColumn_->setSpacing(0);
    // The band and the stretch go in before any card; showCurrentCard inserts the card at index 0,
    // above them.
    band_ = new QWidget(stepHost_);
    band_->setFixedHeight(dockWide_ ? 100 : 112);
    cardColumn_->addWidget(band_);
    cardColumn_->addStretch(1);
    scroll_->setWidget(stepHost_);
    area->addWidget(scroll_, 1);
    showCurrentCard(false);
}

ClinicalStageCard* ClinicalStagesView::card(int index, bool collapsible, QWidget* parent)
{
    const clinical::StageView& stage = drafts_->stages()[index];
    // Folding is remembered by stage key, not by index, so it stays with its stage when the list
    // changes.
    const QString key = stage.stage;
    const ClinicalFieldCallbacks callbacks{[this](const QString& id, const std::optional<Json>& v) { onChanged(id, v); },
                                           [this](const QString& id) {
                                               drafts_->edit(id);
                                               refreshFields();
                                           }};
    // Left empty for a card that cannot fold, which gives the card a plain header.
    std::function<void()> toggle;
    if (collapsible) {
        toggle = [this, key] {
            if (collapsed_.contains(key))
                collapsed_.remove(key);
            else
                collapsed_.insert(key);
            // The card is looked up by key at the time of the tap, because a rebuild replaces the
            // cards while the fold state stays.
            for (auto* c : cards()) {
                if (c->stage().stage == key)
                    c->setFolded(collapsed_.contains(key));
            }
        };
    }
    // In the step arrangement the card is open even if its key is among the folded ones; the list
    // shows it folded again later.
    return new ClinicalStageCard(stage, *drafts_, callbacks, collapsible && collapsed_.contains(key), toggle, parent);
}

// Replaces the card in the step arrangement with the one for current_. In the list arrangement
// stepHost_ is null and nothing happens.
void ClinicalStagesView::showCurrentCard(bool fade)
{
    if (!stepHost_)
        return;
    for (auto* c : cards())
        discardWidget(c);
    cards_.clear();
    if (drafts_->stages().isEmpty())
        return;
    auto* c = card(std::clamp(current_, 0, int(drafts_->stages().size()) - 1), false, stepHost_);
    cards_ << c;
    cardColumn_->insertWidget(0, c);
    c->show();
    if (fade && Motion::enabled()) {
        // A new stage cross-fades in (200 ms).
        auto* effect = new QGraphicsOpacityEffect(c);
        effect->setOpacity(0);
        c->setGraphicsEffect(effect);
        auto* anim = new QVariantAnimation(c);
        anim->setStartValue(0.0);
        anim->setEndValue(1.0);
        anim->setDuration(200);
        connect(anim, &QVariantAnimation::valueChanged, effect, [effect](const QVariant& v) { effect->setOpacity(v.toDouble()); });
        // The effect is needed for the fade alone, and drawing through it costs an extra offscreen
        // pass, so it is taken off at the end. If the card is destroyed during the fade, the
        // animation goes with it as its child.
        connect(anim, &QVariantAnimation::finished, c, [c] { c->setGraphicsEffect(nullptr); });
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

// Makes a stage current and brings it into view; rail taps, dock arrows, save errors and width
// changes all come here. An index outside the stages is ignored. Calling it with the current index
// is useful in the list, where it unfolds the card and scrolls to it, while in the step
// arrangement it leaves the card in place.
void ClinicalStagesView::goTo(int index)
{
    if (index < 0 || index >= drafts_->stages().size())
        return;
    const bool changed = index != current_;
    current_ = index;
    const QString key = drafts_->stages()[index].stage;
    if (changed)
        clinicalStagesViewLog().fine(QStringLiteral("stage ") + key);
    // remove tells whether the key was there, so the cards are searched only if this stage was
    // folded.
    if (collapsed_.remove(key)) {
        for (auto* c : cards()) {
            if (c->stage().stage == key)
                c->setFolded(false);
        }
    }
    if (wide_) {
        if (vrail_)
            vrail_->setStages(drafts_->stages(), current_);
        // The card's top goes 2 % down the viewport (300 ms).
        QPointer<ClinicalStagesView> self(this);
        // The scroll waits a turn of the event loop so that cards just built or unfolded have
        // their positions. Things may have changed by then, so the view, the scroll area and the
        // card are tested again.
        QTimer::singleShot(0, this, [self, index] {
            if (!self || !self->scroll_ || index >= self->cards_.size() || !self->cards_[index])
                return;
            // For a card at 500 in a 600 px viewport the target is 500 - 12 = 488.
            const int top = self->cards_[index]->y() - int(self->scroll_->viewport()->height() * 0.02);
            // The chosen stage stays current while its card scrolls up.
            self->scrolling_ = true;
            animateScroll(self->scroll_->verticalScrollBar(), top, 300, self, [self] {
                if (self)
                    self->scrolling_ = false;
            });
        });
    } else if (changed) {
        showCurrentCard(true);
        if (hrail_)
            hrail_->setSteps(drafts_->stages(), current_, true);
    }
    refreshDock();
}

// Makes current the last card whose top is at most 24 px below the top of the viewport. It sets
// the highlight without going through goTo, which would start a scroll of its own against the
// user's.
void ClinicalStagesView::syncRailToScroll()
{
    if (!wide_ || !scroll_ || scrolling_ || cards_.isEmpty())
        return;
    int last = 0;
    for (int i = 0; i < cards_.size(); ++i) {
        if (!cards_[i])
            continue;
        const int top = cards_[i]->mapTo(scroll_->viewport(), QPoint(0, 0)).y();
        // With card tops at -300, 10 and 260 the result is 1. If no top is that high, it stays 0.
        if (top <= 24)
            last = i;
    }
    if (last == current_)
        return;
    current_ = last;
    if (vrail_)
        vrail_->setStages(drafts_->stages(), current_);
}

void ClinicalStagesView::onStages(const QList<clinical::StageView>& stages)
{
    drafts_->setStages(writableOnly(stages), locale());
    // If five stages shrink to three while the last was current, 4 becomes 2. The inner max keeps
    // the upper bound at 0 for an empty list, where size - 1 would be below the lower bound.
    current_ = std::clamp(current_, 0, std::max(0, int(drafts_->stages().size()) - 1));
    // Read before the rebuild, which replaces the scroll area.
    const int scroll = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
    rebuild();
    if (scroll_ && wide_)
        QTimer::singleShot(0, this, [this, scroll] {
            if (scroll_)
                scroll_->verticalScrollBar()->setValue(scroll);
        });
}

// Passes an edit to the draft set, then brings the fields, the dock and the draft report into line
// with it. Nothing is rebuilt, so the field being typed in stays the same widget.
void ClinicalStagesView::onChanged(const QString& componentId, const std::optional<Json>& value)
{
    drafts_->change(componentId, value, locale());
    refreshFields();
    refreshDock();
    reportDraft();
}

void ClinicalStagesView::reportDraft() { draft_->reportDraft(!drafts_->isEmpty()); }

void ClinicalStagesView::refreshFields()
{
    for (auto* c : cards()) {
        for (auto* f : c->fields()) {
            const QString id = f->component().componentId;
            // The component is handed back unchanged; what may differ is its draft, its editing
            // state and its error.
            f->setInputs(f->component(), drafts_->draft(id), drafts_->isEditing(id), drafts_->error(id));
        }
    }
}

// Brings the dock into line with the drafts, saving_ and current_, so it has to be called after a
// change to any of them. Without a dock it does nothing.
void ClinicalStagesView::refreshDock()
{
    if (!dock_)
        return;
    const int n = int(drafts_->draftIds().size());
    const Qv2Palette pal = Qv2Palette::of(this);
    count_->setText(n > 0 ? localDigits(this, clinicalStagesViewTexts(this).clinicalTabValuesToSave(n)) : clinicalStagesViewTexts(this).clinicalRecordNothingToSave());
    applyTextStyle(count_, qv2Text(this, {.size = 13, .weight = weight::semibold, .color = n > 0 ? pal.muted() : pal.mutedLight()}));
    if (auto* dot = dock_->findChild<QWidget*>(QStringLiteral("dockDot")))
        dot->setVisible(n > 0);
    const bool enabled = n > 0 && !saving_;
    // The tap is taken away while there is nothing to save or a save is running, and save tests
    // the same conditions again.
    save_->setOnTap(enabled ? std::function<void()>([this] { save(); }) : std::function<void()>());
    spinner_->setVisible(saving_);
    save_->update();
    setStepTaps(back_, next_, current_, int(drafts_->stages().size()), [this](int i) { goTo(i); });
    // The count's text has changed, and with it perhaps the width the dock wants.
    placeOverlays();
}

void ClinicalStagesView::placeOverlays()
{
    if (!dock_ || !working_)
        return;
    const QSize hint = dock_->sizeHint();
    if (dockWide_) {
        // A dock that wants 300 by 64 in an 800 by 600 area goes to x 250, y 522. It keeps at
        // least 24 px of the width free, 12 on either side.
        const int w = std::min(hint.width(), working_->width() - 24);
        const QRect target((working_->width() - w) / 2, working_->height() - hint.height() - 14, w, hint.height());
        // The floating dock grows and shrinks with its content (220 ms).
        if (Motion::enabled() && dock_->isVisible() && dock_->width() > 0 && dock_->width() != w
            && dock_->geometry().bottom() == target.bottom()) {
            auto* anim = new QPropertyAnimation(dock_, "geometry", dock_);
            anim->setDuration(220);
            anim->setEasingCurve(QEasingCurve::OutCubic);
            anim->setEndValue(target);
            anim->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            dock_->setGeometry(target);
        }
    } else {
        dock_->setGeometry(12, working_->height() - hint.height() - 12, working_->width() - 24, hint.height());
    }
    // The dock overlaps its siblings in the working area, so it has to be on top of them to be
    // seen and tapped.
    dock_->raise();
    dock_->show();
}

// Checks the drafts and starts the save. If a draft has an error, nothing is sent: the cards
// concerned open, the messages show and the view goes to the stage the draft set names. A second
// call during a save does nothing.
void ClinicalStagesView::save()
{
    if (saving_ || drafts_->isEmpty())
        return;
    drafts_->computeErrors(locale());
    if (!drafts_->errors().isEmpty()) {
        // Folded cards holding a message open; the first such stage becomes current.
        for (const auto& stage : drafts_->stages()) {
            for (const auto& c : stage.components) {
                if (drafts_->errors().contains(c.componentId))
                    collapsed_.remove(stage.stage);
            }
        }
        for (auto* c : cards())
            c->setFolded(collapsed_.contains(c->stage().stage));
        refreshFields();
        if (const auto holding = drafts_->stageHoldingError())
            goTo(*holding);
        return;
    }
    // Set before the dock is refreshed, so the button loses its tap and shows the spinner before
    // the coroutine starts.
    saving_ = true;
    refreshDock();
    // The task is not awaited: a QCoro task starts right away and runs on after the returned
    // object is dropped.
    runSave(QPointer<ClinicalStagesView>(this), drafts_, options_.record, locale());
}

// Runs one save and reports the outcome. It works from its own copies, and sharing the draft set
// keeps that alive until the save ends, even if the view is destroyed meanwhile.
QCoro::Task<> ClinicalStagesView::runSave(QPointer<ClinicalStagesView> self, std::shared_ptr<ClinicalDraftSet> drafts,
                                          ClinicalRecordAction record, QLocale locale)
{
    const ClinicalDraftSet::SaveOutcome outcome = co_await drafts->save(std::move(record), locale);
    // A save always ends, shown or not: a hidden tab's outcome is a toast on
    // the window, and its fields show their state when it shows again.
    if (!self)
        co_return;
    ClinicalStagesView* view = self.data();
    // Cleared first, because refreshDock reads it to give the button its tap back and hide the
    // spinner.
    view->saving_ = false;
    view->refreshFields();
    view->refreshDock();
    view->reportDraft();
    const AppLocalizations& l10n = AppLocalizations::of(locale);
    using Outcome = ClinicalDraftSet::SaveOutcome;
    if (outcome == Outcome::failed)
        AppSnackbar::error(view, l10n.clinicalRecordSaveFailed());
    else if (outcome == Outcome::partlySaved)
        AppSnackbar::warning(view, l10n.clinicalRecordFieldsGone());
    else if (outcome == Outcome::saved)
        AppSnackbar::success(view, l10n.clinicalRecordSaved());
}

void ClinicalStagesView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const bool wide = width() >= kListFrom;
    const bool dockWide = width() >= kFloatingDockFrom;
    // Only crossing a limit rebuilds: going from 700 to 710 just moves the dock, while 710 to 725
    // changes its form.
    if (wide != wide_ || dockWide != dockWide_) {
        wide_ = wide;
        dockWide_ = dockWide;
        clinicalStagesViewLog().fine(arrangementLine(wide_, dockWide_, width()));
        // A width step comes from the view's own size, never from inside the
        // working area, so that area can go at once: moved out of the window
        // first, as a rebuild from inside it needs, every widget of it would
        // be restyled on its way out.
        if (working_) {
            working_->hide();
            delete working_;
            // Cleared before the rebuild, which would otherwise discard a widget that is already
            // deleted. The pointers to its children are stale until rebuild clears them, so
            // nothing may use them in between.
            working_ = nullptr;
        }
        // Drafts, editing, errors, folded cards and the current stage survive.
        rebuild();
        // A new list starts at its top, so the view scrolls back to the current stage, unfolding
        // its card if needed.
        if (wide_)
            goTo(current_);
        return;
    }
    placeOverlays();
}

bool ClinicalStagesView::eventFilter(QObject* watched, QEvent* event)
{
    // Catches size changes the view itself does not see, for example when the notice is dismissed
    // and the working area gets its height. The event is passed on as usual.
    if (watched == working_ && event->type() == QEvent::Resize)
        placeOverlays();
    return QWidget::eventFilter(watched, event);
}

void ClinicalStagesView::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange && built_)
        QTimer::singleShot(0, this, [this] { rebuild(); });
}

void ClinicalStagesView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qv2Palette::of(this).mainBg());
}

} // namespace orv
