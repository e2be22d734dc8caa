/*
 * Runs the row of code boxes and reports the code when all are filled. A user edit goes through
 * onChanged, which reduces the text to ASCII digits, lets spread write them into the boxes and
 * move the focus, then calls notify to compare the joined value with the last one reported.
 * Backspace in an empty box takes its own path through eventFilter. OtpController reaches the
 * boxes through a pointer that the input sets in its constructor and takes back in its destructor.
 */
#include "features/auth/presentation/widgets/otp_input.h"

#include "features/auth/presentation/widgets/digits_validator.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
namespace orv {

namespace {

QString asciiDigits(const QString& text)
{
    QString out;
    for (QChar c : latinizeDigits(text)) {
        if (c >= u'0' && c <= u'9')
            out.append(c);
    }
    return out;
}

} // namespace

void OtpController::clear()
{
    if (input_)
        input_->clearAll();
}

void OtpController::focus()
{
    if (input_)
        input_->focusFirst();
}

QString OtpController::value() const { return input_ ? input_->value() : QString(); }

OtpInput::OtpInput(std::function<void(const QString&)> onCompleted, OtpController& controller, QWidget* parent)
    : QWidget(parent), onCompleted_(std::move(onCompleted)), controller_(&controller)
{
    // The code reads left to right in both languages.
    keepLeftToRight(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    row->addStretch(1);
    for (int i = 0; i < kLength; ++i) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("otpBox%1").arg(i));
        box->setFixedSize(kBoxWidth, kBoxHeight);
        box->setAlignment(Qt::AlignCenter);
        box->setValidator(new DigitsOnlyValidator(box));
        box->setInputMethodHints(Qt::ImhDigitsOnly);
        box->setContextMenuPolicy(Qt::DefaultContextMenu);
        box->installEventFilter(this);
        // textEdited fires for user edits only, so the setText and clear calls made here do not
        // lead back into onChanged.
        connect(box, &QLineEdit::textEdited, this, [this, i] { onChanged(i); });
        boxes_[std::size_t(i)] = box;
        row->addWidget(box);
    }
    row->addStretch(1);
    controller_->input_ = this;
    restyle();
    // focusFirst does nothing while the input is hidden, as it still is during construction, so
    // the first focus waits for the event loop.
    QTimer::singleShot(0, this, [this] { focusFirst(); });
}

OtpInput::~OtpInput()
{
    // A newer input may have registered with the same controller; its entry must stay.
    if (controller_->input_ == this)
        controller_->input_ = nullptr;
}

QString OtpInput::value() const
{
    QString joined;
    for (QLineEdit* b : boxes_)
        joined += b->text();
    return latinizeDigits(joined);
}

void OtpInput::clearAll()
{
    for (QLineEdit* b : boxes_)
        b->clear();
    // Clearing the boxes in code does not run notify, so the memory is reset by hand; otherwise
    // the same code pasted again would go unreported.
    lastReported_.clear();
    focusFirst();
}

void OtpInput::focusFirst()
{
    if (!isVisible() || !isEnabled())
        return;
    // Setting the focus on a box that already has it changes nothing, so the keyboard is asked for
    // directly.
    if (boxes_[0]->hasFocus())
        QGuiApplication::inputMethod()->show();
    else
        boxes_[0]->setFocus(Qt::OtherFocusReason);
}

void OtpInput::onChanged(int i)
{
    // The box may hold more than one digit for a moment: typing 7 behind a 5 gives "57", which
    // fills this box and the next. Six digits or more count as a whole code and start at the first
    // box, wherever they were pasted.
    const QString digits = asciiDigits(boxes_[std::size_t(i)]->text());
    if (digits.isEmpty())
        boxes_[std::size_t(i)]->clear();
    else
        spread(digits.size() >= kLength ? 0 : i, digits);
    notify();
}

void OtpInput::spread(int start, const QString& digits)
{
    // The last box written. "57" from box 2 fills boxes 2 and 3 and moves the focus to box 4,
    // counting from 0; digits past the final box are dropped.
    int last = start - 1;
    for (int k = 0; k < digits.size() && start + k < kLength; ++k) {
        last = start + k;
        boxes_[std::size_t(last)]->setText(digits.mid(k, 1));
    }
    if (last >= kLength - 1) {
        // Complete: no box keeps the focus, wherever the paste landed.
        for (QLineEdit* b : boxes_)
            b->clearFocus();
    }
    else if (last >= 0)
        boxes_[std::size_t(last + 1)]->setFocus(Qt::OtherFocusReason);
}

void OtpInput::notify()
{
    const QString code = value();
    if (code.size() >= kLength) {
        if (code != lastReported_) {
            lastReported_ = code;
            if (onCompleted_)
                onCompleted_(code);
        }
    } else {
        // An incomplete code forgets the report, so refilling the emptied box with the same digit
        // reports again.
        lastReported_.clear();
    }
}

bool OtpInput::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace) {
        // Starts at 1 because the first box has none before it. Returning true below keeps the key
        // from the line edit.
        for (int i = 1; i < kLength; ++i) {
            if (watched == boxes_[std::size_t(i)] && boxes_[std::size_t(i)]->text().isEmpty()) {
                boxes_[std::size_t(i - 1)]->clear();
                boxes_[std::size_t(i - 1)]->setFocus(Qt::OtherFocusReason);
                notify();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OtpInput::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange || e->type() == QEvent::PaletteChange || e->type() == QEvent::FontChange
        || e->type() == QEvent::LocaleChange)
        restyle();
}

void OtpInput::restyle()
{
    const Qv2Palette pal = Qv2Palette::of(this);
    const QColor digit = isEnabled() ? pal.heading() : pal.mutedLight();
    const QFont f = qv2Text(this, {.size = 20, .weight = weight::bold}).font(font());
    const QString css = QStringLiteral(
                            "QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 12px; }"
                            "QLineEdit:focus { border: 1.5px solid %4; }")
                            .arg(pal.btnGhostBg().name(QColor::HexArgb), digit.name(QColor::HexArgb),
                                 pal.btnGhostBorder().name(QColor::HexArgb),
                                 QColor::fromRgba(brand::primary).name(QColor::HexArgb));
    const auto& l10n = AppLocalizations::of(locale());
    for (int i = 0; i < kLength; ++i)
        boxes_[std::size_t(i)]->setAccessibleName(
            StringLocalization::toLocalized(l10n.loginCodeDigitName(i + 1, kLength), locale()));
    for (QLineEdit* b : boxes_) {
        b->setFont(f);
        b->setStyleSheet(css);
    }
}

} // namespace orv
