/*
 * Draws the patient search box and lays its dropdown over the window beneath it. Typing leaves
 * through the callbacks, and the outcome comes back through setSearch; the field itself runs no
 * search. Focus, theme and search changes meet in syncOverlay, which creates, refreshes or removes
 * the dropdown from focused_ and search_. Most callers reach it through syncLater, so a handler
 * that is still running finishes before the dropdown's widgets are replaced. The dropdown is a
 * child of the window, not of the field, so the field must take it down when it hides or is
 * destroyed.
 */
#include "features/queue/presentation/widgets/queue_search_field_v2.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/util/iraqi_phone.h"
#include "core/widgets/qv2_widgets/field_look.h"
#include "core/widgets/qv2_widgets/language_follow.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

namespace {

// These two sizes stand in while the field has no width to measure by.
constexpr int kFallbackWidth = 420;
constexpr int kFallbackHeight = 400;
// Used both to fix the footer's height and to reserve its room in sizeHint, so the two stay in
// step.
constexpr int kFooterHeight = 48;

const AppLocalizations& searchTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }

// A square that only paints an icon. It lets mouse events through, so a press on it goes to the
// widget beneath. The painter keeps its own copies of the icon and color because it runs long
// after this call.
QWidget* iconBox(const QString& icon, int side, QColor color, QWidget* parent)
{
    auto* box = new Qv2HoverBox([icon, color](QPainter& painter, const QRect& r, bool, bool) {
        paintIcon(painter, icon, QRectF(r), color);
    }, parent);
    box->setFixedSize(side, side);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    return box;
}

// One found patient: avatar, name over phone, and the "Add" label; the
// whole row is the tap.
Qv2HoverBox* resultRow(const Patient& patient, bool dark, std::function<void()> onTap, QWidget* parent)
{
    const Qv2Palette p(dark);
    auto* row = new Qv2HoverBox([p](QPainter& painter, const QRect& r, bool hovered, bool pressed) {
        painter.setRenderHint(QPainter::Antialiasing);
        // Pressed is tested first because a row under the pointer can be hovered and pressed at
        // once, and the stronger tint has to win.
        if (pressed)
            paintBox(painter, QRectF(r), 10, withOpacity(QColor::fromRgba(brand::primary), 0.18));
        else if (hovered)
            paintBox(painter, QRectF(r), 10, p.subtleHoverBg());
    }, parent);
    row->setObjectName(QStringLiteral("queueSearchResult"));
    row->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(12);
    const QString g = patient.gender;
    const bool male = g == QLatin1String("male");
    const bool female = g == QLatin1String("female");
    // The comparison is exact: a gender other than "male" or "female", an empty one included, gets
    // the green tone here and the neutral user icon below.
    const Qv2Pill tone = male ? p.genderMale() : female ? p.genderFemale() : p.greenChip();
    const QString icon = male ? QStringLiteral("mars") : female ? QStringLiteral("venus") : QStringLiteral("user");
    auto* avatar = new Qv2HoverBox([tone, icon](QPainter& painter, const QRect& r, bool, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        paintBox(painter, QRectF(r), 10, tone.bg);
        paintIcon(painter, icon, QRectF(r.center().x() - 9, r.center().y() - 9, 18, 18), tone.fg);
    }, row);
    avatar->setFixedSize(40, 40);
    // The avatar must not catch the press, or tapping it would miss the row's handler.
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(avatar, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout();
    lines->setSpacing(2);
    auto* name = styledLabel(patient.fullName, qv2Text(row, {.size = 15, .weight = weight::bold, .color = &Qv2Palette::heading}),
                             row, {.passClicks = true});
    name->setWordWrap(true);
    // A long name wraps but is held to five lines plus 2 px, so one patient cannot fill the list.
    // With a line spacing of 20 the limit is 102 px.
    name->setMaximumHeight(QFontMetrics(name->font()).lineSpacing() * 5 + 2);
    lines->addWidget(name);
    auto* phone = styledLabel(LocalizedPhoneDisplay::toLocalizedPhone(patient.phone, row->locale()),
                              qv2Tabular(qv2Text(row, {.size = 12.5, .color = &Qv2Palette::muted})), row,
                              {.number = true, .passClicks = true});
    lines->addWidget(phone);
    layout->addLayout(lines, 1);
    const QString addText = searchTexts(row).queueSearchAdd();
    // Capturing the row's pointer is sound because the row is this label's parent and so outlives
    // it.
    auto* add = new Qv2HoverBox([p, addText, row](QPainter& painter, const QRect& r, bool hovered, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        paintBox(painter, QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 8, hovered ? p.subtleHoverBg() : QColor(Qt::transparent),
                 QColor::fromRgba(brand::primary));
        painter.setFont(qv2Text(row, {.size = 12.5, .weight = weight::bold}).font());
        painter.setPen(QColor::fromRgba(brand::primaryDark));
        painter.drawText(r, Qt::AlignCenter, addText);
    }, row);
    add->setObjectName(QStringLiteral("queueSearchAdd"));
    // Measured with the same font that the painter sets, so the text fits with 12 px to spare on
    // each side.
    add->setFixedSize(QFontMetrics(qv2Text(row, {.size = 12.5, .weight = weight::bold}).font()).horizontalAdvance(addText) + 24,
                      28);
    // The label only looks like a button: presses fall through to the row, which holds the one tap
    // handler.
    add->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(add, 0, Qt::AlignVCenter);
    row->setOnTap(std::move(onTap));
    return row;
}

} // namespace

