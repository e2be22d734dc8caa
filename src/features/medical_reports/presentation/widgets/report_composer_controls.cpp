/*
 * Builds and paints the small controls of a report form: icon, error banner, switch with its row,
 * segmented choice, buttons and a text field that grows. Colours, text styles and direction are
 * read again at each paint or restyle, so a theme or language change needs no other bookkeeping.
 * Taps go out through callbacks given by the owner, whereas setOn() and setSegments() change the
 * look and call nobody back. The segmented control leaves even its selection to the owner. The
 * buttons share applyLook(), which has to run after a change to the state it reads.
 */
#include "features/medical_reports/presentation/widgets/report_composer_controls.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "features/medical_reports/presentation/widgets/report_form_parts.h"

#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace orv {

namespace {

// Gives the colour as #AARRGGBB, a form Qt style sheets read, so that a translucent colour keeps
// its alpha.
QString reportComposerControlsCss(const QColor& c) { return c.name(QColor::HexArgb); }
QColor green() { return QColor::fromRgba(brand::primary); }
QColor greenDark() { return QColor::fromRgba(brand::primaryDark); }

// Direction counts beside palette and locale because margins, icon places and text alignment are
// mirrored from it.
bool themeOrLocale(QEvent* e)
{
    return e->type() == QEvent::PaletteChange || e->type() == QEvent::LocaleChange ||
           e->type() == QEvent::LayoutDirectionChange;
}

} // namespace

// ---- ReportIcon

ReportIcon::ReportIcon(int side, bool tile, QWidget* parent) : QWidget(parent), tile_(tile)
{
    setFixedSize(side, side);
    // Mouse events reach whatever lies beneath, so an icon placed on a control does not take its
    // clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ReportIcon::setIcon(QString icon)
{
    icon_ = std::move(icon);
    update();
}

void ReportIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    if (!tile_) {
        paintIcon(p, icon_, QRectF(rect()), pal.muted());
        return;
    }
    const Qv2Pill chip = pal.greenChip();
    // Radius and inset scale with the side: at 50 pixels the inset is 13, which leaves a glyph of
    // 24, and the radius is about 14.3.
    paintBox(p, QRectF(rect()), width() / 3.5, chip.bg);
    const double inset = width() * 0.26;
    paintIcon(p, icon_, QRectF(rect()).adjusted(inset, inset, -inset, -inset), chip.fg);
}

// ---- ReportErrorBanner

ReportErrorBanner::ReportErrorBanner(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    // The 38 keeps the text clear of the icon that paintEvent() draws: the icon ends at 29, so 9
    // pixels lie between.
    row->setContentsMargins(38, 10, 12, 10);
    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    row->addWidget(text_, 1);
    restyle();
    hide();
}

// Presence alone decides: an empty string that is present still shows the banner, without text.
void ReportErrorBanner::setMessage(const std::optional<QString>& message)
{
    text_->setText(message.value_or(QString()));
    setVisible(message.has_value());
}

// Asks for visibility relative to the parent, so a message set before the window is on screen is
// already reported.
QString ReportErrorBanner::message() const { return isVisibleTo(parentWidget()) ? text_->text() : QString(); }

void ReportErrorBanner::restyle()
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    static_cast<QHBoxLayout*>(layout())->setContentsMargins(rtl ? 12 : 38, 10, rtl ? 38 : 12, 10);
    applyTextStyle(text_, qv2Text(this, {.size = 13, .weight = weight::semibold, .color = Qv2Palette::of(this).pillRed().fg}));
}

void ReportErrorBanner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Pill red = Qv2Palette::of(this).pillRed();
    paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, red.bg, withOpacity(red.fg, 0.25));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Right to left the icon starts 30 from the right edge and the text ends 38 from it, 8 pixels
    // apart.
    const QRectF icon(rtl ? width() - 30 : 12, 11, 17, 17);
    paintIcon(p, icons::warning(), icon, red.fg);
}

void ReportErrorBanner::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (themeOrLocale(e))
        restyle();
}

// ---- ReportSwitch

