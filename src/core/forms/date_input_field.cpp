/*
 * Edits a date as three digit segments with a calendar button and reports it as "year-month-day"
 * text. A user's edit goes from DateSegmentEdit to onSegChanged(), which normalises the digits,
 * spills extra ones into later segments, pads, and then runs snapshot() and report(). previous_
 * holds the texts after the last handled change and lastValue_ the value last reported or adopted;
 * code that sets segments must keep both current, or the next edit is compared with stale text. A
 * value from the owner replaces the segments only while none has focus, so typing is not
 * overwritten.
 */
#include "core/forms/date_input_field.h"

#include "core/time/clock.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/field_look.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

namespace orv {

namespace {

// Counts only ASCII digits as digits, so typed text must pass latinizeDigits() first or its Arabic
// and Persian digits would be stripped.
const QRegularExpression& nonDigit()
{
    static const QRegularExpression re(QStringLiteral("[^0-9]"));
    return re;
}

const QRegularExpression& separator()
{
    static const QRegularExpression re(QStringLiteral("[/\\-. ]"));
    return re;
}

// Accepts ASCII, Arabic-Indic and extended Arabic-Indic digits plus the characters of separator();
// the two lists of separators must stay in step.
bool allowedChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= 0x0660 && u <= 0x0669) || (u >= 0x06F0 && u <= 0x06F9) || u == u'/'
        || u == u'-' || u == u'.' || u == u' ';
}

// Drops refused characters before the edit takes them, so a refused key
// changes nothing at all.
class SegmentFilter : public QValidator {
public:
    using QValidator::QValidator;
    // Repairs the text in place and accepts it. The cursor steps back once for each character
    // dropped before it: "1a2" with the cursor at 2 becomes "12" with the cursor at 1.
    State validate(QString& input, int& pos) const override
    {
        QString out;
        int newPos = pos;
        for (int i = 0; i < input.size(); ++i) {
            if (allowedChar(input[i]))
                out.append(input[i]);
            else if (i < pos)
                --newPos;
        }
        input = out;
        pos = newPos;
        return Acceptable;
    }
};

QString filtered(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    for (QChar c : raw) {
        if (allowedChar(c))
            out.append(c);
    }
    return out;
}

QColor mix(const QColor& a, const QColor& b, double t)
{
    auto lerp = [t](double x, double y) { return x + (y - x) * t; };
    return QColor::fromRgbF(float(lerp(a.redF(), b.redF())), float(lerp(a.greenF(), b.greenF())),
                            float(lerp(a.blueF(), b.blueF())), float(lerp(a.alphaF(), b.alphaF())));
}

// Drawn at twice the logical size with a pixel ratio of 2, so the painter works in logical units
// and the icon stays sharp on dense screens.
QIcon tintedIcon(const QString& name, const QColor& color, int side)
{
    QPixmap pm(side * 2, side * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paintIcon(p, name, QRectF(0, 0, side, side), color);
    return QIcon(pm);
}

} // namespace

DateBounds dateOfBirthBounds(const Clock& clock)
{
    const QDate today = localToday(clock);
    // From 29 February, addYears() falls back to the 28th when the target year is not a leap year.
    return {today.addYears(-130), today};
}

// One digit segment: reports its edits, keys and focus changes to the field.
class DateSegmentEdit : public QLineEdit {
public:
    DateSegmentEdit(DateInputField* field, DateInputField::Seg seg) : QLineEdit(field), field_(field), seg_(seg)
    {
        setFrame(false);
        setAlignment(Qt::AlignCenter);
        setInputMethodHints(Qt::ImhPreferNumbers);
        setValidator(new SegmentFilter(this));
        // textEdited fires for the user's edits but not for setText(), so set() can rewrite a
        // segment without re-entering onSegChanged().
        connect(this, &QLineEdit::textEdited, this, [this](const QString& raw) { field_->onSegChanged(seg_, raw); });
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // The field sees each key first; true means it has handled the key and the line edit must
        // not act on it too.
        if (field_->onKey(seg_, e->key(), cursorPosition(), text().size()))
            return;
        QLineEdit::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        QLineEdit::focusInEvent(e);
        field_->onFocusChanged();
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QLineEdit::focusOutEvent(e);
        // A context menu or another window taking over is not leaving the field.
        if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason)
            return;
        field_->onFocusChanged();
    }

private:
    DateInputField* field_;
    DateInputField::Seg seg_;
};