// ---- dropdown ------------------------------------------------------------------

QueueSearchDropdownV2::QueueSearchDropdownV2(QueueSearchState state, bool dark,
                                             std::function<void(const Patient&)> onSelect,
                                             std::function<void()> onCreate, int maxHeight, QWidget* parent)
    : QWidget(parent), state_(std::move(state)), dark_(dark), onSelect_(std::move(onSelect)),
      onCreate_(std::move(onCreate)), maxHeight_(maxHeight)
{
    setObjectName(QStringLiteral("QueueSearchDropdownV2"));
    setFocusPolicy(Qt::NoFocus);
    auto* column = new QVBoxLayout(this);
    // The top margin of 6 and the bottom margin of 1 are part of the 8 px that sizeHint adds;
    // change them together.
    column->setContentsMargins(1, 6, 1, 1);
    column->setSpacing(0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area and its viewport stay unfilled so that the rounded card drawn in paintEvent
    // shows through.
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setFocusPolicy(Qt::NoFocus);
    column->addWidget(scroll_, 1);
    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("queueSearchFooterLine"));
    line->setFixedHeight(1);
    column->addWidget(line);
    const QString createText = AppLocalizations::of(locale()).queueSearchCreate();
    create_ = new Qv2HoverBox([this, createText](QPainter& painter, const QRect& r, bool hovered, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        if (hovered)
            paintBox(painter, QRectF(r).adjusted(6, 4, -6, -4), 10, withOpacity(QColor::fromRgba(brand::primary), 0.12));
        const QColor mint = QColor::fromRgba(brand::primaryDark);
        paintRow(painter, this, QRectF(r).adjusted(16, 0, -16, 0),
                 {RowPiece::icon(icons::plus(), 16, mint), RowPiece::gap(8),
                  RowPiece::text(createText, qv2Text(this, {.size = 13.5, .weight = weight::bold, .color = mint}))},
                 false);
    }, this);
    create_->setObjectName(QStringLiteral("queueSearchCreate"));
    create_->setFixedHeight(kFooterHeight);
    create_->setFocusPolicy(Qt::NoFocus);
    create_->setOnTap([this] {
        // Calling an empty std::function throws, so a missing callback is skipped; the other
        // callbacks here are guarded the same way.
        if (onCreate_)
            onCreate_();
    });
    column->addWidget(create_);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, dark ? 90 : 36));
    setGraphicsEffect(shadow);
    rebuild();
}

