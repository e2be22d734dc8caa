/*
 * Turns clicks, typing and Escape into events for PatientsBloc and redraws itself from the state
 * that comes back. Input handlers do not switch the mode themselves: they add an event, the bloc
 * reports a new state, and follow() compares it with searchMode_ and calls applyMode() on a
 * change. Two animated values drive the look, one the width of the side slots and the other the
 * border of the box. The quiet_ flag marks the bar's own changes to the field, so that they are
 * not sent on as searches.
 */
#include "features/patients/presentation/widgets/patients_search_bar.h"

#include "features/patients/presentation/state/patients_bloc.h"
#include "features/patients/presentation/widgets/patients_sort_menu.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

namespace orv {

namespace {

const AppLocalizations& patientsSearchBarTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }

QColor patientsSearchBarAccent() { return QColor::fromRgba(brand::primary); }

constexpr int kGap = 10;

// The box around the field: its border follows search mode.
class FieldFrame : public QWidget {
public:
    // The painter reads the owner's members when it runs, so a theme or border change needs just
    // an update() of this widget.
    FieldFrame(std::function<void(QPainter&, const QRect&)> paint, QWidget* parent)
        : QWidget(parent), paint_(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paint_(p, rect());
    }

private:
    std::function<void(QPainter&, const QRect&)> paint_;
};

} // namespace

