/*
 * Builds the form in which a lab referral is composed: choose a lab, tick tests, set urgency,
 * write notes, send. State lives in two holders, LabReferralBloc for labs, menu and draft, and
 * LabTestSearchCubit for the catalogue search. Taps become events or calls on these, and the
 * widgets are brought up to date by refresh() and refreshSearch() from a copy of the state.
 * Urgency and notes are kept here alone, so resetLocal() must run when the lab changes. Work that
 * waits on a dialog runs in coroutines, which must check that the composer still exists before
 * going on.
 */
#include "features/lab_referrals/presentation/widgets/lab_composer.h"

#include "features/lab_referrals/presentation/state/lab_referral_bloc.h"
#include "features/lab_referrals/presentation/state/lab_test_search_cubit.h"
#include "features/lab_referrals/presentation/widgets/lab_dialogs.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/qv2_widgets/language_follow.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/visit_draft_registry.h"
#include "core/widgets/wrap_layout.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace orv {

namespace {

// Written as #AARRGGBB, which Qt style sheets read, so a translucent palette colour keeps its
// alpha.
QString labComposerCss(const QColor& c) { return c.name(QColor::HexArgb); }
// The texts follow the locale of the widget passed in, so a locale change takes effect the next
// time a widget asks.
const AppLocalizations& labComposerTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }
QColor green() { return QColor::fromRgba(brand::primary); }
QColor greenDeep() { return QColor::fromRgba(brand::primaryDark); }
QString flask() { return QStringLiteral("flask-conical"); }

// Shared by sizeHint() and paintEvent() of both chip classes. The two must use the same limit: a
// size measured with a smaller one would leave no room for the name that is painted.
constexpr int kChipTextMax = 220;

// Icon, gap and a name cut to at most maxText, painted from the start edge
// of box (or centred), in the widget's direction.
void paintIconAndName(QPainter& p, const QWidget* w, const QRectF& box, const QString& icon, double iconSide,
                      const QColor& iconColor, double iconScale, double iconOpacity, const QString& name,
                      const TextStyle& style, int maxText, bool centred)
{
    // The cut is made before anything is placed, so the width used below is that of the shortened
    // text and a centred pair stays centred after an ellipsis.
    const QFontMetricsF fm(style.font(w->font()));
    const QString shown = fm.elidedText(name, Qt::ElideRight, maxText);
    const double textWidth = fm.horizontalAdvance(shown);
    // The gap of 6 is counted again in iconAndNameSize() and in the 21 that LabResultRow takes
    // off, so a change here has to be made there too.
    const double total = iconSide + 6 + textWidth;
    const bool rtl = w->layoutDirection() == Qt::RightToLeft;
    // start is the left end of the icon and name together, in either direction. With a total of
    // 100 in a box from 0 to 200, it is 50 when centred, 0 from left to right and 100 from right
    // to left.
    double start = centred ? box.left() + (box.width() - total) / 2 : (rtl ? box.right() - total : box.left());
    // From right to left the icon takes the right end of the pair. In the example of a total of
    // 100 starting at 100, a 16 wide icon covers 184 to 200 and the text begins at 100.
    const QRectF iconBox(rtl ? start + total - iconSide : start, box.center().y() - iconSide / 2, iconSide, iconSide);
    // Opacity and scale are meant for the icon alone, so they are undone before the name is drawn.
    // The opacity is multiplied into the painter's own, which keeps a fade set by the caller.
    p.save();
    p.setOpacity(p.opacity() * iconOpacity);
    const QPointF c = iconBox.center();
    // Moving the centre to the origin, scaling and moving back makes the icon grow around its own
    // middle. Without the two moves it would slide away from its place as the scale changes.
    p.translate(c);
    p.scale(iconScale, iconScale);
    p.translate(-c);
    paintIcon(p, icon, iconBox, iconColor);
    p.restore();
    // The extra pixel keeps the last glyph from being clipped when the measured width is
    // fractional.
    const QRectF textBox(rtl ? start : start + iconSide + 6, box.top(), textWidth + 1, box.height());
    p.setFont(style.font(w->font()));
    p.setPen(style.colorOr(w->palette().color(QPalette::WindowText)));
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

// The size that paintIconAndName() needs, with padding on both sides and extra for whatever else
// the caller draws. A name 100 wide with a 16 icon and a padding of 12 gives 24 + 16 + 6 + 100 =
// 146. The sum is rounded up, since rounding down could leave the name short of room and cut it.
QSize iconAndNameSize(const QWidget* w, const QString& name, const TextStyle& style, int maxText, int iconSide,
                      int padding, int extra, int height)
{
    const QFontMetricsF fm(style.font(w->font()));
    const double text = qMin<double>(fm.horizontalAdvance(name), maxText);
    return {int(std::ceil(padding * 2 + iconSide + 6 + text + extra)), height};
}

// A caption in small bold capitals.
void styleCaption(QLabel* label, const QString& text)
{
    // Capitals are made here, so callers pass the caption as it is translated.
    label->setText(text.toUpper());
    applyTextStyle(label, qv2Text(label, {.size = 11, .weight = weight::bold, .color = Qv2Palette::of(label).muted(),
                                          .letterSpacing = 0.6}));
}

// An outlined (or dashed) button of an icon and a label.
class IconTextButton final : public Qv2Hover {
public:
    IconTextButton(QString icon, bool dashed, std::function<void()> onTap, QWidget* parent)
        : Qv2Hover(parent), icon_(std::move(icon)), dashed_(dashed)
    {
        setOnTap(std::move(onTap));
    }
    // The label decides sizeHint(), so the layout has to be told as well as the painting. It is
    // empty until the first call, which LabComposer::restyle() makes.
    void setLabel(QString label)
    {
        label_ = std::move(label);
        setAccessibleName(label_);
        updateGeometry();
        update();
    }
    QSize sizeHint() const override { return iconAndNameSize(this, label_, style(), 400, 16, 12, 0, 34); }
    // The same as the hint, so a layout does not squeeze the button below its label.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Qv2Palette pal = Qv2Palette::of(this);
        const QRectF r = QRectF(rect());
        // The dashed form has a background under the pointer and otherwise just its outline, while
        // the other form is filled in both states.
        if (dashed_) {
            if (hovered())
                paintBox(p, r, 17, pal.greenChip().bg);
            Qv2DashedBorderPainter(green(), 17).paint(p, r.size());
        } else {
            paintBox(p, r, 10, hovered() ? pal.btnHover() : pal.btnGhostBg(), pal.btnGhostBorder());
        }
        const QColor fg = dashed_ ? pal.greenChip().fg : pal.btnText();
        paintIconAndName(p, this, r, icon_, 16, fg, 1, 1, label_, style().withColor(fg), 400, true);
    }

private:
    TextStyle style() const { return qv2Text(this, {.size = 13, .weight = weight::semibold}); }
    QString icon_;
    bool dashed_;
    QString label_;
};