// Builds the whole body anew even when only the height limit changed. The preferred height may
// differ afterwards, so the caller has to set the geometry again, as syncOverlay does.
void QueueSearchDropdownV2::set(const QueueSearchState& state, bool dark, int maxHeight)
{
    state_ = state;
    dark_ = dark;
    maxHeight_ = maxHeight;
    rebuild();
}

// The 8 px are the column's margins, 6 and 1, plus the 1 px divider. A body of 300 gives 300 + 48
// + 8 = 356; under a limit of 220 the result is 220 and the body scrolls while the footer stays in
// place.
QSize QueueSearchDropdownV2::sizeHint() const
{
    const int body = body_ ? body_->sizeHint().height() : 0;
    return {QWidget::sizeHint().width(), std::min(maxHeight_, body + kFooterHeight + 8)};
}

// Collects labels only. Text drawn by a painter, such as the "Add" label and the create footer, is
// not in the list.
QStringList QueueSearchDropdownV2::texts() const
{
    QStringList out;
    if (!body_)
        return out;
    for (QLabel* label : body_->findChildren<QLabel*>())
        out << label->text();
    return out;
}

// Replaces the body with one built for the current state, theme and locale. Loading, error and
// results each have a branch; another state leaves the body empty above the footer.
void QueueSearchDropdownV2::rebuild()
{
    const Qv2Palette p(dark_);
    const AppLocalizations& l10n = AppLocalizations::of(locale());
    // These pointers belong to the old body, which is about to go, so they are dropped before
    // anything can read them.
    rows_.clear();
    if (body_)
        body_->deleteLater();
    body_ = new QWidget(scroll_);
    body_->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(8, 4, 8, 8);
    column->setSpacing(2);
    if (std::holds_alternative<QueueSearchLoading>(state_)) {
        auto* spinner = new Qv2Spinner(20, 2, body_);
        spinner->setObjectName(QStringLiteral("queueSearchSpinner"));
        spinner->setColor(QColor::fromRgba(brand::primary));
        column->addSpacing(14);
        column->addWidget(spinner, 0, Qt::AlignCenter);
        column->addSpacing(14);
    } else if (std::holds_alternative<QueueSearchError>(state_)) {
        auto* row = new QHBoxLayout();
        row->setContentsMargins(8, 14, 8, 14);
        row->setSpacing(8);
        row->addWidget(iconBox(icons::circleAlert(), 16, p.danger(), body_));
        row->addWidget(styledLabel(l10n.queueSearchError(),
                                   qv2Text(this, {.size = 13, .weight = weight::semibold, .color = &Qv2Palette::danger}), body_,
                                   {.passClicks = true}),
                       1);
        column->addLayout(row);
    } else if (const auto* results = std::get_if<QueueSearchResults>(&state_)) {
        if (results->patients.isEmpty()) {
            column->addSpacing(12);
            column->addWidget(iconBox(QStringLiteral("search-x"), 22, p.muted(), body_), 0, Qt::AlignHCenter);
            // The query is plain text inside the line: no markup of its own.
            auto* line = new QWidget(body_);
            auto* lineRow = new QHBoxLayout(line);
            lineRow->setContentsMargins(0, 6, 0, 12);
            lineRow->setSpacing(0);
            lineRow->addStretch(1);
            lineRow->addWidget(styledLabel(l10n.queueSearchNoResults() + u' ',
                                           qv2Text(this, {.size = 13, .color = &Qv2Palette::muted}), line, {.passClicks = true}));
            lineRow->addWidget(styledLabel(u'"' + results->query + u'"',
                                           qv2Text(this, {.size = 13, .weight = weight::bold, .color = &Qv2Palette::text}), line,
                                           {.passClicks = true}));
            lineRow->addStretch(1);
            column->addWidget(line);
        } else {
            auto* section = styledLabel(l10n.queueSearchSection().toUpper(),
                                        qv2Text(this, {.size = 11.5, .weight = weight::extraBold, .color = &Qv2Palette::muted,
                                                       .letterSpacing = 1.2}),
                                        body_, {.passClicks = true});
            section->setContentsMargins(10, 6, 10, 4);
            column->addWidget(section);
            // The tap handler holds its own copy of the patient, so it does not depend on state_,
            // which set may replace.
            for (const Patient& patient : results->patients) {
                Qv2HoverBox* row = resultRow(patient, dark_, [this, patient] {
                    if (onSelect_)
                        onSelect_(patient);
                }, body_);
                rows_ << row;
                column->addWidget(row);
            }
        }
    }
    // The body is stretched to fill the viewport; this takes up the spare height so the content
    // stays at the top.
    column->addStretch(1);
    // The scroll area destroys the widget it held before, so the old rows are gone from here on. A
    // rebuild run straight from a row's tap would delete that row under its own handler.
    scroll_->setWidget(body_);
    // QScrollArea::setWidget switches the background fill on, so it has to be switched off again
    // after the call.
    body_->setAutoFillBackground(false);
    if (auto* line = findChild<QWidget*>(QStringLiteral("queueSearchFooterLine")))
        line->setStyleSheet(QStringLiteral("background: %1;").arg(p.divider().name(QColor::HexArgb)));
    update();
}

