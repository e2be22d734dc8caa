/*
 * Builds and runs the form for a new referral: first a searchable list of doctors, then, once one
 * is chosen, urgency, letter, shared visits, delivery and the Send button. State is split in two.
 * The bloc holds the contacts, the chosen doctor, the delivery and the running action, while the
 * composer itself holds the urgency, the letter text and the share selection. Taps on contact and
 * delivery rows only add events to the bloc, and refresh draws from both halves. restyle sets
 * fixed texts, fonts and colours, refreshPanel feeds the share panel, and refresh does the rest;
 * the constructor and changeEvent run them in that order.
 */
#include "features/referrals/presentation/widgets/referral_composer.h"

#include "features/referrals/presentation/state/referral_bloc.h"
#include "features/referrals/presentation/widgets/add_contact_dialog.h"
#include "features/referrals/presentation/widgets/referral_letter_dialog.h"
#include "features/referrals/presentation/widgets/referral_share_panel.h"
#include "features/referrals/presentation/widgets/referral_badges.h"

#include "core/attachments/open_attachment.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/util/iraqi_phone.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"
#include "core/widgets/visit_draft_registry.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QTextDocument>

namespace orv {

namespace {

// HexArgb writes the alpha first, as #AARRGGBB, which Qt style sheets read back, so a translucent
// palette colour keeps its transparency.
QString referralComposerCss(const QColor& c) { return c.name(QColor::HexArgb); }
// Looks the texts up by the widget's own locale at each call, so nothing here needs to remember
// the language.
const AppLocalizations& referralComposerTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }
QColor referralComposerGreen() { return QColor::fromRgba(brand::primary); }

// The segment's words: urgent in its plain case, unlike the card's tag.
QString urgencyWords(const AppLocalizations& l10n, ReferralUrgency urgency)
{
    // There is no default branch, so a compiler can warn when a new urgency is left out; normal
    // breaks out to the return below, which also catches a value outside the enum.
    switch (urgency) {
    case ReferralUrgency::low: return l10n.referralUrgencyLow();
    case ReferralUrgency::urgent: return l10n.referralUrgencyUrgent();
    case ReferralUrgency::unknown: return l10n.referralUrgencyUnknown();
    case ReferralUrgency::normal: break;
    }
    return l10n.referralUrgencyNormal();
}

// A caption in small bold capitals.
void styleCaption(QLabel* label, const QString& text)
{
    // Scripts without letter case, such as Arabic, pass through toUpper unchanged.
    label->setText(text.toUpper());
    applyTextStyle(label, qv2Text(label, {.size = 11, .weight = weight::bold, .color = Qv2Palette::of(label).muted(),
                                          .letterSpacing = 0.6}));
}

// An icon on a rounded green chip.
QWidget* iconChip(const QString& icon, int side, double radius, QWidget* parent)
{
    // The palette is looked up inside the paint function, so a theme change needs only a repaint.
    // The captured parent is also the chip's owner, so it is there whenever the chip paints.
    auto* chip = new Qv2HoverBox([icon, side, radius, parent](QPainter& p, const QRect& r, bool, bool) {
        p.setRenderHint(QPainter::Antialiasing);
        const Qv2Pill pill = Qv2Palette::of(parent).greenChip();
        paintBox(p, QRectF(r), radius, pill.bg);
        // The icon is inset by 24% of the side: a chip of 30 has 7.2 on each edge and an icon of
        // 15.6.
        const double inset = side * 0.24;
        paintIcon(p, icon, QRectF(r).adjusted(inset, inset, -inset, -inset), pill.fg);
    }, parent);
    chip->setFixedSize(side, side);
    // Lets mouse events pass to whatever lies under the chip, which is decoration only.
    chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    return chip;
}

// A text control of an icon and a label in one colour.
class TextAction final : public Qv2Hover {
public:
    // The colour is a function rather than a value: it is asked again at each paint, so it can
    // follow the theme or the composer's state. An empty icon gives a control of text alone.
    TextAction(QString icon, std::function<QColor()> color, std::function<void()> onTap, QWidget* parent)
        : Qv2Hover(parent), icon_(std::move(icon)), color_(std::move(color))
    {
        setOnTap(std::move(onTap));
    }
    void setLabel(QString label)
    {
        label_ = std::move(label);
        setAccessibleName(label_);
        // The width hint depends on the label, so the layout has to be told before the repaint, or
        // a longer translation would be squeezed into the old width.
        updateGeometry();
        update();
    }
    QString label() const { return label_; }
    QSize sizeHint() const override
    {
        // Rounded up so the text is never a fraction too narrow, then 16 wider for air at the
        // sides: a row measuring 80.3 asks for 97.
        const QSizeF s = measureRow(this, pieces());
        return {int(std::ceil(s.width())) + 16, 30};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (hovered())
            paintBox(p, QRectF(rect()), 8, Qv2Palette::of(this).hover());
        paintRow(p, this, QRectF(rect()), pieces());
    }

private:
    // Both sizeHint and paintEvent build the row from here, so what is measured and what is
    // painted cannot drift apart.
    RowPieces pieces() const
    {
        const QColor c = color_();
        RowPieces out;
        if (!icon_.isEmpty()) {
            out.push_back(RowPiece::icon(icon_, 15, c));
            out.push_back(RowPiece::gap(6));
        }
        out.push_back(RowPiece::text(label_, qv2Text(this, {.size = 12.5, .weight = weight::bold, .color = c})));
        return out;
    }
    QString icon_;
    std::function<QColor()> color_;
    QString label_;
};

// The framed box the picker's list and the delivery rows stand in.
class FramedBox final : public QWidget {
public:
    FramedBox(double radius, QWidget* parent) : QWidget(parent), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Qv2Palette pal = Qv2Palette::of(this);
        // The half-pixel inset puts the centre of the border line on pixel centres; on the
        // widget's very edge, half of the line would be cut off.
        paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, pal.card(), pal.cardBorder());
    }