// The framed box of the lab panel.
class FramedBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Qv2Palette pal = Qv2Palette::of(this);
        paintBox(p, QRectF(rect()), 12, pal.compCardBg(), pal.compCardBorder());
    }
};

// The search field's frame: a magnifier, then the input.
class SearchFrame final : public QWidget {
public:
    // Creates the input and hands it back through the reference, so the caller's pointer is set
    // once the constructor returns. The input is a child of the frame and is deleted with it.
    explicit SearchFrame(QLineEdit*& input, QWidget* parent) : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        // Room for the magnifier: it starts at 12, is 16 wide, and 6 more separate it from the
        // text, which makes 34. resizeEvent() swaps the two sides for right to left.
        row->setContentsMargins(34, 0, 10, 0);
        input = new QLineEdit(this);
        input->setFrame(false);
        row->addWidget(input);
        input_ = input;
        setFixedHeight(38);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Qv2Palette pal = Qv2Palette::of(this);
        paintBox(p, QRectF(rect()), 10, pal.mainBg(), input_->hasFocus() ? green() : pal.searchBorder());
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF icon(rtl ? width() - 28 : 12, (height() - 16) / 2.0, 16, 16);
        paintIcon(p, QStringLiteral("search"), icon, pal.muted());
    }
    void resizeEvent(QResizeEvent*) override
    {
        // The magnifier sits at the start edge.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        layout()->setContentsMargins(rtl ? 10 : 34, 0, rtl ? 34 : 10, 0);
    }

private:
    QLineEdit* input_;
};

// There is no default case, so a compiler that checks enum switches can point out a value added
// later. The empty string after the switch covers a number outside the enum.
QString urgencyLabel(const AppLocalizations& l10n, LabReferralUrgency u)
{
    switch (u) {
    case LabReferralUrgency::low: return l10n.labUrgencyLow();
    case LabReferralUrgency::normal: return l10n.labUrgencyNormal();
    case LabReferralUrgency::urgent: return l10n.labUrgencyUrgent();
    case LabReferralUrgency::unknown: return l10n.labUrgencyUnknown();
    }
    return {};
}

// labTestId is optional, and an empty optional never equals a number, so a line without an id
// matches no test.
bool inDraft(const LabReferralState& s, qint64 testId)
{
    return std::any_of(s.draftLineItems.begin(), s.draftLineItems.end(),
                       [testId](const LabReferralLineItem& l) { return l.labTestId == testId; });
}

// Menu tests in their order, then the draft's tests the menu lacks.
QList<LabTest> displayTests(const LabReferralState& s)
{
    QList<LabTest> out = s.menuTests;
    for (const LabReferralLineItem& line : s.draftLineItems) {
        // A line without an id cannot be matched to a chip or toggled by id, so it gets no chip.
        // It still counts in the badge, which takes the number of draft lines.
        if (!line.labTestId)
            continue;
        const qint64 id = *line.labTestId;
        // The search runs over out, which grows during the loop, so an id that occurs twice in the
        // draft is added once. A menu of 1 and 2 with a draft of 2, 5 and 5 gives 1, 2, 5.
        const bool listed = std::any_of(out.begin(), out.end(), [id](const LabTest& t) { return t.id == id; });
        // A draft line supplies an id and a name, so the code is left empty.
        if (!listed)
            out.append(LabTest{id, line.testName, std::nullopt});
    }
    return out;
}

// Later, as the widget may be the one whose tap is being handled.
void retire(QWidget* w)
{
    // Deletion waits for the event loop, and hiding takes the widget off the screen until then.
    w->hide();
    w->deleteLater();
}

// Deletes the layout's items but not the widgets they point to, since a widget belongs to its
// parent. That is what lets the refresh methods lay the same chips out again in a new order.
// Stretches go too and have to be added back.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0))
        delete item;
}

} // namespace

// ---- LabChip

LabChip::LabChip(Lab lab, std::function<void()> onTap, QWidget* parent) : Qv2Hover(parent), lab_(std::move(lab))
{
    setOnTap(std::move(onTap));
    setAccessibleName(lab_.name);
    setToolTip(lab_.name);
    // Runs between 0 for a plain chip and 1 for a selected one, and repaints the chip as it moves.
    // paintEvent() blends its colours by it.
    fill_ = new AnimatedValue(this, 0, 120, QEasingCurve::OutCubic, [this](double) { update(); });
}

void LabChip::setSelected(bool selected)
{
    // Called at each refresh, so an unchanged value must not restart the animation.
    if (selected == selected_)
        return;
    selected_ = selected;
    fill_->animateTo(selected ? 1 : 0);
    update();
}

QSize LabChip::sizeHint() const
{
    // Measured in bold whether the chip is selected or not. The name turns bold on selection, and
    // a width taken from the lighter weight would cut it or make the whole strip shift at each
    // tap.
    return iconAndNameSize(this, lab_.name, qv2Text(this, {.size = 13, .weight = weight::bold}), kChipTextMax, 16, 12,
                           0, 34);
}

void LabChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    const double t = fill_->value();
    const QColor base = hovered() ? pal.hover() : pal.card();
    paintBox(p, QRectF(rect()), 17, blendColors(base, greenDeep(), t), blendColors(pal.border(), greenDeep(), t));
    const QColor fg = blendColors(pal.text(), QColor(Qt::white), t);
    // The icon and the weight change at once with selected_, while the fill, border and text
    // colour follow the animation.
    paintIconAndName(p, this, QRectF(rect()).adjusted(12, 0, -12, 0), selected_ ? icons::check() : flask(), 16,
                     selected_ ? QColor(Qt::white) : green(), 1, 1, lab_.name,
                     qv2Text(this, {.size = 13, .weight = selected_ ? weight::bold : weight::medium, .color = fg}),
                     kChipTextMax, false);
}

// ---- LabMenuChip

LabMenuChip::LabMenuChip(LabTest test, std::function<void()> onTap, std::function<void()> onRemove, QWidget* parent)
    : Qv2Hover(parent), test_(std::move(test))
{
    setOnTap(std::move(onTap));
    setAccessibleName(test_.name);
    setToolTip(test_.name);
    fill_ = new AnimatedValue(this, 0, 120, QEasingCurve::OutCubic, [this](double) { update(); });
    // Rests at 1, so the icon is drawn in full until set() plays the change from plus to check or
    // back.
    icon_ = new AnimatedValue(this, 1, 160, QEasingCurve::OutCubic, [this](double) { update(); });
    // The remove control is a child with its own tap, so pressing the cross is told apart from
    // ticking the chip. Its colour depends on selected_, because it has to stand out on the tinted
    // fill as well as on the plain one.
    remove_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool hovered, bool) {
        const Qv2Palette pal = Qv2Palette::of(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor fg = hovered ? pal.pillRed().fg : (selected_ ? greenDeep() : pal.muted());
        paintIcon(p, icons::close(), QRectF(r).adjusted(4, 8, -4, -8), fg);
    }, this);
    remove_->setOnTap(std::move(onRemove));
    remove_->hide();
}