void QueueSearchDropdownV2::paintEvent(QPaintEvent*)
{
    const Qv2Palette p(dark_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBox(painter, QRectF(rect()), 16, p.card(), p.cardBorder());
}

// Taps inside count as inside the field.
void QueueSearchDropdownV2::mousePressEvent(QMouseEvent* e) { e->accept(); }

// ---- field -----------------------------------------------------------------------

QueueSearchFieldV2::QueueSearchFieldV2(bool dark, Callbacks callbacks, TimerSource& timers, QWidget* parent)
    : QWidget(parent), dark_(dark), callbacks_(std::move(callbacks)), timers_(&timers), input_(new QLineEdit(this)),
      clear_(nullptr)
{
    setObjectName(QStringLiteral("QueueSearchFieldV2"));
    setFixedHeight(44);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 10, 0);
    row->setSpacing(8);
    row->addWidget(iconBox(QStringLiteral("search"), 16, Qv2Palette(dark).muted(), this));
    input_->setObjectName(QStringLiteral("queueSearchInput"));
    input_->setFrame(false);
    row->addWidget(input_, 1);
    // Reads dark_ at paint time, so a theme change needs only a repaint here.
    clear_ = new Qv2HoverBox([this](QPainter& painter, const QRect& r, bool hovered, bool) {
        const Qv2Palette p(dark_);
        paintIcon(painter, icons::close(), QRectF(r).adjusted(4, 4, -4, -4), hovered ? p.text() : p.muted());
    }, this);
    clear_->setObjectName(QStringLiteral("queueSearchClear"));
    clear_->setFixedSize(24, 24);
    clear_->setFocusPolicy(Qt::NoFocus);
    // The tap only reports; the text stays until the owner calls clearText.
    clear_->setOnTap([this] {
        if (callbacks_.onClear)
            callbacks_.onClear();
        syncLater();
    });
    clear_->hide();
    row->addWidget(clear_);
    // Only an open dropdown needs refreshing; a closed one takes the field's locale when it is
    // next created.
    reapplyOnLanguageChange(this, [this] {
        if (dropdown_)
            syncOverlay();
    });
    input_->installEventFilter(this);
    // textEdited fires for the user's edits only, while textChanged below also fires for changes
    // made in code. Reporting from the first keeps clearText silent, and the second keeps the
    // clear button right in both cases.
    connect(input_, &QLineEdit::textEdited, this, [this](const QString& text) {
        clear_->setVisible(!text.isEmpty());
        if (callbacks_.onChanged)
            callbacks_.onChanged(text);
        syncLater();
    });
    connect(input_, &QLineEdit::textChanged, this, [this](const QString& text) { clear_->setVisible(!text.isEmpty()); });
    restyle();
}