private:
    double radius_;
};

// The whole composer: a card.
class CardFrame final : public QWidget {
public:
    using QWidget::QWidget;
};

QString phoneText(const Contact& c, const QLocale& locale) { return LocalizedPhoneDisplay::toLocalizedPhone(c.phone, locale); }

} // namespace

// ---- ReferralContactRow

ReferralContactRow::ReferralContactRow(Contact contact, std::function<void()> onTap, QWidget* parent)
    : Qv2Hover(parent), contact_(std::move(contact))
{
    setOnTap(std::move(onTap));
    setAccessibleName(contact_.name);
    setCursor(Qt::PointingHandCursor);
    // sizeHint depends on contact_, which the initialiser list has already set, and the contact
    // does not change afterwards, so the height can be fixed once.
    setFixedHeight(sizeHint().height());
}

// The heights are the sums of what paintEvent draws: 8 + 18 + 16 + 8 = 50 for name and phone, and
// 6 + 18 + 16 + 16 + 6 = 62 with a specialty line. Change the two together.
QSize ReferralContactRow::sizeHint() const { return {260, contact_.specialty.trimmed().isEmpty() ? 50 : 62}; }

void ReferralContactRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF r = QRectF(rect());
    if (hovered())
        paintBox(p, r.adjusted(2, 1, -2, -1), 8, pal.hover());
    // Positions below are written for left to right and flipped here. In a row 260 wide, the chip
    // at 10 to 40 lands at 220 to 250 when read right to left.
    const auto mirror = [&](QRectF box) { return rtl ? QRectF(r.width() - box.right(), box.top(), box.width(), box.height()) : box; };
    const QRectF chip = mirror(QRectF(10, (r.height() - 30) / 2, 30, 30));
    const Qv2Pill pill = pal.greenChip();
    paintBox(p, chip, 8, pill.bg);
    paintIcon(p, QStringLiteral("stethoscope"), chip.adjusted(7, 7, -7, -7), pill.fg);
    paintIcon(p, icons::plus(), mirror(QRectF(r.width() - 28, (r.height() - 16) / 2, 16, 16)), referralComposerGreen());
    // Text starts 10 after the chip, which ends at 40, and stops 8 short of the plus icon, which
    // begins 28 from the far edge.
    const double left = 50, right = r.width() - 36;
    double y = contact_.specialty.trimmed().isEmpty() ? 8 : 6;
    // Draws one line and moves y down by its height, so the calls must come in top to bottom
    // order. A line with lead pieces is painted as a row of pieces, the others as plain elided
    // text.
    auto line = [&](const QString& text, const TextStyle& style, double height, RowPieces lead = {}) {
        const QRectF box = mirror(QRectF(left, y, right - left, height));
        if (!lead.empty()) {
            lead.push_back(RowPiece::text(text, style));
            paintRow(p, this, box, lead, false);
        } else {
            p.setFont(style.font(font()));
            // The colour is dereferenced unchecked, so a style passed in must carry one, as those
            // of the calls below do.
            p.setPen(*style.color);
            // Elided before the flags are worked out, because the flags are computed from the text
            // that is really drawn.
            const QString shown = QFontMetricsF(p.font()).elidedText(text, Qt::ElideRight, box.width());
            p.drawText(box, startEdgeTextFlags(layoutDirection(), shown, Qt::AlignVCenter | Qt::TextSingleLine),
                       shown);
        }
        y += height;
    };
    line(contact_.name, qv2Text(this, {.size = 13.5, .weight = weight::bold, .color = &Qv2Palette::heading}), 18);
    // This is the same trimmed test as in sizeHint; if the two differed, a specialty of blanks
    // would take a line the height has no room for.
    if (!contact_.specialty.trimmed().isEmpty())
        line(contact_.specialty, qv2Text(this, {.size = 12, .weight = weight::medium, .color = &Qv2Palette::muted}), 16);
    line(phoneText(contact_, locale()), qv2Text(this, {.size = 12, .weight = weight::medium, .color = &Qv2Palette::muted}), 16,
         {RowPiece::icon(icons::phone(), 12, pal.mutedLight()), RowPiece::gap(5)});
}

// ---- ReferralDeliveryRow