// Called at each refresh with the current draft and menu. Each flag is compared first, so the
// animations and the layout are touched just when something changed.
void LabMenuChip::set(bool selected, bool inMenu)
{
    if (selected != selected_) {
        selected_ = selected;
        fill_->animateTo(selected ? 1 : 0);
        // The new icon starts from nothing and grows in. Without the jump the value would already
        // be at its target of 1 and no movement would be seen.
        icon_->jumpTo(0);
        icon_->animateTo(1);
    }
    if (inMenu != inMenu_) {
        inMenu_ = inMenu;
        remove_->setVisible(inMenu);
        // The remove control adds to the width, so the wrapping has to be worked out again.
        updateGeometry();
    }
    // Set at each call, not in the constructor, so the tooltip takes on a new language at the
    // refresh that follows a locale change.
    remove_->setToolTip(labComposerTexts(this).labRemoveTestTooltip());
    update();
}

// The strip at the end edge that holds the cross, measured from the edge to the divider: a control
// of 22 with 4 outside it and 3 inside it.
int LabMenuChip::removeWidth() const { return inMenu_ ? 29 : 0; }

QSize LabMenuChip::sizeHint() const
{
    // The strip takes 29, but 8 of those come out of the padding of 12 at that end, so 21 are
    // added. A name 100 wide asks for 24 + 14 + 6 + 100 + 21 = 165 in the menu and 144 outside it.
    // paintEvent() takes off the same 21.
    return iconAndNameSize(this, test_.name, qv2Text(this, {.size = 13, .weight = weight::bold}), kChipTextMax, 14, 12,
                           removeWidth() - (inMenu_ ? 8 : 0), 32);
}

void LabMenuChip::resizeEvent(QResizeEvent*)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // From left to right the control covers width - 26 to width - 4, just outside the divider at
    // width - 29. From right to left it covers 4 to 26, with the divider at 29.
    remove_->setGeometry(rtl ? 4 : width() - 26, 0, 22, height());
}

void LabMenuChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    const double t = fill_->value();
    const Qv2Pill tint = pal.greenChip();
    const QColor base = hovered() ? pal.hover() : pal.card();
    paintBox(p, QRectF(rect()), 16, blendColors(base, tint.bg, t), blendColors(pal.border(), green(), t));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRectF content = QRectF(rect()).adjusted(12, 0, -12, 0);
    if (inMenu_) {
        const double divider = rtl ? 29 : width() - 29;
        p.setPen(QPen(blendColors(pal.border(), green(), t), 1));
        p.drawLine(QPointF(divider, 8), QPointF(divider, height() - 8));
        // Takes off the 21 that sizeHint() added. Together with the padding of 12 the content ends
        // 33 from the edge, 4 short of the divider.
        content = rtl ? content.adjusted(21, 0, 0, 0) : content.adjusted(0, 0, -21, 0);
    }
    const double v = icon_->value();
    const QColor fg = blendColors(pal.text(), tint.fg, t);
    // Scale and opacity both come from v: at 0 the icon is at 60% and invisible, at 0.5 at 80% and
    // half opaque, at 1 complete.
    paintIconAndName(p, this, content, selected_ ? icons::check() : icons::plus(), 14,
                     selected_ ? tint.fg : pal.muted(), 0.6 + 0.4 * v, v, test_.name,
                     qv2Text(this, {.size = 13, .weight = selected_ ? weight::bold : weight::medium, .color = fg}),
                     kChipTextMax, false);
}

// ---- LabResultRow

LabResultRow::LabResultRow(LabTest test, bool inDraft, std::function<void()> onTap, QWidget* parent)
    : Qv2Hover(parent), test_(std::move(test)), inDraft_(inDraft)
{
    // A test already in the draft gets no tap handler. The flag is fixed for the life of the row,
    // so refreshSearch() builds new rows when the draft changes.
    if (!inDraft_)
        setOnTap(std::move(onTap));
    setAccessibleName(test_.name);
}

void LabResultRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    if (hovered() && !inDraft_)
        paintBox(p, QRectF(rect()).adjusted(4, 2, -4, -2), 8, pal.hover());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRectF box = QRectF(rect()).adjusted(14, 0, -14, 0);
    // A missing code and an empty one are treated alike: nothing is drawn and the name gets the
    // full width.
    const QString code = test_.code.value_or(QString());
    const TextStyle codeStyle = qv2Text(this, {.size = 11.5, .weight = weight::medium, .color = &Qv2Palette::mutedLight});
    // The code is placed first, at the end edge and uncut, and the name has to fit in what
    // remains.
    if (!code.isEmpty()) {
        const QFontMetricsF fm(codeStyle.font(font()));
        const double w = fm.horizontalAdvance(code) + 1;
        const QRectF codeBox(rtl ? box.left() : box.right() - w, box.top(), w, box.height());
        p.setFont(codeStyle.font(font()));
        p.setPen(*codeStyle.color);
        p.drawText(codeBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, code);
        // The 12 keeps a gap between name and code. In a row 400 wide the box starts at 372, and a
        // code measured at 60 takes 61 + 12, which leaves 299.
        box = rtl ? box.adjusted(w + 12, 0, 0, 0) : box.adjusted(0, 0, -(w + 12), 0);
    }
    const QColor nameColor = inDraft_ ? pal.mutedLight() : pal.text();
    // The 21 is the icon of 15 and the gap of 6, so the limit is the room left for the text
    // itself. A box of 299 allows a name of 278 before it is cut.
    paintIconAndName(p, this, box, inDraft_ ? icons::check() : icons::plus(), 15, inDraft_ ? green() : pal.muted(), 1, 1,
                     test_.name, qv2Text(this, {.size = 13.5, .weight = weight::medium, .color = nameColor}),
                     int(box.width()) - 21, false);
}

// ---- LabSendButton

LabSendButton::LabSendButton(std::function<void()> onSend, QWidget* parent) : Qv2Hover(parent)
{
    setOnTap(std::move(onSend));
    // Starts disabled, and set() turns it on once there is something to send.
    setEnabled(false);
    scale_ = new AnimatedValue(this, 1, 110, QEasingCurve::OutCubic, [this](double) { update(); });
    glow_ = new AnimatedValue(this, 0, 200, QEasingCurve::OutCubic, [this](double) { update(); });
    spinner_ = new Qv2Spinner(18, 2, this);
    spinner_->setColor(Qt::white);
    spinner_->hide();
    setMinimumHeight(sizeHint().height());
}

