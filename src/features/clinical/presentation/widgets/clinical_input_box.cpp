/*
 * A rounded, framed single-line input built from a frameless line edit and a unit label. User
 * edits pass through an optional per-character filter in onEdited and then reach the owner through
 * onChanged; Return goes to onSubmit. The frame is painted by the box itself from two states, the
 * error flag and the line edit's focus, so a change of either has to trigger a repaint here. Hint
 * and unit are kept in options_, because restyle() writes both back whenever the locale or palette
 * changes.
 */
#include "features/clinical/presentation/widgets/clinical_input_box.h"

#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/field_look.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace orv {

ClinicalInputBox::ClinicalInputBox(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), edit_(new QLineEdit(this)), unit_(new QLabel(this))
{
    setObjectName(QStringLiteral("ClinicalInputBox"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(6);
    row->addWidget(edit_, 1);
    row->addWidget(unit_);
    unit_->setTextFormat(Qt::PlainText);
    edit_->setFrame(false);
    // The text line is shorter than the box it sits in: the whole box takes
    // the press, as it looks like one field.
    edit_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit_->setInputMethodHints(options_.keyboard);
    edit_->setText(options_.text);
    edit_->installEventFilter(this);
    // textEdited fires for user edits only, not for setText(). That lets onEdited write the
    // filtered text back without calling itself again.
    connect(edit_, &QLineEdit::textEdited, this, &ClinicalInputBox::onEdited);
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        if (options_.onSubmit)
            options_.onSubmit();
    });
    setMinimumHeight(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    restyle();
}

void ClinicalInputBox::onEdited(const QString& raw)
{
    QString text = raw;
    if (options_.allowed) {
        int cursor = edit_->cursorPosition();
        QString kept;
        for (int i = 0; i < raw.size(); ++i) {
            // Each character is matched alone, so the pattern has to describe one character, not
            // the whole text. A dropped character left of the caret pulls the caret back by one:
            // typing "a" between the digits of "72" gives "7a2" with the caret at 2, which becomes
            // "72" with the caret at 1.
            if (options_.allowed->match(QString(raw.at(i))).hasMatch())
                kept.append(raw.at(i));
            else if (i < cursor)
                --cursor;
        }
        if (kept != raw) {
            edit_->setText(kept);
            edit_->setCursorPosition(std::max(0, cursor));
        }
        text = kept;
    }
    if (options_.onChanged)
        options_.onChanged(text);
}

void ClinicalInputBox::setTextAsTyped(const QString& text)
{
    edit_->setText(text);
    edit_->setCursorPosition(int(text.size()));
    // setText() emits no textEdited, so the owner is told here. The text does not pass through the
    // allowed filter on this path.
    if (options_.onChanged)
        options_.onChanged(text);
}

void ClinicalInputBox::setHasError(bool hasError)
{
    if (hasError_ == hasError)
        return;
    hasError_ = hasError;
    update();
}

void ClinicalInputBox::setUnit(const QString& unit)
{
    options_.unit = unit;
    restyle();
}

void ClinicalInputBox::setHint(const QString& hint)
{
    options_.hint = hint;
    edit_->setPlaceholderText(hint);
}

QColor ClinicalInputBox::borderColor() const
{
    const auto p = Qv2Palette::of(this);
    // An error outranks focus: a focused box with an error stays red.
    if (hasError_)
        return p.pillRed().fg;
    return edit_->hasFocus() ? QColor::fromRgba(brand::primary) : p.btnGhostBorder();
}

double ClinicalInputBox::borderWidth() const { return hasError_ || edit_->hasFocus() ? 1.4 : 1.0; }

void ClinicalInputBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = borderWidth();
    // The pen is centred on the path, so the box shrinks by half the border width; at 1.4 that is
    // 0.7 on each side, which keeps the whole stroke inside the widget.
    const QRectF box = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    p.setPen(QPen(borderColor(), w));
    p.setBrush(Qv2Palette::of(this).btnGhostBg());
    p.drawRoundedRect(box, 10, 10);
}

void ClinicalInputBox::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        restyle();
}

void ClinicalInputBox::mousePressEvent(QMouseEvent* e)
{
    // Reached by presses beside the line edit, such as on the margins. The caret goes to the end
    // without a selection; a box already in focus keeps its caret.
    if (e->button() == Qt::LeftButton && edit_->isEnabled() && !edit_->hasFocus()) {
        edit_->setFocus(Qt::MouseFocusReason);
        edit_->end(false);
    }
    QWidget::mousePressEvent(e);
}

bool ClinicalInputBox::eventFilter(QObject* watched, QEvent* e)
{
    // Focus changes happen on the child and do not repaint this widget, yet they alter its border.
    // The event is only observed and still reaches the line edit.
    if (watched == edit_ && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, e);
}

void ClinicalInputBox::restyle()
{
    const TextStyle style = qv2Text(this, {.size = 14, .weight = weight::medium, .color = &Qv2Palette::text});
    edit_->setFont(style.font(font()));
    // The box draws the frame; the application's field frame would draw a second one inside it.
    makeBareField(edit_);
    edit_->setPlaceholderText(options_.hint);
    applyTextStyle(unit_, qv2Text(this, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted}));
    unit_->setText(options_.unit);
    // A hidden label takes no room in the row, so without a unit the line edit gets the full
    // width.
    unit_->setVisible(!options_.unit.isEmpty());
    update();
}

} // namespace orv