PatientsSearchBar::PatientsSearchBar(PatientsBloc& bloc, bool dark, QWidget* parent)
    : QWidget(parent), bloc_(&bloc), dark_(dark)
{
    setObjectName(QStringLiteral("PatientsSearchBar"));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The slots hold their control plus the gap, and shrink to nothing.
    backSlot_ = new QWidget(this);
    auto* backRow = new QHBoxLayout(backSlot_);
    backRow->setContentsMargins(0, 0, 0, 0);
    backRow->setSpacing(0);
    // The colours are looked up from dark_ at each paint and not captured, so setDark() has only
    // to repaint.
    back_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool hovered, bool) {
        const Qv2Palette pal(dark_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(pal.searchBorder(), 1));
        p.setBrush(hovered ? pal.hover() : pal.card());
        p.drawEllipse(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
        // The chevron points to the start of the line.
        const QString chevron = layoutDirection() == Qt::RightToLeft ? icons::chevronRight() : icons::chevronLeft();
        paintIcon(p, chevron, QRectF(r.center().x() - 11 + 0.5, r.center().y() - 11 + 0.5, 22, 22), pal.text());
    }, backSlot_);
    back_->setObjectName(QStringLiteral("patientsSearchBack"));
    back_->setFixedSize(kHeight, kHeight);
    back_->setOnTap([this] {
        if (bloc_)
            bloc_->add(PatientsSearchModeExited{});
    });
    // Lets Escape leave search mode while the back button has the focus as well.
    back_->installEventFilter(this);
    backRow->addWidget(back_);
    backRow->addSpacing(kGap);
    backSlot_->setFixedWidth(0);
    row->addWidget(backSlot_);

    // This painter uses border_, which is created at the end of the constructor. It must not run
    // before that, so nothing in the constructor may force a repaint of the box.
    box_ = new FieldFrame([this](QPainter& p, const QRect& r) {
        const Qv2Palette pal(dark_);
        const double t = border_->value();
        // The stroke grows with the blend: t = 0 gives a width of 1 and an inset of 0.5, t = 1
        // gives 1.5 and 0.75. Insetting by half the stroke keeps its outer edge inside the widget,
        // where it is not clipped.
        const double width = 1.0 + 0.5 * t;
        const double inset = width / 2;
        paintBox(p, QRectF(r).adjusted(inset, inset, -inset, -inset), 16, pal.card(),
                 blendColors(pal.searchBorder(), patientsSearchBarAccent(), t), width);
    }, this);
    box_->setObjectName(QStringLiteral("patientsSearchBox"));
    box_->setCursor(Qt::IBeamCursor);
    box_->installEventFilter(this);
    auto* boxRow = new QHBoxLayout(box_);
    boxRow->setContentsMargins(16, 0, 6, 0);
    boxRow->setSpacing(10);
    auto* icon = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        p.setRenderHint(QPainter::Antialiasing);
        paintIcon(p, QStringLiteral("search"), QRectF(r), Qv2Palette(dark_).muted());
    }, box_);
    icon->setFixedSize(20, 20);
    // A press on the icon goes to box_ beneath it, whose event filter then enters search mode.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    boxRow->addWidget(icon);
    field_ = new QLineEdit(box_);
    field_->setObjectName(QStringLiteral("patientsSearchField"));
    field_->setFrame(false);
    // The field starts as it is outside search mode: not editable and not reachable by Tab.
    // applyMode() lifts both limits.
    field_->setReadOnly(true);
    field_->setFocusPolicy(Qt::NoFocus);
    field_->setInputMethodHints(Qt::ImhNoPredictiveText);
    field_->installEventFilter(this);
    // textChanged also fires when code changes the text, which is why the clear() calls in this
    // class are wrapped in quiet_.
    connect(field_, &QLineEdit::textChanged, this, &PatientsSearchBar::onEdited);
    boxRow->addWidget(field_, 1);
    clear_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool hovered, bool) {
        const Qv2Palette pal(dark_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(hovered ? pal.btnHover() : pal.hover());
        p.drawEllipse(QRectF(r).adjusted(6, 6, -6, -6));
        paintIcon(p, icons::close(), QRectF(r.center().x() - 8 + 0.5, r.center().y() - 8 + 0.5, 16, 16), pal.text());
    }, box_);
    clear_->setObjectName(QStringLiteral("patientsSearchClear"));
    clear_->setFixedSize(44, 44);
    clear_->setOnTap([this] {
        // Without the flag, emptying the field would send a PatientsSearchChanged with empty text
        // ahead of the PatientsSearchCleared below.
        quiet_ = true;
        field_->clear();
        quiet_ = false;
        clear_->hide();
        if (bloc_)
            bloc_->add(PatientsSearchCleared{});
        // The user stays in search mode after clearing, so the caret goes back to the field for
        // the next query.
        field_->setFocus(Qt::OtherFocusReason);
    });
    clear_->hide();
    boxRow->addWidget(clear_);
    row->addWidget(box_, 1);

    sortSlot_ = new QWidget(this);
    auto* sortRow = new QHBoxLayout(sortSlot_);
    sortRow->setContentsMargins(0, 0, 0, 0);
    sortRow->setSpacing(0);
    sortRow->addSpacing(kGap);
    const PatientsLoaded* loaded = bloc.state().loaded();
    // The menu only reports the choice. Its face changes when the new sort comes back through
    // follow().
    sort_ = new PatientsSortMenu(dark_, kHeight, loaded ? loaded->sort : PatientsSort::defaultOrder,
                                 [this](PatientsSort sort) {
                                     if (bloc_)
                                         bloc_->add(PatientsSortChanged{sort});
                                 },
                                 sortSlot_);
    sortRow->addWidget(sort_);
    row->addWidget(sortSlot_);

    // Created after both slots and their controls, because applySlots() touches all of them.
    slide_ = new AnimatedValue(this, 0, kSlideMs, QEasingCurve::OutCubic, [this](double) { applySlots(); });
    border_ = new AnimatedValue(this, 0, kBorderMs, QEasingCurve::OutCubic, [this](double) { box_->update(); });

    connect(&bloc, &StateHolderBase::stateChanged, this, &PatientsSearchBar::follow);
    refreshTexts();
    applySlots();
    // Picks up a bloc that is already in search mode, since no state change would announce it.
    follow();
}

// setFixedWidth() sets the maximum width too, so this reads the width applySlots() gave last,
// whether or not a layout pass has run. Halfway through a slide both this and sortShown() are
// true.
bool PatientsSearchBar::backShown() const { return backSlot_->maximumWidth() > 0; }
bool PatientsSearchBar::sortShown() const { return sortSlot_->maximumWidth() > 0; }

void PatientsSearchBar::setDark(bool dark)
{
    dark_ = dark;
    sort_->setDark(dark);
    // The field keeps copies of the colours in its palette, so a repaint alone would leave it in
    // the old theme.
    refreshTexts();
    for (QWidget* w : findChildren<QWidget*>())
        w->update();
    update();
}

// Runs on each state change. A bloc that is gone or not loaded counts as the default sort with
// search mode off.
void PatientsSearchBar::follow()
{
    const PatientsLoaded* loaded = bloc_ ? bloc_->state().loaded() : nullptr;
    sort_->setCurrent(loaded ? loaded->sort : PatientsSort::defaultOrder);
    // Done before the early return because a new sort changes the menu's label, and with it the
    // width its slot needs, even when the mode stays the same.
    applySlots();
    const bool on = loaded && loaded->searchMode;
    if (on == searchMode_)
        return;
    // Set before applyMode(), which reads the flag to know which way to go.
    searchMode_ = on;
    applyMode();
}