// canSend_ holds the combined result, so it is false while busy even if the caller passes true for
// both. Busy is kept apart because a button that is sending cannot be tapped but is still painted
// in its active colours.
void LabSendButton::set(bool canSend, bool busy)
{
    if (busy_ != busy) {
        busy_ = busy;
        update();
    }
    spinner_->setVisible(busy);
    const bool enable = canSend && !busy;
    if (enable != canSend_) {
        canSend_ = enable;
        setEnabled(enable);
        glow_->animateTo(enable ? 1 : 0);
        // A button that is disabled while held down would otherwise stay shrunk, so the scale is
        // sent back to 1 here.
        if (!enable)
            scale_->animateTo(1);
        update();
    }
    setAccessibleName(labComposerTexts(this).labSendReferral());
}

// These two report where the animation is heading, not the value now on screen, so they give the
// final answer right after a change.
double LabSendButton::scale() const { return scale_->target(); }
double LabSendButton::glow() const { return glow_->target(); }

void LabSendButton::hoverStateChange()
{
    // Shrinks just while pressed and enabled, and returns to full size on release or when the
    // pointer state changes otherwise.
    scale_->animateTo(pressed() && canSend_ ? 0.96 : 1.0);
    update();
}

void LabSendButton::resizeEvent(QResizeEvent*)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QFontMetricsF fm(qv2Text(this, {.size = 14, .weight = weight::bold}).font(font()));
    // Spinner, gap and label are centred as one block, with the same sum as in paintEvent(). For a
    // width of 300 and a label of 100 the total is 126, so the spinner starts at 87 and the label
    // 26 later, at 113.
    const double total = 18 + 8 + fm.horizontalAdvance(labComposerTexts(this).labSendReferral());
    const double start = (width() - total) / 2;
    spinner_->move(int(rtl ? start + total - 18 : start), (height() - 18) / 2);
}

void LabSendButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    // A widget cannot paint outside its own rectangle, so the body is drawn smaller by kGlow on
    // each side to leave room for the rings of the glow.
    const QRectF body = QRectF(rect()).adjusted(kGlow, kGlow, -kGlow, -kGlow);
    const QPointF c = body.center();
    const double s = scale_->value();
    p.translate(c);
    p.scale(s, s);
    p.translate(-c);
    const double g = glow_->value();
    // Draws from the outermost ring inwards. Each ring covers the area of the smaller ones, so
    // their faint colours add up towards the body and the glow fades outwards.
    for (int i = kGlow; i > 0; --i) {
        QColor ring = green();
        // With the glow fully on, the outermost ring has an alpha of 0.05 / kGlow and the
        // innermost 0.05. The product begins with a double, so the division is not an integer one.
        ring.setAlphaF(0.05 * g * (kGlow - i + 1) / kGlow);
        paintBox(p, body.adjusted(-i, -i, i, i), 12 + i, ring);
    }
    // While busy, canSend_ is false, so busy_ is needed here to keep the button from turning grey
    // during the sending.
    const bool on = canSend_ || busy_;
    paintBox(p, body, 12, on ? greenDeep() : pal.border());
    const QColor fg = on ? QColor(Qt::white) : pal.muted();
    const QString label = labComposerTexts(this).labSendReferral();
    const TextStyle style = qv2Text(this, {.size = 14, .weight = weight::bold, .color = fg});
    if (busy_) {
        // The spinner stands where the icon would be.
        const QFontMetricsF fm(style.font(font()));
        const double total = 18 + 8 + fm.horizontalAdvance(label);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const double start = body.left() + (body.width() - total) / 2;
        p.setFont(style.font(font()));
        p.setPen(fg);
        p.drawText(QRectF(rtl ? start : start + 26, body.top(), total - 26 + 1, body.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, label);
    } else {
        paintIconAndName(p, this, body, QStringLiteral("send"), 18, fg, 1, 1, label, style, 400, true);
    }
}

// ---- LabComposer

