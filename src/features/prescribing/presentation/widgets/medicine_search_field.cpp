/*
 * Runs a wrapping text input that searches drug names while it is typed in, and floats a result
 * card under it. An edit goes through onTextEdited to the cubit and to the owner's onChanged; the
 * cubit's stateChanged then refreshes an open card. syncOverlay chooses between showing and
 * removing the card from focused_, the text and the field's visibility, and both the queued call
 * after a focus gain and the delayed one after a loss end there. The card is a child of the
 * window, not of the field, so event filters keep it in place and the field has to delete it.
 */
#include "features/prescribing/presentation/widgets/medicine_search_field.h"

#include "core/widgets/qv2_widgets/field_look.h"
#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "features/prescribing/presentation/widgets/medicine_search_dropdown.h"
#include "features/prescribing/presentation/widgets/prescribing_bits.h"

#include "core/di/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/navigator.h"
#include "core/widgets/qv2_widgets/language_follow.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

namespace orv {

namespace {

constexpr int kMedicineSearchFieldMaxLines = 4;
constexpr int kMinBoxHeight = 32;

// The rounded box around the input; its border follows the focus.
class FieldBox final : public QWidget {
public:
    using QWidget::QWidget;
    void setColors(QColor fill, QColor border)
    {
        fill_ = fill;
        border_ = border;
        update();
    }
    QColor border() const { return border_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, rect(), 8, fill_, border_);
    }

private:
    QColor fill_, border_;
};

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

} // namespace

// The factory captures the locator by reference, so the locator must still exist when makeCubit is
// called; the field calls it once, in its constructor.
MedicineSearchFieldServices medicineSearchFieldServices(ServiceLocator& locator)
{
    return {[&locator] { return locator.get<MedicineSearchCubit>(); }, locator.get<TimerSource>()};
}