ReportSwitch::ReportSwitch(std::function<void(bool)> onChanged, QWidget* parent)
    : Qv2Hover(parent), onChanged_(std::move(onChanged))
{
    setFixedSize(sizeHint());
    // The value runs from 0 (off) to 1 (on) and repaints at each step. on_ itself changes at once,
    // so the animation affects the look alone.
    thumb_ = new AnimatedValue(this, 0, 140, QEasingCurve::OutCubic, [this](double) { update(); });
    setOnTap([this] { flip(); });
    setAccessibleRole(QAccessible::CheckBox);
    setAccessibleChecked(this, on_);
}

// Turns the state first and calls back second, so that a callback asking isOn() sees the new
// value. setOn() does not call back, hence an owner can copy its own state into the switch without
// an echo.
void ReportSwitch::flip()
{
    setOn(!on_);
    if (onChanged_)
        onChanged_(on_);
}

void ReportSwitch::setOn(bool on)
{
    if (on_ == on)
        return;
    on_ = on;
    setAccessibleChecked(this, on_);
    thumb_->animateTo(on ? 1 : 0);
    update();
}

void ReportSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    const QRectF track = QRectF(rect()).adjusted(1, 2, -1, -2);
    paintBox(p, track, track.height() / 2, on_ ? withOpacity(green(), 0.45) : pal.segTrack(), pal.border());
    double t = thumb_->value();
    if (layoutDirection() == Qt::RightToLeft)
        t = 1 - t;
    // At 40 by 24 the track is 38 by 20 and the thumb 16 wide, so it travels 38 - 4 - 16 = 18
    // pixels, from x = 3 to x = 21. Right to left the mirrored t lets "off" rest at 21.
    const double d = track.height() - 4;
    const double x = track.left() + 2 + t * (track.width() - 4 - d);
    p.setPen(Qt::NoPen);
    p.setBrush(on_ ? green() : pal.card());
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
}

// ---- ReportToggleRow

ReportToggleRow::ReportToggleRow(std::function<void(bool)> onChanged, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    row->addWidget(label_, 1);
    switch_ = new ReportSwitch(std::move(onChanged), this);
    row->addWidget(switch_, 0, Qt::AlignVCenter);
}

// Also the restyling step: changeEvent() passes the present text back in to renew font and colour.
void ReportToggleRow::setLabel(const QString& label)
{
    label_->setText(label);
    nameByLabel(label_, switch_);
    applyTextStyle(label_, qv2Text(this, {.size = 14, .weight = weight::semibold, .color = Qv2Palette::of(this).text()}));
}

// A release after the pointer was dragged off the row flips nothing.
void ReportToggleRow::mouseReleaseEvent(QMouseEvent* e)
{
    // The whole row is the switch's target.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        switch_->flip();
    QWidget::mouseReleaseEvent(e);
}

void ReportToggleRow::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (themeOrLocale(e))
        setLabel(label_->text());
}

// ---- ReportSegmented

ReportSegmented::ReportSegmented(std::function<void(int)> onSelected, QWidget* parent)
    : QWidget(parent), onSelected_(std::move(onSelected))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Holds a slot index, not a pixel position: a resize needs no correction, and a fraction
    // places the box between two segments.
    raised_ = new AnimatedValue(this, 0, 140, QEasingCurve::OutCubic, [this](double) { update(); });
}

void ReportSegmented::setSegments(QList<std::pair<int, QString>> segments, int selected)
{
    // Has to be read before the list is replaced. With no earlier segments there is no place to
    // slide from, so the box jumps.
    const bool first = segments_.isEmpty();
    segments_ = std::move(segments);
    selected_ = selected;
    // A value that matches no segment gives -1, raised here to 0: the box rests on the first slot
    // while no label is drawn as chosen.
    const int index = std::max(0, indexOf(selected));
    if (first)
        raised_->jumpTo(index);
    else
        raised_->animateTo(index);
    updateGeometry();
    update();
}

QStringList ReportSegmented::labels() const
{
    QStringList out;
    for (const auto& s : segments_)
        out << s.second;
    return out;
}

int ReportSegmented::indexOf(int value) const
{
    for (int i = 0; i < segments_.size(); ++i)
        if (segments_[i].first == value)
            return i;
    return -1;
}