// The dropdown would otherwise outlive the field as the window's child, with callbacks that still
// point at the field.
QueueSearchFieldV2::~QueueSearchFieldV2()
{
    if (watching_)
        qApp->removeEventFilter(this);
    removeOverlay();
}

// Takes the room left under the field, less the gap and a 16 px margin, and holds it between 160
// and 520. With the field's bottom at 60 and no inset, a window of 800 leaves 720 and gives 520,
// one of 300 gives 220, and one of 200 leaves 120 and gives 160.
int QueueSearchFieldV2::dropdownMaxHeight(int windowHeight, int fieldBottom, int bottomInset)
{
    return std::clamp(windowHeight - fieldBottom - kGap - 16 - bottomInset, 160, 520);
}

QString QueueSearchFieldV2::text() const { return input_->text(); }

void QueueSearchFieldV2::clearText()
{
    input_->clear();
    clear_->hide();
}

// Stores the state at once but shows it on the next turn of the event loop, so it can be called
// from inside one of the field's own callbacks.
void QueueSearchFieldV2::setSearch(const QueueSearchState& search)
{
    search_ = search;
    syncLater();
}

void QueueSearchFieldV2::setDark(bool dark)
{
    if (dark == dark_)
        return;
    dark_ = dark;
    restyle();
    syncLater();
}

bool QueueSearchFieldV2::shouldShow() const
{
    return focused_ && !std::holds_alternative<QueueSearchIdle>(search_);
}

// Runs syncOverlay once control is back in the event loop. Several calls in a row are harmless,
// since each run works from the state as it is by then.
void QueueSearchFieldV2::syncLater()
{
    QPointer<QueueSearchFieldV2> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->syncOverlay();
    });
}

// Brings the dropdown in line with the current state. It can be run at any time: it removes,
// creates or updates as needed, and places the dropdown afresh on each run that shows it.
void QueueSearchFieldV2::syncOverlay()
{
    if (!isVisible() || !shouldShow()) {
        removeOverlay();
        return;
    }
    QWidget* host = window();
    const bool measured = width() > 0 && testAttribute(Qt::WA_WState_Visible);
    // Window coordinates, as the window is the dropdown's parent. A field 44 high whose top is at
    // 10 puts the dropdown's top at 10 + 44 + 4 = 58.
    const QPoint corner = mapTo(host, QPoint(0, height() + kGap));
    const int maxHeight = measured ? dropdownMaxHeight(host->height(), mapTo(host, QPoint(0, height())).y())
                                   : kFallbackHeight;
    const int width = measured ? this->width() : kFallbackWidth;
    if (!dropdown_) {
        dropdown_ = new QueueSearchDropdownV2(
            search_, dark_,
            [this](const Patient& patient) {
                if (callbacks_.onSelect)
                    callbacks_.onSelect(patient);
            },
            [this] {
                if (callbacks_.onCreate)
                    callbacks_.onCreate();
            },
            maxHeight, host);
        dropdown_->setLocale(locale());
        dropdown_->setLayoutDirection(layoutDirection());
    } else {
        // The overlay is the window's child: it follows the field's language.
        dropdown_->setLocale(locale());
        dropdown_->setLayoutDirection(layoutDirection());
        // Has to follow the locale, because the rebuild picks its texts by it.
        dropdown_->set(search_, dark_, maxHeight);
    }
    // The height is asked for only now, after the body has been built for the current state.
    dropdown_->setGeometry(corner.x(), corner.y(), width, dropdown_->sizeHint().height());
    dropdown_->show();
    // Keeps the dropdown above the window's other children, which it overlaps.
    dropdown_->raise();
}