// Order matters here: initialText is set before textChanged is connected, so it neither starts a
// search nor reaches onChanged. blurSync_ is built from *timers_, which works because the header
// declares timers_ first.
MedicineSearchField::MedicineSearchField(const QString& initialText, const QString& label, bool darkMode,
                                         std::function<void(const QString&)> onChanged,
                                         std::function<void(const Medicine&)> onSelected,
                                         MedicineSearchFieldServices services, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)), onSelected_(std::move(onSelected)),
      cubit_(services.makeCubit()), dark_(darkMode), labelText_(label), timers_(std::move(services.timers)),
      blurSync_(*timers_)
{
    setObjectName(QStringLiteral("medicineSearchField"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    column->addWidget(label_);

    box_ = new FieldBox(this);
    box_->setMinimumHeight(kMinBoxHeight);
    auto* row = new QHBoxLayout(box_);
    row->setContentsMargins(10, 4, 6, 4);
    row->setSpacing(6);
    magnifier_ = new IconBox(QStringLiteral("search"), 16, QColor(), box_);
    row->addWidget(magnifier_, 0, Qt::AlignVCenter);

    edit_ = new QPlainTextEdit(box_);
    edit_->setObjectName(QStringLiteral("medicineSearchInput"));
    edit_->setFrameShape(QFrame::NoFrame);
    edit_->setTabChangesFocus(true);
    edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->document()->setDocumentMargin(2);
    edit_->viewport()->setAutoFillBackground(false);
    edit_->setPlainText(initialText);
    edit_->moveCursor(QTextCursor::End);
    edit_->installEventFilter(this);
    row->addWidget(edit_, 1, Qt::AlignVCenter);

    clear_ = new Qv2HoverBox(
        [this](QPainter& p, const QRect& r, bool hovered, bool) {
            const Qv2Palette pal(dark_);
            p.setRenderHint(QPainter::Antialiasing);
            if (hovered)
                paintBox(p, r, r.height() / 2.0, pal.hover());
            paintIcon(p, icons::close(), QRectF(r).adjusted(5, 5, -5, -5), pal.muted());
        },
        box_);
    clear_->setObjectName(QStringLiteral("medicineSearchClear"));
    labelIcon(clear_, [c = clear_] { return AppLocalizations::of(c->locale()).clearTooltip(); });
    clear_->setFixedSize(24, 24);
    clear_->setFocusPolicy(Qt::NoFocus);
    clear_->setOnTap([this] { clearText(); });
    row->addWidget(clear_, 0, Qt::AlignVCenter);
    column->addWidget(box_);

    connect(edit_, &QPlainTextEdit::textChanged, this, [this] { onTextEdited(); });
    // The box grows with the wrapped lines, up to four.
    connect(edit_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitHeight(); });
    connect(cubit_.get(), &StateHolderBase::stateChanged, this, [this] {
        if (dropdown_)
            syncOverlay();
    });
    reapplyOnLanguageChange(this, [this] {
        if (dropdown_)
            syncOverlay();
    });
    box_->installEventFilter(this);
    // Installed on the application to see presses outside the field too, which is how a click
    // elsewhere closes the card.
    qApp->installEventFilter(this);
    restyle();
    fitHeight();
}

// The filters and the timer go first so that they cannot call back into a half-destroyed field.
// The card is deleted by hand because the window is its parent, not this widget.
MedicineSearchField::~MedicineSearchField()
{
    qApp->removeEventFilter(this);
    watchAncestors(false);
    blurSync_.stop();
    delete dropdown_.data();
    cubit_->close();
}

QString MedicineSearchField::text() const { return edit_->toPlainText(); }

bool MedicineSearchField::shouldShow() const { return focused_ && !text().trimmed().isEmpty(); }

void MedicineSearchField::setDarkMode(bool dark)
{
    if (dark == dark_)
        return;
    dark_ = dark;
    restyle();
    if (dropdown_)
        syncOverlay();
}

QColor MedicineSearchField::borderColor() const { return static_cast<FieldBox*>(box_)->border(); }

void MedicineSearchField::restyle()
{
    const Qv2Palette pal(dark_);
    applyTextStyle(label_, qv2Text(this, {.size = 11, .weight = weight::semibold, .color = &Qv2Palette::muted,
                                         .letterSpacing = 0.4}));
    // Upper-casing leaves Arabic as it is.
    label_->setText(labelText_.toUpper());
    label_->setVisible(!labelText_.isEmpty());
    static_cast<FieldBox*>(box_)->setColors(pal.card(), focused_ ? QColor::fromRgba(brand::primary) : pal.searchBorder());
    magnifier_->setColor(pal.muted());
    const auto& l = AppLocalizations::of(locale());
    edit_->setPlaceholderText(l.medicineSearchHint());
    edit_->setFont(qv2Text(this, {.size = 13.5}).font(font()));
    // The box draws the frame; the application's field frame would draw a second one inside it.
    makeBareField(edit_);
    // Any name starts at the start edge of the screen's direction.
    QTextOption option = edit_->document()->defaultTextOption();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // AlignAbsolute stops Qt from mirroring left and right again for the text's own direction, so
    // a Latin name on a right-to-left screen still starts at the right.
    option.setAlignment(Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    edit_->document()->setDefaultTextOption(option);
    clear_->setVisible(!text().isEmpty());
    clear_->update();
}

// Counts laid-out lines, not paragraphs: a name wrapped onto two lines with a line spacing of 18
// gives 2 * 18 + 4 for the document margins + 2 = 42 pixels. A block without lines yet counts as
// one, so an empty input keeps one line of height.
void MedicineSearchField::fitHeight()
{
    int lines = 0;
    for (QTextBlock b = edit_->document()->begin(); b.isValid(); b = b.next())
        lines += b.layout() ? qMax(1, b.layout()->lineCount()) : 1;
    lines = qBound(1, lines, kMedicineSearchFieldMaxLines);
    const QFontMetrics fm(edit_->font());
    const int margin = int(2 * edit_->document()->documentMargin());
    edit_->setFixedHeight(lines * fm.lineSpacing() + margin + 2);
    edit_->setVerticalScrollBarPolicy(lines >= kMedicineSearchFieldMaxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

// Replaces the text with no search and no onChanged: settingText_ makes onTextEdited return at
// once, so the cross and the height, which it would have updated, are set here. Callers report the
// change themselves.
void MedicineSearchField::setTextSilently(const QString& text)
{
    settingText_ = true;
    edit_->setPlainText(text);
    edit_->moveCursor(QTextCursor::End);
    settingText_ = false;
    clear_->setVisible(!text.isEmpty());
    fitHeight();
}

// Strips line breaks before passing the text on, so the cubit and the owner get the same
// single-line string. The overlay is synced last, when the cubit has already been given the new
// query.
void MedicineSearchField::onTextEdited()
{
    if (settingText_)
        return;
    QString text = edit_->toPlainText();
    if (std::any_of(text.cbegin(), text.cend(), isLineBreak)) {
        // A pasted line break goes; the caret keeps its place among the rest.
        const int caret = edit_->textCursor().position();
        // Breaks before the caret shift it left: pasting "ab\ncd" leaves the caret at 5, one break
        // precedes it, so it lands at 4, the end of "abcd".
        int removedBefore = 0;
        for (int i = 0; i < qMin(caret, int(text.size())); ++i)
            removedBefore += isLineBreak(text.at(i)) ? 1 : 0;
        text.removeIf(isLineBreak);
        // setPlainText emits textChanged again; the flag keeps that nested call from running the
        // whole handler a second time.
        settingText_ = true;
        edit_->setPlainText(text);
        QTextCursor c = edit_->textCursor();
        c.setPosition(qBound(0, caret - removedBefore, int(text.size())));
        edit_->setTextCursor(c);
        settingText_ = false;
    }
    clear_->setVisible(!text.isEmpty());
    fitHeight();
    cubit_->queryChanged(text);
    if (onChanged_)
        onChanged_(text);
    syncOverlay();
}

// Brings the card in line with the current state, so repeated calls do no harm: it creates,
// refreshes or removes the card as needed. Without a window to host it nothing is created, and the
// next call tries again.
void MedicineSearchField::syncOverlay()
{
    if (!isVisible() || !shouldShow()) {
        removeOverlay();
        return;
    }
    if (!dropdown_) {
        QWidget* window = RootNavigator::windowFor(this);
        if (!window)
            return;
        dropdown_ = new MedicineSearchDropdown(
            window, {[this](const Medicine& m) { select(m); }, [this] { useAsTyped(); }});
        watchAncestors(true);
    }
    // The overlay is the window's child: it speaks the field's language,
    // the one after a switch too.
    dropdown_->setLocale(locale());
    dropdown_->setLayoutDirection(layoutDirection());
    dropdown_->show(cubit_->state(), text(), dark_);
    placeOverlay();
}

// Maps the box into the coordinates of the card's parent window. A hidden box only hides the card,
// so a later call can bring it back without rebuilding it.
void MedicineSearchField::placeOverlay()
{
    if (!dropdown_)
        return;
    if (!box_->isVisible()) {
        dropdown_->hide();
        return;
    }
    QWidget* window = dropdown_->parentWidget();
    dropdown_->place(QRect(box_->mapTo(window, QPoint(0, 0)), box_->size()));
    // The base-class show() is named because the dropdown declares its own show() with arguments,
    // which hides it.
    if (!dropdown_->isVisible())
        dropdown_->QWidget::show();
    dropdown_->raise();
}

void MedicineSearchField::removeOverlay()
{
    watchAncestors(false);
    // Cleared first: deleting it sends events to the watched widgets, and
    // the filter must not find a dropdown that is half gone.
    MedicineSearchDropdown* gone = dropdown_.data();
    dropdown_ = nullptr;
    delete gone;
}

// Drops the old filters first, so calling it again does not double them and picks up a changed
// parent chain. The QPointers cover ancestors destroyed in the meantime.
void MedicineSearchField::watchAncestors(bool on)
{
    for (const auto& w : std::as_const(watched_))
        if (w)
            w->removeEventFilter(this);
    watched_.clear();
    if (!on)
        return;
    // The dropdown follows the box when anything above it moves or resizes.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        w->installEventFilter(this);
        watched_.append(w);
        if (w->isWindow())
            break;
    }
}

// Runs inside a callback from the card, so it must not delete the card here. clearFocus starts the
// blur delay through eventFilter, and syncOverlay removes the card when it ends; until then the
// card shows the cleared search.
void MedicineSearchField::select(const Medicine& medicine)
{
    setTextSilently(medicine.name);
    cubit_->clear();
    if (onSelected_)
        onSelected_(medicine);
    // The dropdown goes once the focus change has been seen, like any blur.
    edit_->clearFocus();
    if (dropdown_) {
        dropdown_->show(cubit_->state(), text(), dark_);
        placeOverlay();
    }
}

// The text stays as it is and onChanged is not called, since onTextEdited already reported it
// while it was typed.
void MedicineSearchField::useAsTyped()
{
    cubit_->clear();
    edit_->clearFocus();
    if (dropdown_) {
        dropdown_->show(cubit_->state(), text(), dark_);
        placeOverlay();
    }
}

void MedicineSearchField::clearText()
{
    setTextSilently(QString());
    cubit_->clear();
    if (onChanged_)
        onChanged_(QString());
    syncOverlay();
}

// Closes at once instead of after kCloseDelay. The blur timer that clearFocus starts still runs,
// but its syncOverlay then finds the field unfocused and nothing left to remove.
void MedicineSearchField::dismiss()
{
    if (!dropdown_ && !focused_)
        return;
    edit_->clearFocus();
    focused_ = false;
    removeOverlay();
    restyle();
}

bool MedicineSearchField::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == edit_) {
        if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
            focused_ = type == QEvent::FocusIn;
            restyle();
            if (focused_) {
                blurSync_.stop();
                // After the frame that shows the focus.
                QMetaObject::invokeMethod(this, [this] { syncOverlay(); }, Qt::QueuedConnection);
            } else {
                // The delayed call checks again rather than simply removing: focus that returns
                // within 150 ms stops the timer and the card stays.
                blurSync_.start(kCloseDelay, [this] { syncOverlay(); });
            }
        } else if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape) {
                // Read before dismiss() resets both. An Escape with nothing open is passed on, so
                // an enclosing dialog can still react to it.
                const bool open = dropdown_ || focused_;
                dismiss();
                return open;
            }
            // One name: Enter neither breaks the line nor submits.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return true;
        }
        return false;
    }
    // isWidgetType() matters because the application filter also sees events for objects that are
    // not widgets, and the window() check below needs a widget. The press is not swallowed: it
    // closes the card and still reaches what was clicked.
    if (type == QEvent::MouseButtonPress && (dropdown_ || focused_) && watched->isWidgetType()) {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        const bool inField = rect().contains(mapFromGlobal(global));
        bool inDropdown = false;
        if (dropdown_) {
            QWidget* window = dropdown_->parentWidget();
            // The pressed widget must share the card's window, or a press in a dialog lying over
            // the card would count as inside it.
            inDropdown = dropdown_->isVisible() && dropdown_->cardGeometry().contains(window->mapFromGlobal(global))
                && static_cast<QWidget*>(watched)->window() == window;
        }
        if (!inField && !inDropdown)
            dismiss();
        return false;
    }
    // isNull(), not the pointer: these events also come while the dropdown
    // is being destroyed, when it is no longer a dropdown to cast to.
    if (!dropdown_.isNull() && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::LayoutRequest)
        && (watched == box_ || watched_.contains(qobject_cast<QWidget*>(watched))))
        placeOverlay();
    if (watched == box_ && type == QEvent::Resize)
        fitHeight();
    return false;
}

void MedicineSearchField::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The window may be hiding its children one by one, the dropdown among
    // them: it goes once that is over.
    watchAncestors(false);
    if (dropdown_) {
        dropdown_->hide();
        dropdown_->deleteLater();
        dropdown_ = nullptr;
    }
}

void MedicineSearchField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::FontChange
        || event->type() == QEvent::LayoutDirectionChange)
        restyle();
}

} // namespace orv