DateInputField::DateInputField(DateInputSettings settings, QWidget* parent)
    : QWidget(parent), settings_(std::move(settings)), picker_([this](QWidget* anchor, QDate first, QDate last, QDate initial, DayPicked done) {
          showDayPicker(anchor, first, last, initial, settings_.today, std::move(done));
      })
{
    // Year / month / day read left to right in both languages, and the
    // arrow keys keep their physical sense.
    keepLeftToRight(this);
    setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 4, 0);
    row->setSpacing(2);

    const auto parts = split(settings_.value);
    for (Seg s : {Seg::year, Seg::month, Seg::day}) {
        auto* edit = new DateSegmentEdit(this, s);
        edit->setText(parts[index(s)]);
        segs_[index(s)] = edit;
        widths_[index(s)] = new AnimatedValue(this, 0, 120, QEasingCurve::OutCubic,
                                              [edit](double w) { edit->setFixedWidth(qRound(w)); });
        if (s != Seg::year) {
            auto* slash = new QLabel(QStringLiteral("/"), this);
            slash->setObjectName(QStringLiteral("dateSeparator"));
            row->addWidget(slash);
        }
        row->addWidget(edit);
        // Connected after setText() above, because resizeSegments() walks all three segments,
        // which are not all created until the loop ends.
        connect(edit, &QLineEdit::textChanged, this, [this] { resizeSegments(); });
    }
    row->addStretch(1);

    calendar_ = new QToolButton(this);
    calendar_->setFixedSize(34, 34);
    calendar_->setAutoRaise(true);
    calendar_->setFocusPolicy(Qt::NoFocus);
    calendar_->setCursor(Qt::PointingHandCursor);
    connect(calendar_, &QToolButton::clicked, this, [this] { pick(); });
    row->addWidget(calendar_);
    setMinimumHeight(44);

    // The starting value counts as already reported, so the owner is not told of it as a change.
    lastValue_ = settings_.value;
    snapshot();

    // Must exist before restyle(), whose updateFrame() starts it without a null check.
    frame_ = new AnimatedValue(this, 1, 140, QEasingCurve::OutCubic, [this](double) { update(); });
    restyle();
    // restyle() has just started a fade from unset values. Making both ends equal shows the first
    // border at once, whatever the animation's progress.
    fromColor_ = toColor_;
    fromWidth_ = toWidth_;
}

DateInputField::~DateInputField()
{
    // Segments are destroyed after this object's members: their focus-out
    // must not call back into a half-destroyed field.
    ending_ = true;
    for (auto* s : segs_)
        s->disconnect(this);
}

std::array<QString, 3> DateInputField::split(const std::optional<QString>& value)
{
    std::array<QString, 3> out;
    if (!value || value->isEmpty())
        return out;
    // Empty pieces are kept, so a partial value returns to its own segments: "2020--15" gives
    // "2020", "" and "15". Pieces past the third are ignored.
    const QStringList pieces = value->split(QLatin1Char('-'));
    for (int i = 0; i < 3 && i < pieces.size(); ++i)
        out[i] = QString(pieces[i]).remove(nonDigit());
    return out;
}

// Opens the calendar 30 years before the last date, clamped to the bounds: for 2000-01-01 to
// 2020-06-01 the year 1990 is too early, so the first date is used.
QDate DateInputField::seed(QDate first, QDate last)
{
    QDate s = last.addYears(-30);
    if (s < first)
        s = first;
    if (s > last)
        s = last;
    return s;
}

void DateInputField::setSettings(DateInputSettings settings)
{
    settings_ = std::move(settings);
    // While a segment has focus the new value only waits in settings_; onFocusChanged() adopts it
    // when focus leaves.
    if (!anyFocused())
        adopt(settings_.value);
    updateFrame();
}

QString DateInputField::text(Seg s) const { return segs_[index(s)]->text(); }

void DateInputField::set(Seg s, const QString& t)
{
    QLineEdit* edit = segs_[index(s)];
    // Equal text is left alone, since setText() would move the cursor and clear the undo history.
    if (edit->text() == t)
        return;
    edit->setText(t);
    edit->setCursorPosition(t.size());
}

void DateInputField::focusSeg(Seg s, bool atEnd)
{
    QLineEdit* edit = segs_[index(s)];
    edit->setFocus(Qt::OtherFocusReason);
    edit->deselect();
    edit->setCursorPosition(atEnd ? edit->text().size() : 0);
}