void PatientsSearchBar::applyMode()
{
    // Both values start from where they are now, so a quick change of mode turns the slide round
    // midway.
    slide_->animateTo(searchMode_ ? 1 : 0);
    border_->animateTo(searchMode_ ? 1 : 0);
    field_->setReadOnly(!searchMode_);
    box_->setCursor(searchMode_ ? Qt::IBeamCursor : Qt::PointingHandCursor);
    field_->setCursor(searchMode_ ? Qt::IBeamCursor : Qt::PointingHandCursor);
    if (searchMode_) {
        field_->setFocusPolicy(Qt::StrongFocus);
        // After this frame, if the bar is still shown.
        QPointer<PatientsSearchBar> self(this);
        // The mode may have ended or the bar been hidden by the time the event loop gets here, so
        // both are checked again before the focus is taken.
        QTimer::singleShot(0, this, [self] {
            if (self && self->searchMode_ && self->isVisible())
                self->field_->setFocus(Qt::OtherFocusReason);
        });
    } else {
        // Leaving search mode empties the field without a search. onEdited() would already stop at
        // searchMode_, which is false by now, and quiet_ states the same intent at the call.
        quiet_ = true;
        field_->clear();
        quiet_ = false;
        field_->clearFocus();
        // Keeps Tab from landing on a read-only field.
        field_->setFocusPolicy(Qt::NoFocus);
        clear_->hide();
    }
}

void PatientsSearchBar::applySlots()
{
    // 0: outside search mode (sort shown), 1: in it (back shown).
    const double t = slide_->value();
    // The gap is part of each slot and closes with it. With a sort menu 120 wide, t = 0.5 gives
    // the back slot round(0.5 * 66) = 33 and the sort slot round(0.5 * 130) = 65.
    backSlot_->setFixedWidth(int(std::round(t * (kHeight + kGap))));
    const int sortWidth = sort_->sizeHint().width() + kGap;
    sortSlot_->setFixedWidth(int(std::round((1 - t) * sortWidth)));
    // A control whose slot is fully closed is hidden as well, so it cannot take the focus or a
    // click.
    back_->setVisible(t > 0);
    sort_->setVisible(t < 1);
}

void PatientsSearchBar::onEdited(const QString& text)
{
    // Comes before the guards so that the button follows the text on quiet changes too.
    clear_->setVisible(searchMode_ && !text.isEmpty());
    if (quiet_ || !searchMode_ || !bloc_)
        return;
    // Sent for each edit as it happens; no delay is added here.
    bloc_->add(PatientsSearchChanged{text});
}

void PatientsSearchBar::refreshTexts()
{
    const AppLocalizations& l10n = patientsSearchBarTexts(this);
    const Qv2Palette pal(dark_);
    field_->setPlaceholderText(l10n.patientsSearchFieldHint());
    field_->setFont(qv2Text(this, {.size = 14.5, .weight = weight::medium}).font(font()));
    QPalette colours = field_->palette();
    // Lets the fill painted by box_ show through the field.
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, pal.text());
    colours.setColor(QPalette::PlaceholderText, pal.muted());
    field_->setPalette(colours);
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    back_->setToolTip(l10n.patientsBack());
    back_->setAccessibleName(l10n.patientsBack());
    clear_->setToolTip(l10n.patientsClearSearch());
    clear_->setAccessibleName(l10n.patientsClearSearch());
}

// Watches the back button, the box and the field. Returning true swallows the event, so the press
// that enters search mode never reaches the line edit; once in search mode presses pass through
// and place the caret as usual.
bool PatientsSearchBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && (watched == field_ || watched == box_) && !searchMode_) {
        // The only way into search mode; the state holder refuses it while
        // the list is not loaded.
        if (bloc_)
            bloc_->add(PatientsSearchModeEntered{});
        return true;
    }
    // Taken before the line edit sees it. The mode ends later, when the bloc's new state reaches
    // follow().
    if (event->type() == QEvent::KeyPress && searchMode_
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (bloc_)
            bloc_->add(PatientsSearchModeExited{});
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PatientsSearchBar::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange)
        refreshTexts();
    // The chevron is chosen from the layout direction while painting, so it has to be painted
    // again.
    if (e->type() == QEvent::LayoutDirectionChange)
        back_->update();
}

} // namespace orv