// The member is cleared first, so code reached while hiding already sees no dropdown. Deletion
// waits for the event loop because the call may come from a tap inside the dropdown.
void QueueSearchFieldV2::removeOverlay()
{
    QueueSearchDropdownV2* gone = dropdown_.data();
    dropdown_ = nullptr;
    if (gone) {
        gone->hide();
        gone->deleteLater();
    }
}

// Closes at once, without the hide delay, and gives up the keyboard focus. The text and the search
// state are kept.
void QueueSearchFieldV2::dismiss()
{
    if (!focused_ && !dropdown_)
        return;
    focused_ = false;
    blur_.reset();
    // If the input had focus, this comes back through eventFilter and starts a new hide timer.
    // When that fires, focused_ is still false unless the field was entered again, and entering it
    // drops the timer.
    input_->clearFocus();
    removeOverlay();
    restyle();
}

// Serves two filters: the one on the input follows focus and Escape, and the one on the
// application notices presses elsewhere in the program.
bool QueueSearchFieldV2::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == input_) {
        if (e->type() == QEvent::FocusIn) {
            focused_ = true;
            blur_.reset();
            // Installed on the first focus and kept until the destructor. From then on the input's
            // events pass here by both filters, so the branches for them must bear running twice.
            if (!watching_) {
                qApp->installEventFilter(this);
                watching_ = true;
            }
            restyle();
            syncLater();
        } else if (e->type() == QEvent::FocusOut) {
            focused_ = false;
            restyle();
            // A click on the dropdown lands before it goes.
            blur_ = std::make_unique<ScopedTimer>(*timers_);
            // The timer does not force the dropdown shut: syncOverlay checks again, and focus
            // regained within kHideDelay has already dropped the timer.
            blur_->start(kHideDelay, [this] { syncOverlay(); });
        } else if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            dismiss();
            // Escape is used up here and does not reach the line edit.
            return true;
        }
        return false;
    }
    // Presses are also delivered to objects that are not widgets, such as the native window's
    // object; those are passed over, as the cast needs a widget.
    if (e->type() == QEvent::MouseButtonPress && watched->isWidgetType() && (focused_ || dropdown_)) {
        auto* w = static_cast<QWidget*>(watched);
        // The dropdown is tested apart because it is not a descendant of the field. Its
        // mousePressEvent must go on accepting: an ignored press is passed up to the window, which
        // would count as outside and close it.
        const bool inside = w == this || isAncestorOf(w) || (dropdown_ && (w == dropdown_ || dropdown_->isAncestorOf(w)));
        if (!inside)
            dismiss();
    }
    // The press is only observed, so the widget that was clicked still receives it.
    return false;
}

void QueueSearchFieldV2::paintEvent(QPaintEvent*)
{
    const Qv2Palette p(dark_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half of the 1.5 px outline falls outside its path, so the box is drawn in by 0.75 to keep
    // the outline from being cut at the widget's edge.
    if (focused_)
        paintBox(painter, QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, p.card(),
                 QColor::fromRgba(brand::primary), 1.5);
    else
        paintBox(painter, QRectF(rect()), 12, p.card(), p.searchBorder());
}

// Applies what depends on the locale and font and asks for a repaint, which picks up the focus and
// theme flags.
void QueueSearchFieldV2::restyle()
{
    const Qv2Palette p(dark_);
    input_->setPlaceholderText(searchTexts(this).queueSearchHint());
    input_->setAccessibleName(searchTexts(this).queueSearchHint());
    input_->setFont(qv2Text(this, {.size = 13.5}).font(font()));
    makeBareField(input_);
    update();
}

void QueueSearchFieldV2::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::LayoutDirectionChange)
        restyle();
}

// Hiding the field does not hide a child of the window, so the dropdown is removed by hand.
void QueueSearchFieldV2::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    removeOverlay();
}

} // namespace orv