LabComposer::LabComposer(LabReferralBloc& bloc, LabTestSearchCubit& search, qint64 patientId,
                         std::optional<qint64> visitId, std::function<void()> onClose, QWidget* parent)
    : ReferralComposerFrame(VisitDraftSlot::lab, bloc.state().actionStatus, std::move(onClose),
                            [](const AppLocalizations& l) {
                                // The question is built from the texts passed in when it is asked
                                // for, so it is not tied to the language in use at construction.
                                return LeaveQuestion{l.labComposerDiscardTitle(), l.labComposerDiscardBody(),
                                                     l.leaveKeepEditing(), l.leaveDiscard()};
                            },
                            parent),
      bloc_(&bloc),
      searchCubit_(&search), patientId_(patientId), visitId_(visitId)
{
    setObjectName(QStringLiteral("LabComposer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);

    header_ = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(10);
    auto* badgeIcon = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, QRectF(r), 8, Qv2Palette::of(this).greenChip().bg);
        paintIcon(p, flask(), QRectF(r).adjusted(6, 6, -6, -6), Qv2Palette::of(this).greenChip().fg);
    }, header_);
    badgeIcon->setFixedSize(28, 28);
    headerRow->addWidget(badgeIcon);
    title_ = styledLabel(QString(), {}, header_, {.wrap = true});
    headerRow->addWidget(title_, 1);
    close_ = referralCloseControl(header_, 7, ReferralClosePress::danger, [this] { requestClose(); });
    headerRow->addWidget(close_);
    column->addWidget(header_);

    // The lab panel.
    labPanel_ = new FramedBox(this);
    auto* panelColumn = new QVBoxLayout(labPanel_);
    panelColumn->setContentsMargins(12, 10, 12, 12);
    panelColumn->setSpacing(8);
    labCaption_ = styledLabel(QString(), {}, labPanel_, {.wrap = true});
    panelColumn->addWidget(labCaption_);
    auto* labRow = new QHBoxLayout;
    labRow->setSpacing(10);
    labScroll_ = new QScrollArea(labPanel_);
    labScroll_->setFrameShape(QFrame::NoFrame);
    labScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    labScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The strip is stretched to the viewport when the chips are few, and the stretch at its end
    // then keeps them together at the start edge. When they need more room, the area scrolls
    // sideways.
    labScroll_->setWidgetResizable(true);
    // The chips ask for 34, so 12 remain for the horizontal scroll bar.
    labScroll_->setFixedHeight(46);
    // Named selectors only: a style sheet that reached the chips would change
    // their palette, and with it the brightness they are painted in.
    labScroll_->setObjectName(QStringLiteral("labScroll"));
    labScroll_->viewport()->setObjectName(QStringLiteral("labViewport"));
    labScroll_->setStyleSheet(QStringLiteral("#labScroll, #labViewport, #labStrip{background:transparent;}"));
    labScroll_->viewport()->setAutoFillBackground(false);
    // Made without a parent, as setWidget() below hands it to the scroll area, which then owns it.
    labStrip_ = new QWidget;
    labStrip_->setObjectName(QStringLiteral("labStrip"));
    labStrip_->setAutoFillBackground(false);
    auto* strip = new QHBoxLayout(labStrip_);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(8);
    strip->addStretch(1);
    labScroll_->setWidget(labStrip_);
    labRow->addWidget(labScroll_, 1);
    labDivider_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        p.fillRect(QRect(r.center().x(), r.top() + 6, 1, r.height() - 12), Qv2Palette::of(this).divider());
    }, labPanel_);
    labDivider_->setFixedSize(1, 34);
    labRow->addWidget(labDivider_);
    labMessage_ = styledLabel(QString(), {}, labPanel_, {.wrap = true});
    labRow->addWidget(labMessage_, 1);
    labSpinner_ = new Qv2Spinner(18, 2, labPanel_);
    labSpinner_->setColor(green());
    labRow->addWidget(labSpinner_);
    addLab_ = new IconTextButton(icons::plus(), true, [this] { addLab(); }, labPanel_);
    labRow->addWidget(addLab_);
    labRow->addStretch(0);
    panelColumn->addLayout(labRow);
    column->addWidget(labPanel_);

    // The part shown with a selected lab.
    rest_ = new QWidget(this);
    auto* restColumn = new QVBoxLayout(rest_);
    restColumn->setContentsMargins(0, 0, 0, 0);
    restColumn->setSpacing(8);
    auto* testsRow = new QHBoxLayout;
    testsRow->setSpacing(8);
    testsCaption_ = styledLabel(QString(), {}, rest_, {.wrap = true});
    testsCaption_->setWordWrap(false);
    testsRow->addWidget(testsCaption_);
    badge_ = new QLabel(rest_);
    badge_->setTextFormat(Qt::PlainText);
    badge_->setAlignment(Qt::AlignCenter);
    testsRow->addWidget(badge_);
    testsRow->addStretch(1);
    restColumn->addLayout(testsRow);
    menuSpinner_ = new Qv2Spinner(18, 2, rest_);
    menuSpinner_->setColor(green());
    restColumn->addWidget(menuSpinner_);
    menuMessage_ = styledLabel(QString(), {}, rest_, {.wrap = true});
    restColumn->addWidget(menuMessage_);
    chipBox_ = new QWidget(rest_);
    chipLayout_ = new WrapLayout(8, chipBox_);
    chipLayout_->setContentsMargins(0, 0, 0, 0);
    restColumn->addWidget(chipBox_);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    // Sets search_ as well as searchFrame_, so the connection to search_ has to come after it.
    searchFrame_ = new SearchFrame(search_, rest_);
    // textChanged also fires when the code changes the text, so clearing the field in
    // clearSearch() passes through here too.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (searchCubit_)
            searchCubit_->queryChanged(text);
    });
    searchRow->addWidget(searchFrame_, 1);
    newTest_ = new IconTextButton(icons::plus(), false, [this] { addNewTest(); }, rest_);
    searchRow->addWidget(newTest_);
    restColumn->addLayout(searchRow);
    results_ = new FramedBox(rest_);
    resultsLayout_ = new QVBoxLayout(results_);
    resultsLayout_->setContentsMargins(0, 4, 0, 4);
    resultsLayout_->setSpacing(0);
    restColumn->addWidget(results_);
    searchSpinner_ = new Qv2Spinner(18, 2, rest_);
    searchSpinner_->setColor(green());
    restColumn->addWidget(searchSpinner_);
    searchMessage_ = styledLabel(QString(), {}, rest_, {.wrap = true});
    restColumn->addWidget(searchMessage_);

    restColumn->addSpacing(4);
    urgencyCaption_ = styledLabel(QString(), {}, rest_, {.wrap = true});
    restColumn->addWidget(urgencyCaption_);
    auto* track = new FramedBox(rest_);
    auto* segments = new QHBoxLayout(track);
    segments->setContentsMargins(3, 3, 3, 3);
    segments->setSpacing(3);
    // Three values are offered. unknown has a label but no segment, so it cannot be chosen here.
    for (const LabReferralUrgency u : {LabReferralUrgency::low, LabReferralUrgency::normal, LabReferralUrgency::urgent}) {
        auto* segment = new LabUrgencySegment(
            u, [u](const AppLocalizations& l10n) { return urgencyLabel(l10n, u); }, greenDeep(),
            [this, u] { setUrgency(u); }, track);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        segments->addWidget(segment, 1);
        segments_.append(segment);
    }
    restColumn->addWidget(track);

    restColumn->addSpacing(4);
    notesCaption_ = styledLabel(QString(), {}, rest_, {.wrap = true});
    restColumn->addWidget(notesCaption_);
    notes_ = new QPlainTextEdit(rest_);
    // Tab leaves the notes for the next field and does not insert a tab character.
    notes_->setTabChangesFocus(true);
    keepTextAtStartEdge(notes_);
    connect(notes_, &QPlainTextEdit::textChanged, this, &LabComposer::reportDraft);
    restColumn->addWidget(notes_);
    send_ = new LabSendButton([this] { send(); }, rest_);
    restColumn->addWidget(send_);
    column->addWidget(rest_);
    column->addStretch(1);

    connect(&bloc, &StateHolderBase::stateChanged, this, &LabComposer::onState);
    connect(&search, &StateHolderBase::stateChanged, this, &LabComposer::refreshSearch);
    // Fixed texts and styles first, then the content. The holders may already have data, and
    // waiting for the next change would leave the composer blank until then.
    restyle();
    refresh();
    refreshSearch();
}

LabComposer::~LabComposer() = default;

// Asks whether changing the lab would lose something, so ticked tests count here, unlike in
// inputLostOnClose(). Notes made of blanks alone do not count, and urgency does as soon as it is
// not normal.
bool LabComposer::hasFormData() const
{
    const bool lines = bloc_ && !bloc_->state().draftLineItems.isEmpty();
    return lines || !notes_->toPlainText().trimmed().isEmpty() || urgency_ != LabReferralUrgency::normal;
}

bool LabComposer::inputLostOnClose() const
{
    // The ticked tests stay in the holder and come back with the composer.
    return !notes_->toPlainText().trimmed().isEmpty() || urgency_ != LabReferralUrgency::normal;
}

// refresh() moves the mark to the new segment and reports the draft, since urgency is part of what
// a close would lose.
void LabComposer::setUrgency(LabReferralUrgency urgency)
{
    urgency_ = urgency;
    refresh();
}