// Splits the width inside a 3 pixel border evenly. With 300 pixels and three segments each is 98
// wide: index 1 starts at 3 + 98 = 101, and right to left index 0 starts at 297 - 98 = 199.
QRectF ReportSegmented::slot(double index) const
{
    const QRectF inner = QRectF(rect()).adjusted(3, 3, -3, -3);
    // At least 1, so that an empty list does not divide by zero.
    const qsizetype n = std::max<qsizetype>(1, segments_.size());
    const double w = inner.width() / double(n);
    double x = inner.left() + index * w;
    if (layoutDirection() == Qt::RightToLeft)
        x = inner.right() - (index + 1) * w;
    return {x, inner.top(), w, inner.height()};
}

QRect ReportSegmented::segmentRect(int value) const
{
    const int i = indexOf(value);
    return i < 0 ? QRect() : slot(i).toAlignedRect();
}

QSize ReportSegmented::sizeHint() const { return {300, 40}; }

void ReportSegmented::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, pal.segTrack(), pal.border());
    // Drawn before the labels, so that they stay readable while the box slides beneath them.
    paintBox(p, slot(raised_->value()), 8, pal.card(), green(), 1.5);
    for (int i = 0; i < segments_.size(); ++i) {
        const bool chosen = segments_[i].first == selected_;
        const TextStyle style =
            qv2Text(this, {.size = 12.5, .weight = chosen ? weight::bold : weight::medium,
                           .color = chosen ? greenDark() : pal.text()});
        p.setFont(style.font(font()));
        p.setPen(style.colorOr(pal.text()));
        const QRectF r = slot(i);
        p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignCenter,
                   QFontMetrics(p.font()).elidedText(segments_[i].second, Qt::ElideRight, int(r.width() - 8)));
    }
}

// Reports the value and changes nothing here: selected_ and the raised box wait until the owner
// calls setSegments(). A release on the 3 pixel border hits no slot.
void ReportSegmented::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    for (int i = 0; i < segments_.size(); ++i) {
        if (slot(i).contains(e->position())) {
            if (onSelected_)
                onSelected_(segments_[i].first);
            return;
        }
    }
}

// ---- ReportButton

ReportButton::ReportButton(QWidget* parent) : Qv2Hover(parent)
{
    setFixedHeight(46);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setReportControlActive(this, false);
    setOnTap({});
}

void ReportButton::setLabel(QString label, QString icon)
{
    label_ = std::move(label);
    icon_ = std::move(icon);
    updateGeometry();
    update();
}

void ReportButton::setAction(std::function<void()> action)
{
    action_ = std::move(action);
    applyLook();
}