ReferralDeliveryRow::ReferralDeliveryRow(ReferralDelivery delivery, std::function<void()> onTap, QWidget* parent)
    : Qv2Hover(parent), delivery_(delivery)
{
    setOnTap(std::move(onTap));
    setCursor(Qt::PointingHandCursor);
    // Runs from 0 (not selected) to 1 (selected) and repaints on each step; paintEvent reads it to
    // blend the background and the chip.
    tint_ = new AnimatedValue(this, 0, 140, QEasingCurve::OutCubic, [this](double) { update(); });
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The description wraps, so the height depends on the width; without this flag the layout
    // would not call heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QString ReferralDeliveryRow::title() const
{
    return delivery_ == ReferralDelivery::whatsapp ? referralComposerTexts(this).referralDeliveryWhatsapp()
                                                   : referralComposerTexts(this).referralDeliveryPrinted();
}

QString ReferralDeliveryRow::line() const
{
    return delivery_ == ReferralDelivery::whatsapp ? referralComposerTexts(this).referralDeliveryWhatsappLine()
                                                   : referralComposerTexts(this).referralDeliveryPrintedLine();
}

void ReferralDeliveryRow::setSelected(bool selected)
{
    // Set before the early return on purpose: refresh calls this for both rows after a language
    // change too, when the selection is often the same but the title is not.
    setAccessibleName(title());
    if (selected == selected_)
        return;
    selected_ = selected;
    tint_->animateTo(selected ? 1 : 0);
    update();
}

QSize ReferralDeliveryRow::sizeHint() const { return {320, heightForWidth(320)}; }

int ReferralDeliveryRow::heightForWidth(int width) const
{
    const QFontMetricsF fm(qv2Text(this, {.size = 12, .weight = weight::medium}).font(font()));
    // 96 is the 56 before the text plus 40 kept for the tick mark, matching the boxes in
    // paintEvent; a row of 320 wraps at 224. The floor of 60 keeps a very narrow row from
    // measuring against a zero or negative width.
    const QRectF text = fm.boundingRect(QRectF(0, 0, qMax(60, width - 96), 1000), Qt::TextWordWrap, line());
    // Top margin, title, gap, wrapped text, bottom margin. A description 16 high gives 62, and its
    // top, 12 + 19 + 3 = 34, is where paintEvent starts drawing it.
    return int(std::ceil(12 + 19 + 3 + text.height() + 12));
}

void ReferralDeliveryRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF r = QRectF(rect());
    // The edge is already chosen by direction, so AlignAbsolute stops Qt from swapping left and
    // right a second time.
    const Qt::Alignment startEdge = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    const double t = tint_->value();
    QColor tint = pal.greenChip().bg;
    // Scales the chip colour's own alpha, so halfway through the animation the row has half the
    // final tint.
    tint.setAlphaF(tint.alphaF() * t);
    // The hover fill shows only when the tint is fully gone, so the two never stack while a row is
    // selected or still fading out.
    if (t > 0)
        p.fillRect(r, tint);
    else if (hovered())
        p.fillRect(r, pal.hover());
    const auto mirror = [&](QRectF box) { return rtl ? QRectF(r.width() - box.right(), box.top(), box.width(), box.height()) : box; };
    const QRectF chip = mirror(QRectF(12, 12, 32, 32));
    const Qv2Pill on = pal.greenChip();
    paintBox(p, chip, 9, blendColors(pal.neutralChip().bg, on.bg, t));
    paintIcon(p, delivery_ == ReferralDelivery::whatsapp ? icons::chat() : QStringLiteral("printer"),
              chip.adjusted(8, 8, -8, -8), blendColors(pal.neutralChip().fg, on.fg, t));
    // The tick mark: a green disc with a white tick, or an empty ring.
    const QRectF mark = mirror(QRectF(r.width() - 32, 18, 20, 20));
    // The mark follows selected_ and flips at once, while the tint and the chip fade with t.
    if (selected_) {
        paintBox(p, mark, 10, referralComposerGreen());
        paintIcon(p, icons::check(), mark.adjusted(4, 4, -4, -4), Qt::white);
    } else {
        p.setPen(QPen(pal.cardBorder(), 1.5));
        p.setBrush(Qt::NoBrush);
        // The pen is 1.5 wide and drawn half on each side of the outline, so an inset of 0.75
        // keeps the ring inside its 20 by 20 box.
        p.drawEllipse(mark.adjusted(0.75, 0.75, -0.75, -0.75));
    }
    const QRectF titleBox = mirror(QRectF(56, 12, r.width() - 96, 19));
    p.setFont(qv2Text(this, {.size = 13.5, .weight = weight::bold}).font(font()));
    p.setPen(pal.heading());
    p.drawText(titleBox, Qt::AlignVCenter | startEdge | Qt::TextSingleLine, title());
    const QRectF lineBox = mirror(QRectF(56, 34, r.width() - 96, r.height() - 34 - 10));
    p.setFont(qv2Text(this, {.size = 12, .weight = weight::medium}).font(font()));
    p.setPen(pal.muted());
    p.drawText(lineBox, Qt::AlignTop | startEdge | Qt::TextWordWrap, line());
}

// ---- ReferralDashedLine

ReferralDashedLine::ReferralDashedLine(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ReferralDashedLine::setColor(QColor color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

void ReferralDashedLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_, 1);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    for (int x = 0; x < width(); x += 8)
        p.drawLine(QPointF(x, 0.5), QPointF(x + 4, 0.5));
}

// ---- ReferralComposer