// Read from the layout and not from labChips_, because the hash has no order. The trailing stretch
// has no widget, so its cast gives null and it is passed over.
QList<LabChip*> LabComposer::labChips() const
{
    QList<LabChip*> out;
    auto* strip = static_cast<QHBoxLayout*>(labStrip_->layout());
    for (int i = 0; i < strip->count(); ++i)
        if (auto* chip = qobject_cast<LabChip*>(strip->itemAt(i)->widget()))
            if (!labScroll_->isHidden())
                out.append(chip);
    return out;
}

// This and the getters below use isHidden(), which tells whether the widget itself was hidden.
// isVisible() would also be false whenever a parent is not on screen.
std::optional<QString> LabComposer::labRowMessage() const
{
    return labMessage_->isHidden() ? std::nullopt : std::optional(labMessage_->text());
}

bool LabComposer::labRowLoading() const { return !labSpinner_->isHidden(); }

QList<LabMenuChip*> LabComposer::menuChips() const
{
    QList<LabMenuChip*> out;
    if (chipBox_->isHidden())
        return out;
    for (int i = 0; i < chipLayout_->count(); ++i)
        if (auto* chip = qobject_cast<LabMenuChip*>(chipLayout_->itemAt(i)->widget()))
            out.append(chip);
    return out;
}

std::optional<QString> LabComposer::menuMessage() const
{
    return menuMessage_->isHidden() ? std::nullopt : std::optional(menuMessage_->text());
}

std::optional<QString> LabComposer::countBadge() const
{
    return badge_->isHidden() ? std::nullopt : std::optional(badge_->text());
}

QList<LabResultRow*> LabComposer::resultRows() const { return results_->isHidden() ? QList<LabResultRow*>() : resultRows_; }

std::optional<QString> LabComposer::searchMessage() const
{
    return searchMessage_->isHidden() ? std::nullopt : std::optional(searchMessage_->text());
}

void LabComposer::onState()
{
    if (!bloc_)
        return;
    // Hands the new state to the frame together with create, the operation this composer sends.
    follow(bloc_->state(), LabReferralOp::create);
}

// Sets what depends on language and palette but not on the bloc's state. Messages that vary with
// the state are written in the refresh methods, so a change of language needs both, as in
// changeEvent().
void LabComposer::restyle()
{
    const AppLocalizations& l10n = labComposerTexts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    title_->setText(l10n.labComposerTitle());
    applyTextStyle(title_, qv2Text(this, {.size = 15, .weight = weight::extraBold, .color = &Qv2Palette::heading}));
    close_->setToolTip(l10n.labComposerClose());
    close_->setAccessibleName(l10n.labComposerClose());
    styleCaption(labCaption_, l10n.labPanelCaption());
    styleCaption(testsCaption_, l10n.labTestsCaption());
    styleCaption(urgencyCaption_, l10n.labUrgencyCaption());
    styleCaption(notesCaption_, l10n.labNotesCaption());
    // The members are declared with a wider type, as IconTextButton is local to this file. The
    // cast holds because the constructor makes both buttons with that class.
    static_cast<IconTextButton*>(addLab_)->setLabel(l10n.labAddLabButton());
    static_cast<IconTextButton*>(newTest_)->setLabel(l10n.labNewTestButton());
    search_->setPlaceholderText(l10n.labSearchHint());
    search_->setFont(qv2Text(this, {.size = 13.5, .weight = weight::medium}).font(font()));
    search_->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;color:%1;border:none;}").arg(labComposerCss(pal.text())));
    notes_->setPlaceholderText(l10n.labNotesHint());
    notes_->setFont(qv2Text(this, {.size = 13.5, .weight = weight::medium}).font(font()));
    notes_->setStyleSheet(QStringLiteral("QPlainTextEdit{background:%1;color:%2;border:1px solid %3;border-radius:10px;"
                                         "padding:4px 6px;}QPlainTextEdit:focus{border:1px solid %4;}")
                              .arg(labComposerCss(pal.mainBg()), labComposerCss(pal.text()), labComposerCss(pal.searchBorder()), labComposerCss(green())));
    // Up to three visible lines.
    const QFontMetrics fm(notes_->font());
    // Measured from the font set just above, so the order matters. A line spacing of 18 gives 54 +
    // 22 = 76, where the 22 makes room for the padding and border of the style sheet and the
    // editor's own margin.
    notes_->setFixedHeight(fm.lineSpacing() * 3 + 22);
    const Qv2Pill chip = pal.greenChip();
    badge_->setStyleSheet(QStringLiteral("QLabel{background:%1;color:%2;border-radius:9px;padding:0 7px;}")
                              .arg(labComposerCss(chip.bg), labComposerCss(chip.fg)));
    applyTextStyle(badge_, qv2Text(this, {.size = 11.5, .weight = weight::bold, .color = chip.fg}));
    badge_->setFixedHeight(18);
    for (LabUrgencySegment* s : std::as_const(segments_))
        s->update();
    send_->update();
    update();
}

// Brings the form in line with the bloc's state and the local urgency. It can be called at any
// time after construction, as it changes widgets but sends no event.
void LabComposer::refresh()
{
    if (!bloc_)
        return;
    FrameScope frame;
    // A copy, so the whole pass works from one state even if the bloc moves on meanwhile.
    const LabReferralState s = bloc_->state();
    refreshLabRow(s);
    rest_->setVisible(s.selectedLab.has_value());
    // Without a lab this part is hidden, so its chips are left as they are until a lab is selected
    // again.
    if (s.selectedLab)
        refreshMenu(s);
    for (LabUrgencySegment* seg : std::as_const(segments_))
        seg->setSelected(seg->urgency() == urgency_);
    const bool running = s.actionStatus == LabReferralActionStatus::inProgress;
    // Any running operation blocks sending, but the spinner appears just for a create. While a
    // test is being removed, for example, the button is disabled without looking as if it were
    // sending.
    send_->set(s.hasDraft() && !running && s.selectedLab.has_value(), running && s.lastOp == LabReferralOp::create);
    // Ticks of results follow the draft.
    refreshSearch();
    reportDraft();
}