// Brings tap handler, enabled state, opacity and cursor in line with two virtuals. tappable() says
// whether a tap acts, restingOpacity() whether the button looks active; they differ for a busy
// primary button, which looks active yet takes no tap.
void ReportButton::applyLook()
{
    const bool tap = tappable();
    if (tap)
        setOnTap([this] {
            if (action_)
                action_();
        });
    else
        setOnTap({});
    // The exact comparison works because the overrides return the literals 1.0 and 0.55. This call
    // sets a cursor of its own, so the next line must follow it, or a busy button would keep the
    // hand.
    setReportControlActive(this, restingOpacity() == 1.0);
    setCursor(tap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

// The 58 covers the 32 around the text plus the 17 pixel icon and its gap of 8, with one to spare.
// An 80 pixel label asks for 112 without an icon and 138 with one.
QSize ReportButton::sizeHint() const
{
    const QFont f = qv2Text(this, {.size = 14, .weight = weight::bold}).font(font());
    return {QFontMetrics(f).horizontalAdvance(label_) + (icon_.isEmpty() ? 32 : 58), height()};
}

void ReportButton::changeEvent(QEvent* e)
{
    Qv2Hover::changeEvent(e);
    if (themeOrLocale(e))
        update();
}

// ---- ReportPrimaryButton

ReportPrimaryButton::ReportPrimaryButton(QWidget* parent) : ReportButton(parent)
{
    spinner_ = new Qv2Spinner(16, 2, this);
    spinner_->setColor(Qt::white);
    spinner_->hide();
}

// Both fields are written first, since placeSpinner() measures shownLabel() and applyLook() asks
// the virtuals that read busy_. The action is kept, so setBusy(false) brings the button back
// without a new setAction().
void ReportPrimaryButton::setBusy(bool busy, QString busyLabel)
{
    busyLabel_ = std::move(busyLabel);
    busy_ = busy;
    spinner_->setVisible(busy);
    placeSpinner();
    applyLook();
}

// Centres spinner, gap and label as one group. In 300 pixels a 100 pixel label makes a group of
// 124 that starts at 88; right to left the spinner goes to 300 - 88 - 16 = 196.
void ReportPrimaryButton::placeSpinner()
{
    const QFont f = qv2Text(this, {.size = 14, .weight = weight::bold}).font(font());
    const int textWidth = QFontMetrics(f).horizontalAdvance(shownLabel());
    const int total = 16 + 8 + textWidth;
    const int start = (width() - total) / 2;
    const int x = layoutDirection() == Qt::RightToLeft ? width() - start - 16 : start;
    spinner_->move(x, (height() - 16) / 2);
}

void ReportPrimaryButton::resizeEvent(QResizeEvent*) { placeSpinner(); }

void ReportPrimaryButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool hot = hovered() && hasAction() && !busy_;
    paintBox(p, QRectF(rect()), 12, hot ? greenDark() : green());
    const TextStyle style = qv2Text(this, {.size = 14, .weight = weight::bold, .color = QColor(Qt::white)});
    RowPieces pieces;
    if (busy_) {
        // Room for the spinner, a child widget: its 16 pixels and the gap of 8 that placeSpinner()
        // counts.
        pieces.push_back(RowPiece::gap(24));
    } else if (!icon_.isEmpty()) {
        pieces.push_back(RowPiece::icon(icon_, 17, Qt::white));
        pieces.push_back(RowPiece::gap(8));
    }
    pieces.push_back(RowPiece::text(shownLabel(), style));
    paintRow(p, this, QRectF(rect()), pieces);
}

// ---- ReportOutlinedButton

ReportOutlinedButton::ReportOutlinedButton(QWidget* parent, bool accent) : ReportButton(parent), accent_(accent)
{
    if (accent)
        setFixedHeight(44);
}

void ReportOutlinedButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    const bool hot = hovered() && hasAction();
    paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, hot ? pal.hover() : pal.card(), pal.border());
    // The accent kind turns muted without an action; the plain kind keeps its text colour and
    // fades through the opacity alone.
    const QColor fg = accent_ ? (hasAction() ? greenDark() : pal.muted()) : pal.text();
    RowPieces pieces;
    if (!icon_.isEmpty()) {
        pieces.push_back(RowPiece::icon(icon_, 17, fg));
        pieces.push_back(RowPiece::gap(8));
    }
    pieces.push_back(RowPiece::text(label_, qv2Text(this, {.size = 14, .weight = weight::bold, .color = fg})));
    paintRow(p, this, QRectF(rect()), pieces);
}

// ---- ReportTextField

ReportTextField::ReportTextField(int minLines, int maxLines, QWidget* parent)
    : QWidget(parent), minLines_(minLines), maxLines_(maxLines)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    edit_ = new QPlainTextEdit(this);
    edit_->setTabChangesFocus(true);
    edit_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(edit_, &QPlainTextEdit::textChanged, this, &ReportTextField::textChanged);
    // A new number of lines, from typing or from wrapping at another width, leads to a new height
    // in restyle().
    connect(edit_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { restyle(); });
    column->addWidget(edit_);
    restyle();
}

QString ReportTextField::text() const { return edit_->toPlainText(); }
void ReportTextField::setText(const QString& text) { edit_->setPlainText(text); }
void ReportTextField::setHint(const QString& hint) { edit_->setPlaceholderText(hint); }

void ReportTextField::replaceText(const QString& text)
{
    edit_->setPlainText(text);
    // textCursor() hands out a copy, so the move takes effect once the cursor is set back.
    QTextCursor cursor = edit_->textCursor();
    cursor.movePosition(QTextCursor::End);
    edit_->setTextCursor(cursor);
}