ReferralComposer::ReferralComposer(ReferralBloc& bloc, qint64 patientId, std::optional<qint64> currentVisitId,
                                   QList<Visit> visits, std::function<void()> onClose, QWidget* parent)
    : ReferralComposerFrame(VisitDraftSlot::referral, bloc.state().actionStatus, std::move(onClose),
                            [](const AppLocalizations& l) {
                                // Passed as a function of the texts, so the question can be worded
                                // in the language in use when it is asked.
                                return LeaveQuestion{l.referralComposerDiscardTitle(), l.referralComposerDiscardBody(),
                                                     l.leaveKeepEditing(), l.leaveDiscard()};
                            },
                            parent),
      bloc_(&bloc), patientId_(patientId), currentVisitId_(currentVisitId), visits_(std::move(visits))
{
    // The name is what the rule in restyle selects by. It also keeps the card's background and
    // border off the child widgets, which an unnamed rule would reach.
    setObjectName(QStringLiteral("ReferralComposer"));
    // A QWidget subclass does not paint its style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(iconChip(QStringLiteral("user-round"), 30, 9, this));
    // Labels here are created empty; restyle gives them their fixed texts and styles, and refresh
    // those that depend on the state.
    title_ = styledLabel(QString(), {}, this);
    header->addWidget(title_, 1);
    close_ = referralCloseControl(this, 7, ReferralClosePress::redPill, [this] { requestClose(); });
    header->addWidget(close_);
    column->addLayout(header);

    // Doctor panel.
    auto* doctorRow = new QHBoxLayout;
    doctorRow->setSpacing(8);
    doctorCaption_ = styledLabel(QString(), {}, this);
    doctorRow->addWidget(doctorCaption_, 1);
    addDoctor_ = new TextAction(icons::plus(), [] { return referralComposerGreen(); }, [this] { addContact(); }, this);
    doctorRow->addWidget(addDoctor_);
    column->addLayout(doctorRow);

    // Holds the spinner, the message, the search field, the list and the no-match note one above
    // the other; refreshPicker decides which of them show.
    picker_ = new QWidget(this);
    auto* pickerColumn = new QVBoxLayout(picker_);
    pickerColumn->setContentsMargins(0, 0, 0, 0);
    pickerColumn->setSpacing(8);
    pickerSpinner_ = new Qv2Spinner(18, 2, picker_);
    pickerSpinner_->setColor(referralComposerGreen());
    pickerColumn->addWidget(pickerSpinner_, 0, Qt::AlignHCenter);
    pickerMessage_ = styledLabel(QString(), {}, picker_, {.wrap = true});
    pickerColumn->addWidget(pickerMessage_);
    searchFrame_ = new FramedBox(10, picker_);
    auto* searchRow = new QHBoxLayout(searchFrame_);
    searchRow->setContentsMargins(10, 4, 10, 4);
    searchRow->setSpacing(8);
    auto* glass = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        p.setRenderHint(QPainter::Antialiasing);
        paintIcon(p, QStringLiteral("search"), QRectF(r), Qv2Palette::of(this).mutedLight());
    }, searchFrame_);
    glass->setFixedSize(16, 16);
    glass->setAttribute(Qt::WA_TransparentForMouseEvents);
    searchRow->addWidget(glass);
    search_ = new QLineEdit(searchFrame_);
    search_->setFrame(false);
    searchRow->addWidget(search_, 1);
    // Filters on each change of the text, including the one made by resetLocal. Only the picker is
    // redrawn, as the search touches nothing else in the form.
    connect(search_, &QLineEdit::textChanged, this, [this] {
        if (bloc_)
            refreshPicker(bloc_->state());
    });
    pickerColumn->addWidget(searchFrame_);
    listScroll_ = new QScrollArea(picker_);
    listScroll_->setFrameShape(QFrame::NoFrame);
    // Lets the list take the full width of the scroll area, so rows stretch with the card instead
    // of staying at their hint.
    listScroll_->setWidgetResizable(true);
    listScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listScroll_->setObjectName(QStringLiteral("contactScroll"));
    listScroll_->viewport()->setObjectName(QStringLiteral("contactViewport"));
    // The scroll area, its viewport and the list can each paint a background, so all three must be
    // transparent for the card's colour to show through.
    listScroll_->setStyleSheet(QStringLiteral("#contactScroll, #contactViewport, #contactList{background:transparent;}"));
    list_ = new QWidget;
    list_->setObjectName(QStringLiteral("contactList"));
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(2);
    // The list was created without a parent; the scroll area takes ownership of it here.
    listScroll_->setWidget(list_);
    pickerColumn->addWidget(listScroll_);
    noMatch_ = styledLabel(QString(), {}, picker_, {.wrap = true});
    pickerColumn->addWidget(noMatch_);
    column->addWidget(picker_);

    // The chosen doctor.
    selected_ = new QWidget(this);
    selected_->setObjectName(QStringLiteral("selectedDoctor"));
    selected_->setAttribute(Qt::WA_StyledBackground);
    auto* selectedRow = new QHBoxLayout(selected_);
    selectedRow->setContentsMargins(12, 10, 8, 10);
    selectedRow->setSpacing(10);
    auto* tick = new Qv2HoverBox([](QPainter& p, const QRect& r, bool, bool) {
        p.setRenderHint(QPainter::Antialiasing);
        paintIcon(p, QStringLiteral("circle-check-big"), QRectF(r), referralComposerGreen());
    }, selected_);
    tick->setFixedSize(20, 20);
    tick->setAttribute(Qt::WA_TransparentForMouseEvents);
    selectedRow->addWidget(tick, 0, Qt::AlignTop);
    auto* selectedTexts = new QVBoxLayout;
    selectedTexts->setSpacing(2);
    selectedName_ = styledLabel(QString(), {}, selected_);
    // A QLabel otherwise asks for at least the width of its text, so a long name would push the
    // card wider. An explicit minimum overrides that; refresh puts the full name in the tooltip.
    selectedName_->setMinimumWidth(40);
    selectedSpecialty_ = styledLabel(QString(), {}, selected_);
    selectedPhone_ = styledLabel(QString(), {}, selected_);
    selectedTexts->addWidget(selectedName_);
    selectedTexts->addWidget(selectedSpecialty_);
    selectedTexts->addWidget(selectedPhone_);
    selectedRow->addLayout(selectedTexts, 1);
    change_ = new TextAction(QString(), [] { return referralComposerGreen(); }, [this] { clearContact(); }, selected_);
    selectedRow->addWidget(change_, 0, Qt::AlignVCenter);
    column->addWidget(selected_);

    // The rest of the form, once a doctor is chosen.
    rest_ = new QWidget(this);
    auto* restColumn = new QVBoxLayout(rest_);
    restColumn->setContentsMargins(0, 4, 0, 0);
    restColumn->setSpacing(8);
    urgencyCaption_ = styledLabel(QString(), {}, rest_);
    restColumn->addWidget(urgencyCaption_);
    auto* track = new FramedBox(10, rest_);
    auto* segments = new QHBoxLayout(track);
    segments->setContentsMargins(3, 3, 3, 3);
    segments->setSpacing(3);
    // The unknown urgency is not offered, though urgencyWords has words for it.
    for (const ReferralUrgency u : {ReferralUrgency::low, ReferralUrgency::normal, ReferralUrgency::urgent}) {
        auto* segment = new ReferralUrgencySegment(u, [u](const AppLocalizations& l10n) { return urgencyWords(l10n, u); },
                                                   referralComposerGreen(), [this, u] { setUrgency(u); }, track);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // An equal stretch gives the three segments the same share of the track, whatever the
        // length of their words.
        segments->addWidget(segment, 1);
        segments_.append(segment);
    }
    restColumn->addWidget(track);
    restColumn->addSpacing(6);

    auto* letterRow = new QHBoxLayout;
    letterRow->setSpacing(8);
    letterCaption_ = styledLabel(QString(), {}, rest_);
    letterRow->addWidget(letterCaption_, 1);
    // Grey without a current visit but still tappable: generateLetter then answers with a note
    // instead of opening the dialog.
    generate_ = new TextAction(QStringLiteral("sparkles"),
                               [this] { return currentVisitId_ ? referralComposerGreen() : Qv2Palette::of(this).mutedLight(); },
                               [this] { generateLetter(); }, rest_);
    letterRow->addWidget(generate_);
    restColumn->addLayout(letterRow);
    letter_ = new QPlainTextEdit(rest_);
    // Tab moves on to the next field instead of typing a tab character into the letter.
    letter_->setTabChangesFocus(true);
    // No scroll bar is needed, as fitLetter grows the field to the height of its text.
    letter_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    keepTextAtStartEdge(letter_);
    // Also fires when the text is set from code, so an accepted draft or a reset resizes the field
    // and reports the draft without further calls.
    connect(letter_, &QPlainTextEdit::textChanged, this, [this] {
        fitLetter();
        reportDraft();
    });
    restColumn->addWidget(letter_);
    restColumn->addSpacing(6);

    shareBox_ = new QWidget(rest_);
    auto* shareColumn = new QVBoxLayout(shareBox_);
    shareColumn->setContentsMargins(0, 0, 0, 6);
    shareColumn->setSpacing(8);
    shareCaption_ = styledLabel(QString(), {}, shareBox_);
    shareColumn->addWidget(shareCaption_);
    panel_ = new ReferralSharePanel(shareBox_);
    shareColumn->addWidget(panel_);
    restColumn->addWidget(shareBox_);

    deliveryCaption_ = styledLabel(QString(), {}, rest_);
    restColumn->addWidget(deliveryCaption_);
    deliveryBox_ = new FramedBox(12, rest_);
    auto* deliveryColumn = new QVBoxLayout(deliveryBox_);
    // Rows fill their whole rectangle when tinted; the margin of 1 keeps that fill off the frame's
    // border line.
    deliveryColumn->setContentsMargins(1, 1, 1, 1);
    deliveryColumn->setSpacing(0);
    for (const ReferralDelivery d : {ReferralDelivery::whatsapp, ReferralDelivery::printedQr}) {
        // The tap only adds an event. The row gets its mark when refresh reads the delivery back
        // from the bloc's state.
        auto* row = new ReferralDeliveryRow(d, [this, d] {
            if (bloc_)
                bloc_->add(ReferralDeliveryChanged{d});
        }, deliveryBox_);
        deliveries_.append(row);
        deliveryColumn->addWidget(row);
        if (d == ReferralDelivery::whatsapp) {
            dashes_ = new ReferralDashedLine(deliveryBox_);
            deliveryColumn->addWidget(dashes_);
        }
    }
    restColumn->addWidget(deliveryBox_);
    restColumn->addSpacing(6);
    shareSummary_ = styledLabel(QString(), {}, rest_, {.wrap = true});
    shareSummary_->setObjectName(QStringLiteral("ShareSummary"));
    restColumn->addWidget(shareSummary_);
    send_ = new Qv2RowButton(QString(), Qv2PrimaryKind::green, std::nullopt, [this] { send(); }, rest_);
    send_->setObjectName(QStringLiteral("SendReferral"));
    send_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    restColumn->addWidget(send_);
    column->addWidget(rest_);

    // The default share: the current visit, whole.
    share_.reset(currentVisitIn(visits_, currentVisitId_));
    // Only later changes arrive through this signal, so the state as it is now has to be drawn by
    // the calls below.
    connect(&bloc, &StateHolderBase::stateChanged, this, &ReferralComposer::onState);
    restyle();
    refreshPanel();
    refresh();
}