void LabComposer::refreshLabRow(const LabReferralState& s)
{
    const AppLocalizations& l10n = labComposerTexts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    // Spinner and messages appear just when there are no labs to show. With labs present, a reload
    // or a failed one leaves the chips in place.
    const bool none = s.labs.isEmpty();
    const bool loading = none && s.labsStatus == LabLoadStatus::loading;
    const bool failed = none && s.labsStatus == LabLoadStatus::failure;
    labSpinner_->setVisible(loading);
    // Hidden during the first load and offered in the other cases, including after a failure and
    // with an empty list.
    addLab_->setVisible(!loading);
    labScroll_->setVisible(!none);
    labDivider_->setVisible(!none);
    labMessage_->setVisible(none && !loading);
    if (failed) {
        labMessage_->setText(l10n.labLabsFailed());
        applyTextStyle(labMessage_, qv2Text(this, {.size = 13, .weight = weight::semibold, .color = pal.pillRed().fg}));
    } else if (none) {
        labMessage_->setText(l10n.labNoLabs());
        applyTextStyle(labMessage_, qv2Text(this, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted}));
    }
    // Chips keyed by lab id, in the order of labs.
    auto* strip = static_cast<QHBoxLayout*>(labStrip_->layout());
    QHash<qint64, LabChip*> kept;
    clearLayout(strip);
    for (const Lab& lab : s.labs) {
        // take() removes the chip from the old hash, so what remains after the loop are labs that
        // are gone. With chips for 1, 2 and 3 and labs 2 and 4, chip 2 is used again, 4 is
        // created, and 1 and 3 are retired. A kept chip also keeps its running animation.
        LabChip* chip = labChips_.take(lab.id);
        if (!chip) {
            chip = new LabChip(lab, [this, lab] { pickLab(lab); }, labStrip_);
            chip->setSelected(s.selectedLab && s.selectedLab->id == lab.id);
        }
        chip->setSelected(s.selectedLab && s.selectedLab->id == lab.id);
        strip->addWidget(chip);
        kept.insert(lab.id, chip);
    }
    strip->addStretch(1);
    for (LabChip* gone : std::as_const(labChips_))
        retire(gone);
    // Must come after the loop above, which still reads the old hash to find the chips to retire.
    labChips_ = kept;
    labStrip_->setLayoutDirection(layoutDirection());
}

// Shows one of spinner, message and chips. Loading and failure take precedence, so draft tests are
// not shown as chips in those states, though the badge still counts them.
void LabComposer::refreshMenu(const LabReferralState& s)
{
    const AppLocalizations& l10n = labComposerTexts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    const qsizetype count = s.draftLineItems.size();
    badge_->setVisible(count > 0);
    badge_->setText(NumLocalization::toLocalized(qint64(count), locale()));
    const QList<LabTest> shown = displayTests(s);
    const bool loading = s.menuStatus == LabLoadStatus::loading;
    const bool failed = s.menuStatus == LabLoadStatus::failure;
    menuSpinner_->setVisible(loading);
    const bool chips = !loading && !failed && !shown.isEmpty();
    chipBox_->setVisible(chips);
    menuMessage_->setVisible(!loading && !chips);
    if (failed) {
        menuMessage_->setText(l10n.labMenuFailed());
        applyTextStyle(menuMessage_, qv2Text(this, {.size = 13, .weight = weight::semibold, .color = pal.pillRed().fg}));
    } else {
        menuMessage_->setText(l10n.labMenuEmpty());
        applyTextStyle(menuMessage_, qv2Text(this, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted}));
    }
    QHash<qint64, LabMenuChip*> kept;
    clearLayout(chipLayout_);
    // When no chips are to be shown the loop is skipped, so the old ones all stay in menuChips_
    // and are retired below. They are created afresh once the menu is there.
    if (chips) {
        for (const LabTest& test : shown) {
            LabMenuChip* chip = menuChips_.take(test.id);
            if (!chip) {
                // The handlers hold their own copy of the test, as shown goes away when this
                // method returns. A tap just sends the event, and the tick appears when the new
                // state comes back through a refresh.
                chip = new LabMenuChip(
                    test,
                    [this, test] {
                        if (bloc_)
                            bloc_->add(LabDraftTestToggled{test});
                    },
                    [this, test] { deleteMenuTest(test); }, chipBox_);
                // A child created while its parent is already on screen stays hidden until it is
                // shown.
                chip->show();
            }
            // A chip that comes from the draft alone is not in the menu, so it gets no remove
            // control. Tapping it takes the test out of the draft.
            const bool listed = std::any_of(s.menuTests.begin(), s.menuTests.end(),
                                            [&](const LabTest& t) { return t.id == test.id; });
            chip->set(inDraft(s, test.id), listed);
            chipLayout_->addWidget(chip);
            kept.insert(test.id, chip);
        }
    }
    for (LabMenuChip* gone : std::as_const(menuChips_))
        retire(gone);
    menuChips_ = kept;
    // Drops any sizes the layout has cached, as a chip may have grown or shrunk by its remove
    // control.
    chipLayout_->invalidate();
}

// Runs when the search changes and also from refresh(), because the ticks in the rows depend on
// the bloc's draft. Idle shows nothing: no spinner, no rows and no message.
void LabComposer::refreshSearch()
{
    if (!searchCubit_ || !bloc_)
        return;
    const AppLocalizations& l10n = labComposerTexts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    const LabTestSearchState s = searchCubit_->state();
    const LabReferralState b = bloc_->state();
    searchSpinner_->setVisible(s.is<LabTestSearchLoading>());
    // Rows are rebuilt each time and not reused like the chips, since LabResultRow takes its draft
    // flag in the constructor.
    for (LabResultRow* gone : std::as_const(resultRows_))
        retire(gone);
    resultRows_.clear();
    // Points into the local copy s, which has to outlive the loop below. It is null unless the
    // state holds results.
    const auto* results = std::get_if<LabTestSearchResults>(&s.value);
    const bool rows = results && !results->tests.isEmpty();
    results_->setVisible(rows);
    // Shown for a failure and for a finished search that found nothing. While loading, results is
    // null, so the message about no results does not flash up early.
    searchMessage_->setVisible(s.is<LabTestSearchError>() || (results && results->tests.isEmpty()));
    if (s.is<LabTestSearchError>()) {
        searchMessage_->setText(l10n.labSearchFailed());
        applyTextStyle(searchMessage_, qv2Text(this, {.size = 13, .weight = weight::semibold, .color = pal.pillRed().fg}));
    } else {
        searchMessage_->setText(l10n.labSearchNoResults());
        applyTextStyle(searchMessage_, qv2Text(this, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted}));
    }
    if (!rows)
        return;
    for (const LabTest& test : results->tests) {
        auto* row = new LabResultRow(test, inDraft(b, test.id), [this, test] { pickSearchResult(test); }, results_);
        resultsLayout_->addWidget(row);
        resultRows_.append(row);
    }
}

// Returns the local input to its defaults. The draft's tests belong to the bloc and are not
// touched. Clearing the notes fires textChanged and with it reportDraft(), and the refresh at the
// end reports again once everything is reset.
void LabComposer::resetLocal()
{
    urgency_ = LabReferralUrgency::normal;
    notes_->clear();
    clearSearch();
    refresh();
}