void ReportTextField::setReportLanguage(std::optional<ReportLanguage> language)
{
    language_ = language;
    if (language) {
        const bool ar = *language == ReportLanguage::ar;
        edit_->setLocale(ar ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
        edit_->setLayoutDirection(ar ? Qt::RightToLeft : Qt::LeftToRight);
    } else {
        edit_->setAttribute(Qt::WA_SetLocale, false);
        // setLocale() gives the edit a locale of its own again, so it does not inherit later
        // changes; changeEvent() copies them over while no report language is set.
        edit_->setLocale(locale());
        edit_->unsetLayoutDirection();
    }
    restyle();
}

void ReportTextField::setError(bool error)
{
    if (error_ == error)
        return;
    error_ = error;
    restyle();
}

void ReportTextField::setReadOnly(bool readOnly)
{
    edit_->setReadOnly(readOnly);
    restyle();
}

// Can be entered again from within, since a new sheet, text option or height may lay the document
// out anew. The comparisons before each of those setters end the loop once nothing differs.
void ReportTextField::restyle()
{
    const Qv2Palette pal = Qv2Palette::of(this);
    edit_->setFont(qv2Text(this, {.size = 14, .weight = weight::medium}).font(font()));
    const QColor border = error_ ? pal.pillRed().fg : pal.border();
    // Red in error as well, so that focusing the field does not hide the error.
    const QColor focus = error_ ? pal.pillRed().fg : green();
    const QString sheet =
        QStringLiteral("QPlainTextEdit{background:%1;color:%2;border:1px solid %3;border-radius:10px;padding:6px 8px;}"
                       "QPlainTextEdit:focus{border:1px solid %4;}")
            .arg(reportComposerControlsCss(pal.mainBg()), reportComposerControlsCss(pal.text()), reportComposerControlsCss(border), reportComposerControlsCss(focus));
    if (edit_->styleSheet() != sheet)
        edit_->setStyleSheet(sheet);
    QTextOption option = edit_->document()->defaultTextOption();
    if (option.textDirection() != edit_->layoutDirection()) {
        option.setTextDirection(edit_->layoutDirection());
        option.setAlignment(edit_->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        edit_->document()->setDefaultTextOption(option);
    }
    // Grows with its lines between the least and the most, then scrolls.
    // A line is as high as the edit lays it out with Latin and Arabic on it
    // (Arabic glyphs may come from a taller fallback family), and the edit
    // scrolls unless its lines fit with a pixel to spare below the margin.
    QTextLayout probe(QStringLiteral("Mg \u0639\u0631\u0628\u064A"), edit_->font());
    probe.beginLayout();
    QTextLine probeLine = probe.createLine();
    probeLine.setLeadingIncluded(true);
    probe.endLayout();
    // A negative leading is taken off: a height of 20 with a leading of -1.5 gives 20 - 1 = 19.
    const int line = int(std::ceil(probeLine.height())) +
                     (probeLine.leading() < 0 ? int(std::ceil(probeLine.leading())) : 0);
    // Padding, two border lines, document margins and the spare pixel: with a margin of 4 that is
    // 12 + 2 + 8 + 1 = 23. Padding and border must match the style sheet above.
    const int chrome = 2 * 6 + 2 + 2 * int(std::ceil(edit_->document()->documentMargin())) + 1;
    // The document of a plain-text edit gives its height in lines, not pixels. With limits 3 and 8
    // and lines of 20, one line makes 3 * 20 + 23 = 83 and twelve make 8 * 20 + 23 = 183.
    // std::clamp() needs minLines_ to be no greater than maxLines_.
    const int lines = std::clamp(int(edit_->document()->size().height()), minLines_, maxLines_);
    const int h = lines * line + chrome;
    if (edit_->minimumHeight() != h)
        edit_->setFixedHeight(h);
}

void ReportTextField::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange && !language_)
        edit_->setLocale(locale());
    if (themeOrLocale(e))
        restyle();
}

} // namespace orv