ReferralComposer::~ReferralComposer() = default;

QString ReferralComposer::shareSummary() const { return shareSummary_->text(); }

bool ReferralComposer::isDraft() const
{
    const bool chosen = bloc_ && bloc_->state().selectedContact.has_value();
    // Any one of the four makes a draft; a letter of blanks does not count. With a doctor chosen
    // and nothing else touched this is true, while inputLostOnClose is false.
    return chosen || !letter_->toPlainText().trimmed().isEmpty() || urgency_ != ReferralUrgency::normal ||
           !share_.isDefault(currentVisitIn(visits_, currentVisitId_));
}

bool ReferralComposer::inputLostOnClose() const
{
    // The chosen doctor stays in the holder and comes back with the composer.
    return !letter_->toPlainText().trimmed().isEmpty() || urgency_ != ReferralUrgency::normal ||
           !share_.isDefault(currentVisitIn(visits_, currentVisitId_));
}

void ReferralComposer::setUrgency(ReferralUrgency urgency)
{
    urgency_ = urgency;
    refresh();
}

void ReferralComposer::setVisits(QList<Visit> visits)
{
    // Read before visits_ is replaced, because followCurrentVisit is given the current visit both
    // as it was and as it is now.
    const std::optional<Visit> before = currentVisitIn(visits_, currentVisitId_);
    visits_ = std::move(visits);
    if (currentVisitId_)
        share_.followCurrentVisit(before, currentVisitIn(visits_, currentVisitId_));
    // Both are needed: the panel shows the visits themselves, and refresh hides or shows the whole
    // share box depending on whether there are any.
    refreshPanel();
    refresh();
}