// If the field had text, clearing it calls queryChanged() with an empty string first. The cubit's
// own clear() then follows, and it is also what resets the search when the field was empty
// already.
void LabComposer::clearSearch()
{
    search_->clear();
    if (searchCubit_)
        searchCubit_->clear();
}

// Checks the draft again at the moment of the tap, so a test that has got in since the row was
// built is not picked twice. Clearing the search leads to the tapped row being retired, which is
// why rows are deleted later and not at once.
void LabComposer::pickSearchResult(const LabTest& test)
{
    if (!bloc_ || inDraft(bloc_->state(), test.id))
        return;
    bloc_->add(LabCatalogueTestPicked{test});
    clearSearch();
}

void LabComposer::deleteMenuTest(const LabTest& test)
{
    if (bloc_)
        showRemoveTestDialog(this, *bloc_, test);
}

void LabComposer::addNewTest()
{
    if (bloc_)
        showCreateTestDialog(this, *bloc_);
}

// Repeats the conditions that refresh() uses for the button, as the state may have moved on since
// it was painted. The notes go out untrimmed. Nothing is cleared here, so the input is still there
// if the request fails.
void LabComposer::send()
{
    if (!bloc_)
        return;
    const LabReferralState s = bloc_->state();
    if (!s.hasDraft() || !s.selectedLab || s.actionStatus == LabReferralActionStatus::inProgress)
        return;
    bloc_->add(LabReferralCreateRequested{patientId_, visitId_, s.selectedLab->id, urgency_, notes_->toPlainText()});
}

// Starts the coroutine and drops the task. A QCoro task begins at once and runs on to its end
// without its handle, so the tap handler returns while a question may still be open.
void LabComposer::pickLab(const Lab& lab) { onPickLab(lab); }

void LabComposer::addLab() { onAddLab(); }

// Gives true without asking when no lab is selected or nothing has been filled in. One ticked test
// is enough to ask, as hasFormData() counts the draft. No member is read after the wait, so the
// composer may be gone by the time the answer comes.
QCoro::Task<bool> LabComposer::confirmSwitchIfNeeded()
{
    if (!bloc_ || !bloc_->state().selectedLab || !hasFormData())
        co_return true;
    const bool yes = co_await showSwitchLabConfirm(this);
    co_return yes;
}

// Takes the lab by value: the coroutine outlives the call, and a reference could point into a chip
// that has been deleted during the wait.
QCoro::Task<> LabComposer::onPickLab(Lab lab)
{
    // Tapping the lab that is already selected does nothing, so the form is not cleared by it.
    if (!bloc_ || (bloc_->state().selectedLab && bloc_->state().selectedLab->id == lab.id))
        co_return;
    // The composer can be deleted while the question is open, and this pointer then becomes null.
    QPointer<LabComposer> self(this);
    auto asking = confirmSwitchIfNeeded();
    const bool go = co_await std::move(asking);
    // self has to be tested first, because bloc_ is a member and reading it after the composer is
    // gone would be invalid.
    if (!self || !go || !bloc_)
        co_return;
    // The old input is cleared before the new lab is announced, so notes and urgency meant for one
    // lab are not carried over to the next.
    resetLocal();
    bloc_->add(LabSelected{lab});
}

// The question comes before the dialog, so nobody fills in a new lab and is then asked whether to
// give up the form.
QCoro::Task<> LabComposer::onAddLab()
{
    QPointer<LabComposer> self(this);
    auto asking = confirmSwitchIfNeeded();
    const bool go = co_await std::move(asking);
    if (!self || !go || !bloc_)
        co_return;
    auto dialog = showCreateLabDialog(this, *bloc_);
    const std::optional<bool> created = co_await std::move(dialog);
    // An optional without a value also differs from true, so a dialog that ends without an answer
    // counts as not created and the form keeps its input.
    if (!self || created != true)
        co_return;
    resetLocal();
}

void LabComposer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    paintBox(p, QRectF(rect()), 16, pal.card(), pal.cardBorder());
}

void LabComposer::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Restyle comes first and refresh second: the latter rewrites the messages that depend on the
    // state, in the new language and colours.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange) {
        restyle();
        refresh();
    }
}

// ---- the switch confirmation

LabSwitchConfirm::LabSwitchConfirm(QWidget* parent) : QWidget(parent)
{
    markModalCard(this);
    setObjectName(QStringLiteral("LabSwitchConfirm"));
    // The parent's locale is preferred, as it is the one in use where the card will appear.
    const AppLocalizations& l10n = labComposerTexts(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 20);
    column->setSpacing(10);
    auto* icon = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        const Qv2Pill amber = Qv2Palette::of(this).pillAmber();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(amber.bg);
        p.drawEllipse(QRectF(r));
        paintIcon(p, icons::warning(), QRectF(r).adjusted(13, 13, -13, -13), amber.fg);
    }, this);
    icon->setFixedSize(48, 48);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = styledLabel(l10n.labSwitchTitle(), qv2Text(this, {.size = 17, .weight = weight::extraBold, .color = &Qv2Palette::heading}), this);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* body = styledLabel(l10n.labSwitchBody(),
                             qv2Text(this, {.size = 13.5, .weight = weight::medium, .color = &Qv2Palette::muted, .height = 1.4}), this);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignCenter);
    column->addWidget(body);
    column->addSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    // Both buttons end the modal through here, false to keep the current lab and true to switch.
    // Outside a modal there is nothing to finish, and the tap has no effect.
    auto answer = [this](bool value) {
        if (ResponsiveModal* modal = ResponsiveModal::of(this))
            modal->finish(value);
    };
    keep_ = new Qv2RowButton(l10n.labSwitchKeep(), std::nullopt, Qv2SecondaryKind::ghost, [answer] { answer(false); }, this);
    go_ = new Qv2RowButton(l10n.labSwitchGo(), Qv2PrimaryKind::green, std::nullopt, [answer] { answer(true); }, this);
    for (Qv2RowButton* b : {keep_, go_}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(b, 1);
    }
    column->addLayout(row);
    // The card can be open when the language changes, so its four texts are set again. title and
    // body are captured by pointer and are children of the card.
    reapplyOnLanguageChange(this, [this, title, body] {
        const AppLocalizations& l = labComposerTexts(this);
        title->setText(l.labSwitchTitle());
        body->setText(l.labSwitchBody());
        keep_->setLabel(l.labSwitchKeep());
        go_->setLabel(l.labSwitchGo());
    });
}

QCoro::Task<bool> showSwitchLabConfirm(QWidget* context)
{
    // The card is created inside the host it is given, which becomes its parent. The result of the
    // task is what confirmSwitchIfNeeded() passes on as permission to switch.
    return askCardQuestion(context, [](QWidget* host) -> QWidget* { return new LabSwitchConfirm(host); });
}

} // namespace orv