void DateInputField::focusNext(Seg s)
{
    if (s == Seg::day)
        return;
    focusSeg(Seg(index(s) + 1), false);
}

void DateInputField::focusFirstGap()
{
    for (Seg s : {Seg::year, Seg::month, Seg::day}) {
        if (text(s).size() < fullLength(s)) {
            focusSeg(s, true);
            return;
        }
    }
    focusSeg(Seg::day, true);
}

// Counts characters only; month 13 or day 42 still counts as complete.
bool DateInputField::isComplete() const
{
    for (Seg s : {Seg::year, Seg::month, Seg::day}) {
        if (text(s).size() != fullLength(s))
            return false;
    }
    return true;
}

bool DateInputField::isBlank() const
{
    for (Seg s : {Seg::year, Seg::month, Seg::day}) {
        if (!text(s).isEmpty())
            return false;
    }
    return true;
}

bool DateInputField::anyFocused() const
{
    for (auto* s : segs_) {
        if (s->hasFocus())
            return true;
    }
    return false;
}

void DateInputField::onSegChanged(Seg seg, const QString& input)
{
    const QString raw = filtered(input);
    // A refused character leaves the segment as it was: nothing happened.
    if (raw == previous_[index(seg)])
        return;
    // Read before the next line strips the separators, because a typed separator later closes the
    // segment.
    const bool separatorTyped = raw.contains(separator());
    QString digits = latinizeDigits(raw).remove(nonDigit());

    // An open pad is a "01" made from a typed 1 that may still grow. Typing 2 gives "012", which
    // becomes "12"; Backspace gives "0", which is cleared so that the padding goes together with
    // its digit.
    if (openPadded_.contains(seg)) {
        if (digits.size() == fullLength(seg) + 1 && digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        else if (digits == QLatin1String("0"))
            digits.clear();
    }
    // Measured before the spill, so a long paste counts as growth and not as a deletion.
    const qsizetype newLength = digits.size();
    const qsizetype oldLength = previous_[index(seg)].size();

    // Spill: a long entry fills the following segments, overwriting them.
    Seg target = seg;
    // Pasting "20200142" into the year leaves "2020" there, puts "01" in the month and carries
    // "42" to the day.
    while (digits.size() > fullLength(target) && target != Seg::day) {
        set(target, digits.left(fullLength(target)));
        digits.remove(0, fullLength(target));
        target = Seg(index(target) + 1);
    }
    if (target == Seg::day && digits.size() > fullLength(Seg::day))
        digits.truncate(fullLength(Seg::day));
    set(target, digits);

    // Deleting must not pad: Backspace turns "12" into "1", and padding would make it "01" at
    // once.
    if (newLength < oldLength)
        openPadded_.erase(target);
    else
        autoPad(target, separatorTyped);

    if (isComplete() || isBlank())
        leftIncomplete_ = false;

    snapshot();
    report();
    update();

    const QString t = text(target);
    // A full segment moves on unless its pad is open: 1 in the month shows "01" and waits, while 5
    // shows "05" and goes to the day. A separator also leaves a segment that is short but not
    // empty.
    if ((t.size() == fullLength(target) && !openPadded_.contains(target)) || (separatorTyped && !t.isEmpty()))
        focusNext(target);
}

void DateInputField::autoPad(Seg seg, bool separatorTyped)
{
    if (seg == Seg::year)
        return;
    const QString t = text(seg);
    if (t.size() == 1 && t[0].isDigit()) {
        const int d = t[0].digitValue();
        if (d != 0 || separatorTyped) {
            set(seg, QLatin1Char('0') + t);
            // A month starting with 1 or a day starting with 1 to 3 may take a second digit, so
            // its pad stays open. Larger digits, or a typed separator, make the padded value
            // final. A lone 0 is padded only by a separator.
            const int limit = seg == Seg::month ? 1 : 3;
            if (!separatorTyped && d <= limit) {
                openPadded_.insert(seg);
                return;
            }
        }
    }
    openPadded_.erase(seg);
}

void DateInputField::report()
{
    std::optional<QString> next;
    // Blank reports none, and so does a half-typed date until focus has left it once; from then on
    // the partial text is reported, until the field is complete or blank again. Complete text goes
    // out without a calendar check.
    if (!isBlank() && (isComplete() || leftIncomplete_))
        next = text(Seg::year) + QLatin1Char('-') + text(Seg::month) + QLatin1Char('-') + text(Seg::day);
    if (next == lastValue_)
        return;
    lastValue_ = next;
    // The owner may hand the field new settings from within the call.
    if (const auto onChanged = settings_.onChanged)
        onChanged(next);
}

void DateInputField::snapshot()
{
    for (Seg s : {Seg::year, Seg::month, Seg::day})
        previous_[index(s)] = text(s);
}

void DateInputField::adopt(const std::optional<QString>& value)
{
    // Compared with the last reported value, not the segment texts, so an owner echoing a report
    // back does not disturb half-typed digits. Nothing is reported from here, as the value came
    // from the owner.
    if (value == lastValue_)
        return;
    lastValue_ = value;
    const auto parts = split(value);
    for (Seg s : {Seg::year, Seg::month, Seg::day}) {
        if (text(s) != parts[index(s)])
            set(s, parts[index(s)]);
    }
    leftIncomplete_ = false;
    openPadded_.clear();
    snapshot();
}

bool DateInputField::onKey(Seg seg, int key, int cursor, int length)
{
    // Backspace in an empty month or day deletes the last digit of the segment before it. set()
    // does not emit textEdited, so the bookkeeping of an edit is done here by hand.
    if (key == Qt::Key_Backspace && seg != Seg::year && text(seg).isEmpty()) {
        const Seg prev = Seg(index(seg) - 1);
        set(prev, text(prev).chopped(text(prev).isEmpty() ? 0 : 1));
        openPadded_.erase(prev);
        snapshot();
        report();
        focusSeg(prev, true);
        update();
        return true;
    }
    // The arrows cross to a neighbour only at a segment's edge; elsewhere false leaves them to the
    // line edit.
    if (key == Qt::Key_Left && cursor == 0 && seg != Seg::year) {
        focusSeg(Seg(index(seg) - 1), true);
        return true;
    }
    if (key == Qt::Key_Right && cursor == length && seg != Seg::day) {
        focusSeg(Seg(index(seg) + 1), false);
        return true;
    }
    return false;
}

void DateInputField::onFocusChanged()
{
    if (ending_)
        return;
    // Moving between segments is not leaving: Qt has already made the new one the focus widget
    // when the old one gets its focus-out.
    if (!anyFocused()) {
        openPadded_.clear();
        // The first time an unfinished date is left, its partial text is reported. Otherwise a
        // value that arrived during typing is taken over now.
        if (!isBlank() && !isComplete() && !leftIncomplete_) {
            leftIncomplete_ = true;
            report();
        } else {
            adopt(settings_.value);
        }
    }
    updateFrame();
}

void DateInputField::pick()
{
    const QDate first = settings_.firstDate;
    const QDate last = settings_.lastDate;
    std::optional<QDate> initial;
    if (isComplete() && lastValue_) {
        const auto parts = split(lastValue_);
        // Out-of-range months and days roll over, as an ISO reader that
        // normalises would: 2020-01-42 is 11 February 2020.
        const QDate base(parts[0].toInt(), 1, 1);
        // QDate has no year 0, so "0000" gives no valid base and the calendar opens at the seed
        // date, as it does for a date outside the bounds.
        const QDate d = base.isValid() ? base.addMonths(parts[1].toInt() - 1).addDays(parts[2].toInt() - 1) : QDate();
        if (d.isValid() && d >= first && d <= last)
            initial = d;
    }
    // The answer may come after the field is destroyed; QPointer is null by then and the pick is
    // dropped.
    QPointer<DateInputField> self(this);
    picker_(this, first, last, initial.value_or(seed(first, last)), [self](std::optional<QDate> picked) {
        if (self && picked)
            self->takePicked(*picked);
    });
}

// Pads to full length so that isComplete() holds: 5 March 2020 becomes "2020", "03" and "05".
void DateInputField::takePicked(QDate picked)
{
    set(Seg::year, QStringLiteral("%1").arg(picked.year(), 4, 10, QLatin1Char('0')));
    set(Seg::month, QStringLiteral("%1").arg(picked.month(), 2, 10, QLatin1Char('0')));
    set(Seg::day, QStringLiteral("%1").arg(picked.day(), 2, 10, QLatin1Char('0')));
    leftIncomplete_ = false;
    openPadded_.clear();
    snapshot();
    report();
    update();
}

QColor DateInputField::borderColor() const { return mix(fromColor_, toColor_, frame_ ? frame_->value() : 1); }

double DateInputField::borderWidth() const
{
    const double t = frame_ ? frame_->value() : 1;
    return fromWidth_ + (toWidth_ - fromWidth_) * t;
}

void DateInputField::updateFrame()
{
    const Qv2Palette p = Qv2Palette::of(this);
    QColor color;
    double width = 1.4;
    // An error outranks focus, so a faulty field keeps its red border while being edited.
    if (settings_.hasError)
        color = p.pillRed().fg;
    else if (anyFocused())
        color = QColor::fromRgba(brand::primary);
    else {
        color = p.btnGhostBorder();
        width = 1;
    }
    // With the target unchanged, a running fade goes on instead of starting over.
    if (color == toColor_ && width == toWidth_)
        return;
    // Takes the border as it looks now, perhaps in mid-fade, as the new start. This has to precede
    // the new targets and jumpTo(0), or the border would jump.
    fromColor_ = borderColor();
    fromWidth_ = borderWidth();
    toColor_ = color;
    toWidth_ = width;
    frame_->jumpTo(0);
    frame_->animateTo(1);
}

void DateInputField::restyle()
{
    const Qv2Palette p = Qv2Palette::of(this);
    const auto& l10n = AppLocalizations::of(locale());
    const std::array<QString, 3> placeholders{l10n.dateInputYear(), l10n.dateInputMonth(), l10n.dateInputDay()};
    for (Seg s : {Seg::year, Seg::month, Seg::day}) {
        QLineEdit* edit = segs_[index(s)];
        makeBareField(edit);
        edit->setPlaceholderText(placeholders[index(s)]);
    }
    // Follows the placeholders, because a blank segment is measured by its placeholder.
    resizeSegments();
    for (auto* slash : findChildren<QLabel*>(QStringLiteral("dateSeparator"))) {
        slash->setFont(qv2Text(this, {.size = 15, .weight = weight::semibold}).font(font()));
        slash->setStyleSheet(QStringLiteral("color:%1;").arg(p.mutedLight().name(QColor::HexArgb)));
    }
    calendar_->setIcon(tintedIcon(QStringLiteral("calendar"), p.muted(), 18));
    calendar_->setIconSize(QSize(18, 18));
    calendar_->setToolTip(l10n.dateInputPickFromCalendar());
    // An icon alone: Qt names a tool button by its text only.
    calendar_->setAccessibleName(l10n.dateInputPickFromCalendar());
    updateFrame();
}

// Each segment is as wide as its digits, or its placeholder while blank.
void DateInputField::resizeSegments()
{
    const QFont digitFont = qv2Text(this, {.size = 15, .weight = weight::semibold}).font(font());
    const QFont hintFont = qv2Text(this, {.size = 15, .weight = weight::medium, .letterSpacing = 0.8}).font(font());
    for (Seg s : {Seg::year, Seg::month, Seg::day}) {
        QLineEdit* edit = segs_[index(s)];
        const bool blank = edit->text().isEmpty();
        if (edit->font() != (blank ? hintFont : digitFont))
            edit->setFont(blank ? hintFont : digitFont);
        const QFontMetrics fm(blank ? hintFont : digitFont);
        const double target = fm.horizontalAdvance(blank ? edit->placeholderText() : edit->text()) + 4;
        AnimatedValue* width = widths_[index(s)];
        // Zero marks a segment that was never sized; it takes its width at once, and only later
        // changes are animated.
        if (width->value() == 0)
            width->jumpTo(target);
        else if (width->target() != target)
            width->animateTo(target);
    }
}

void DateInputField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette p = Qv2Palette::of(this);
    const double w = borderWidth();
    // A stroke is centred on its path, so the box shrinks by half the pen width to keep the border
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    painter.setPen(QPen(borderColor(), w));
    painter.setBrush(p.btnGhostBg());
    painter.drawRoundedRect(box, 10, 10);
}

void DateInputField::mousePressEvent(QMouseEvent* e)
{
    QWidget::mousePressEvent(e);
    // A press on the frame goes to the first segment still short of digits, or to the end of the
    // day when all are full.
    focusFirstGap();
}

void DateInputField::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // The locale matters as well as the look, since restyle() also sets the placeholders and the
    // calendar button's texts.
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::LocaleChange
        || e->type() == QEvent::FontChange)
        restyle();
}

} // namespace orv