std::optional<QString> ReferralComposer::pickerMessage() const
{
    // isHidden reports only an explicit hide, so the answer is right even before the window is on
    // screen, when isVisible would still be false.
    if (picker_->isHidden())
        return std::nullopt;
    if (!pickerMessage_->isHidden())
        return pickerMessage_->text();
    if (!noMatch_->isHidden())
        return noMatch_->text();
    return std::nullopt;
}

bool ReferralComposer::pickerLoading() const { return !picker_->isHidden() && !pickerSpinner_->isHidden(); }

// Null while there are no visits to share, since refresh hides the box then; the panel itself
// still exists.
ReferralSharePanel* ReferralComposer::sharePanel() const { return shareBox_->isHidden() ? nullptr : panel_; }

void ReferralComposer::onState()
{
    if (!bloc_)
        return;
    // The tab prints a printed-delivery referral itself: it outlives us.
    follow(bloc_->state(), ReferralOp::create);
}

void ReferralComposer::restyle()
{
    // Setting style sheets and fonts can send change events to this very widget. changeEvent
    // ignores them while the flag is up, which keeps restyle from calling itself; the rollback
    // restores the flag on leaving.
    const QScopedValueRollback<bool> guard(restyling_, true);
    const AppLocalizations& l10n = referralComposerTexts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    setStyleSheet(QStringLiteral("#ReferralComposer{background:%1;border:1px solid %2;border-radius:14px;}"
                                 "#selectedDoctor{background:%3;border:1px solid %4;border-radius:12px;}")
                      .arg(referralComposerCss(pal.card()), referralComposerCss(pal.cardBorder()), referralComposerCss(pal.greenChip().bg), referralComposerCss(referralComposerGreen())));
    title_->setText(l10n.referralComposerTitle());
    applyTextStyle(title_, qv2Text(this, {.size = 15, .weight = weight::extraBold, .color = &Qv2Palette::heading}));
    close_->setToolTip(l10n.referralComposerClose());
    close_->setAccessibleName(l10n.referralComposerClose());
    styleCaption(doctorCaption_, l10n.referralComposerDoctor());
    // The class is local to this source file, so the members are held by a base type. The casts
    // hold because the constructor made all three as TextAction.
    static_cast<TextAction*>(addDoctor_)->setLabel(l10n.referralAddDoctorTitle());
    static_cast<TextAction*>(change_)->setLabel(l10n.referralComposerChange());
    static_cast<TextAction*>(generate_)->setLabel(l10n.referralComposerGenerate());
    styleCaption(urgencyCaption_, l10n.referralComposerUrgency());
    styleCaption(letterCaption_, l10n.referralComposerLetter() + QStringLiteral(" · ") + l10n.referralComposerOptional());
    styleCaption(shareCaption_, l10n.referralComposerShare());
    styleCaption(deliveryCaption_, l10n.referralComposerDelivery());
    applyTextStyle(shareSummary_, qv2Text(this, {.size = 12.5, .weight = weight::semibold, .color = &Qv2Palette::text}));
    search_->setPlaceholderText(l10n.referralComposerSearchHint());
    search_->setFont(qv2Text(this, {.size = 13.5, .weight = weight::medium}).font(font()));
    search_->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;color:%1;border:none;}").arg(referralComposerCss(pal.text())));
    letter_->setPlaceholderText(l10n.referralComposerLetterHint());
    letter_->setFont(qv2Text(this, {.size = 13.5, .weight = weight::medium}).font(font()));
    letter_->setStyleSheet(QStringLiteral("QPlainTextEdit{background:%1;color:%2;border:1px solid %3;border-radius:10px;"
                                          "padding:4px 6px;}QPlainTextEdit:focus{border:1px solid %4;}")
                               .arg(referralComposerCss(pal.mainBg()), referralComposerCss(pal.text()), referralComposerCss(pal.searchBorder()), referralComposerCss(referralComposerGreen())));
    // The phone reads left to right: every line keeps to the start edge.
    for (QLabel* l : {selectedName_, selectedSpecialty_, selectedPhone_})
        keepTextAtStartEdge(l);
    applyTextStyle(selectedName_, qv2Text(this, {.size = 14, .weight = weight::bold, .color = &Qv2Palette::heading}));
    applyTextStyle(selectedSpecialty_, qv2Text(this, {.size = 12, .weight = weight::medium, .color = &Qv2Palette::muted}));
    applyTextStyle(selectedPhone_, qv2Text(this, {.size = 12, .weight = weight::medium, .color = &Qv2Palette::muted}));
    // pickerMessage_ is left out of this list because refreshPicker styles it by case, red for a
    // failure and muted for an empty list.
    applyTextStyle(noMatch_, qv2Text(this, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted}));
    // This line stores its colour and must be handed the new one, while the delivery rows below
    // read the palette as they paint and only need an update.
    dashes_->setColor(pal.cardBorder());
    for (ReferralUrgencySegment* s : std::as_const(segments_))
        s->update();
    for (ReferralDeliveryRow* r : std::as_const(deliveries_))
        r->update();
    // Comes after the new font is set, as the height is counted in lines of that font.
    fitLetter();
    update();
}

void ReferralComposer::fitLetter()
{
    // At least four lines, growing with the text without a limit.
    const QFontMetrics fm(letter_->font());
    const int minimum = fm.lineSpacing() * 4 + 22;
    // A QPlainTextEdit document reports its height in lines, not pixels, hence the multiplication.
    // With a line spacing of 18, six lines need 6 * 18 + 22 = 130, while two lines stay at the
    // minimum of 4 * 18 + 22 = 94.
    const int needed = int(std::ceil(letter_->document()->size().height() * fm.lineSpacing())) + 22;
    letter_->setFixedHeight(qMax(minimum, needed));
}

void ReferralComposer::refresh()
{
    if (!bloc_)
        return;
    FrameScope frame;
    const AppLocalizations& l10n = referralComposerTexts(this);
    // A copy, so the whole pass draws from one and the same state.
    const ReferralTabState s = bloc_->state();
    const bool chosen = s.selectedContact.has_value();
    // The picker and the rest of the form exclude each other: either a doctor is being looked for,
    // or one is chosen and the form is open.
    picker_->setVisible(!chosen);
    selected_->setVisible(chosen);
    rest_->setVisible(chosen);
    if (chosen) {
        const Contact& c = *s.selectedContact;
        selectedName_->setText(c.name);
        selectedName_->setToolTip(c.name);
        selectedSpecialty_->setText(c.specialty);
        selectedSpecialty_->setVisible(!c.specialty.trimmed().isEmpty());
        selectedPhone_->setText(phoneText(c, locale()));
    } else {
        // The rows are rebuilt only while the picker shows. Contacts that change behind a chosen
        // doctor are picked up on the refresh after the choice is cleared.
        refreshPicker(s);
    }
    for (ReferralUrgencySegment* seg : std::as_const(segments_))
        seg->setSelected(seg->urgency() == urgency_);
    for (ReferralDeliveryRow* row : std::as_const(deliveries_))
        row->setSelected(row->delivery() == s.delivery);
    shareBox_->setVisible(!visits_.isEmpty());
    shareSummary_->setText(referralShareSummary(share_, locale()));
    generate_->update();
    send_->setLabel(s.delivery == ReferralDelivery::printedQr ? l10n.referralComposerSendPrint()
                                                             : l10n.referralComposerSend());
    // One action at a time: while a card's cancel runs, Send is not offered
    // (the holder would drop it).
    const bool running = s.actionStatus == ReferralActionStatus::inProgress;
    // The button shows itself busy only for its own create. While a cancel runs it is disabled by
    // the next line but not busy.
    send_->setBusy(running && s.lastOp == ReferralOp::create);
    send_->setEnabled(!running);
    reportDraft();
}

void ReferralComposer::refreshPicker(const ReferralTabState& s)
{
    const AppLocalizations& l10n = referralComposerTexts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    // The load status matters only while the list is empty: with contacts at hand, a reload or a
    // failed one leaves them usable. Empty and loading shows the spinner, empty and failed the
    // error, and empty otherwise the no-contacts text.
    const bool none = s.contacts.isEmpty();
    const bool loading = none && s.contactsStatus == ReferralLoadStatus::loading;
    const bool failed = none && s.contactsStatus == ReferralLoadStatus::failure;
    pickerSpinner_->setVisible(loading);
    pickerMessage_->setVisible(none && !loading);
    searchFrame_->setVisible(!none);
    if (failed) {
        pickerMessage_->setText(l10n.referralComposerContactsFailed());
        applyTextStyle(pickerMessage_, qv2Text(this, {.size = 13, .weight = weight::semibold, .color = pal.pillRed().fg}));
    } else if (none) {
        pickerMessage_->setText(l10n.referralComposerNoContacts());
        applyTextStyle(pickerMessage_, qv2Text(this, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted}));
    }
    for (ReferralContactRow* row : std::as_const(rows_)) {
        // Later: the tap being handled may be on this row.
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    // Deletes only the layout's items, among them the stretch from the last pass; the row widgets
    // themselves go through deleteLater above.
    while (QLayoutItem* item = listColumn_->takeAt(0))
        delete item;
    const QString query = search_->text().trimmed().toLower();
    if (!none) {
        for (const Contact& c : s.contacts) {
            // Matches anywhere in the name or the specialty, ignoring case; the phone number is
            // not searched. An empty query keeps each contact.
            if (!query.isEmpty() && !c.name.toLower().contains(query) && !c.specialty.toLower().contains(query))
                continue;
            // The contact is captured by value because the row lives on after this call and the
            // state it was read from.
            auto* row = new ReferralContactRow(c, [this, c] {
                if (bloc_)
                    bloc_->add(ReferralContactSelected{c});
            }, list_);
            listColumn_->addWidget(row);
            rows_.append(row);
        }
    }
    // Keeps the rows together at the top if the list is taller than they are.
    listColumn_->addStretch(1);
    int height = 0;
    for (ReferralContactRow* row : std::as_const(rows_))
        height += row->sizeHint().height() + listColumn_->spacing();
    // The list is as high as its rows up to 220, then it scrolls. Rows of 62 and 50 with a spacing
    // of 2 give 116; four rows of 62 would give 256 and are capped.
    listScroll_->setFixedHeight(qMin(220, height));
    listScroll_->setVisible(!rows_.isEmpty());
    noMatch_->setText(l10n.referralComposerNoMatch());
    // Only for a search that leaves nothing; with no contacts at all, pickerMessage_ speaks
    // instead.
    noMatch_->setVisible(!none && rows_.isEmpty());
}

void ReferralComposer::refreshPanel()
{
    // The panel gets the visits together with functions that read and change share_, so the
    // selection has one home, here. After each toggle the whole input is built and handed over
    // again.
    ReferralShareInput in;
    in.visits = visits_;
    in.currentVisitId = currentVisitId_;
    in.isWhole = [this](const Visit& v) { return share_.isWhole(v); };
    in.isPartial = [this](const Visit& v) { return share_.isPartial(v); };
    in.isExpanded = [this](qint64 id) { return share_.isExpanded(id); };
    in.isFileSelected = [this](qint64 visitId, qint64 fileId) { return share_.isFileSelected(visitId, fileId); };
    in.onToggleVisit = [this](const Visit& v) {
        share_.toggleVisit(v);
        refreshPanel();
        reportDraft();
    };
    // Unlike the other two toggles this one does not report a draft: it changes how a visit is
    // shown, not what is ticked.
    in.onToggleExpanded = [this](qint64 id) {
        share_.toggleExpanded(id);
        refreshPanel();
    };
    in.onToggleFile = [this](const Visit& v, qint64 fileId) {
        share_.toggleAttachment(v, fileId);
        refreshPanel();
        reportDraft();
    };
    in.onViewFile = [this](const Visit& v, const VisitAttachment& f) { openAttachment(v, f); };
    panel_->setInput(std::move(in));
    // Repeated from refresh, because a toggle in the panel redraws through here alone and would
    // otherwise leave the old summary standing.
    shareSummary_->setText(referralShareSummary(share_, locale()));
}

// Resets only what the composer itself holds. The chosen doctor and the delivery belong to the
// bloc and stay as they are.
void ReferralComposer::resetLocal()
{
    urgency_ = ReferralUrgency::normal;
    letter_->clear();
    search_->clear();
    // A new object drops everything the old selection held before the default, the current visit,
    // is set again.
    share_ = ReferralShareSelection();
    share_.reset(currentVisitIn(visits_, currentVisitId_));
    refreshPanel();
    refresh();
}

void ReferralComposer::send()
{
    if (!bloc_)
        return;
    const ReferralTabState s = bloc_->state();
    // Checked against the bloc as well as through the disabled button, so no create is added while
    // any action is running, a card's cancel included.
    if (s.actionStatus == ReferralActionStatus::inProgress)
        return;
    // The doctor and the delivery are not passed along, as the bloc has them in its own state. The
    // letter goes as typed, without trimming.
    bloc_->add(ReferralCreateRequested{patientId_, urgency_, letter_->toPlainText(), share_.sharedVisitIds(),
                                       share_.sharedFileIds()});
}

void ReferralComposer::clearContact()
{
    // Changing the doctor also discards the urgency, the letter and the share selection. The
    // picker comes back only once the bloc has dropped the contact and the form is refreshed.
    resetLocal();
    if (bloc_)
        bloc_->add(ReferralContactSelectionCleared{});
}

void ReferralComposer::addContact()
{
    if (bloc_)
        showAddContactDialog(this, *bloc_);
}

void ReferralComposer::generateLetter()
{
    if (!currentVisitId_) {
        AppSnackbar::info(this, referralComposerTexts(this).referralComposerDraftOutsideVisit());
        return;
    }
    // The returned task is let go and the coroutine runs on by itself, which is why it has to
    // watch for the composer's end.
    draftLetter();
}

QCoro::Task<> ReferralComposer::draftLetter()
{
    if (!bloc_ || !currentVisitId_)
        co_return;
    // The composer can be deleted while the dialog is open; after the co_await this pointer is
    // checked before any member is touched.
    QPointer<ReferralComposer> self(this);
    const bool hasLetter = !letter_->toPlainText().trimmed().isEmpty();
    auto dialog = showReferralAiLetterDialog(this, *bloc_, hasLetter, patientId_, *currentVisitId_);
    const std::optional<QString> letter = co_await std::move(dialog);
    // No letter means the dialog gave nothing to use, so the present text stays.
    if (!self || !letter)
        co_return;
    // Replaces the whole text; the textChanged handler then fits the height and reports the draft.
    letter_->setPlainText(*letter);
}

void ReferralComposer::openAttachment(const Visit& visit, const VisitAttachment& file) { fetchAndOpen(visit, file); }

// Takes the visit and the file by value: the coroutine goes on after its caller has returned, when
// references could point at visits that setVisits has since replaced.
QCoro::Task<> ReferralComposer::fetchAndOpen(Visit visit, VisitAttachment file)
{
    if (!bloc_)
        co_return;
    QPointer<ReferralComposer> self(this);
    auto asking = bloc_->resolveVisitAttachmentUrl(file.id, patientId_, visit.id);
    const std::optional<QString> url = co_await std::move(asking);
    // The answer may come after the composer is gone, and both the error note and the opening
    // below need it as their widget.
    if (!self)
        co_return;
    if (!url) {
        AppSnackbar::error(this, referralComposerTexts(this).referralFileOpenFailed());
        co_return;
    }
    auto opening = openAttachmentUrl(this, file.fileName, file.mimeType, *url);
    co_await std::move(opening);
}

void ReferralComposer::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // These are the events restyle itself causes; it is already doing the work they ask for.
    if (restyling_)
        return;
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange ||
        e->type() == QEvent::LayoutDirectionChange) {
        // The same order as in the constructor. All three calls are needed, as the panel input,
        // the share summary, the phone number and the Send label are made outside restyle and
        // depend on the locale too.
        restyle();
        refreshPanel();
        refresh();
    }
}

} // namespace orv
