/*
 * Paints a row of pills as one widget and ties three concrete switches to their state holders. A
 * click is mapped to an index by indexAt(), checked by tap() and handed to choose(), which passes
 * the option's value to the holder. The highlight does not move on the tap itself: it follows when
 * the holder's stream reports the value and setValue() finds its index. setValue() never calls the
 * change callback, so the two directions do not feed each other.
 */
#include "features/settings/presentation/widgets/settings_segmented.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "core/l10n/app_localizations.h"
#include "core/locale/locale_cubit.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/theme/rtl.h"
#include "core/theme/theme_cubit.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace orv {

namespace {
constexpr int kPadding = 14;
constexpr double kRadius = 9;

TextStyle pillText(const QWidget* w, bool selected, const Qv2Palette& pal)
{
    return qv2Text(w, {.size = 13, .weight = weight::semibold, .color = selected ? QColor(Qt::white) : pal.btnText()});
}
} // namespace

SettingsSegmentedBase::SettingsSegmentedBase(QWidget* parent) : QWidget(parent)
{
    // Hover needs move events while no button is pressed.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The pills are not child widgets, so their labels, rectangles and taps are offered through
    // this callback, which builds the list afresh on each call.
    exposePaintedOptions(this, [this] {
        std::vector<PaintedOption> options;
        for (int i = 0; i < count(); ++i)
            options.push_back({label(i), pillRect(i), i == selected_, [this, i] { tap(i); }});
        return options;
    });
}

void SettingsSegmentedBase::setOptions(QStringList labels, int selected)
{
    labels_ = std::move(labels);
    selected_ = selected;
    // New labels can change the total width, so the layout must ask for the size again; a change
    // of selection alone only repaints.
    updateGeometry();
    update();
}

void SettingsSegmentedBase::setSelectedIndex(int index)
{
    if (index == selected_)
        return;
    // An index of -1, from a value that matches no option, leaves no pill highlighted.
    selected_ = index;
    update();
}

int SettingsSegmentedBase::pillWidth(int index) const
{
    const Qv2Palette pal = Qv2Palette::of(this);
    // Measured in the selected style for every pill; the styles differ only in colour, so
    // selecting a pill does not shift its neighbours.
    const double text = measureRow(this, {RowPiece::text(labels_.value(index), pillText(this, true, pal))}).width();
    // A text 41.2 wide becomes 42, plus 14 on each side, giving 70.
    return int(std::ceil(text)) + 2 * kPadding;
}

QSize SettingsSegmentedBase::sizeHint() const
{
    int w = 0;
    for (int i = 0; i < count(); ++i)
        w += pillWidth(i) + (i > 0 ? kGap : 0);
    return {w, kHeight};
}

// Painting, hit testing and the exposed options all use this rectangle, so they agree. With pills
// 70 and 60 wide the widget is 134 wide; the second pill starts at 74, or at 0 when mirrored right
// to left.
QRect SettingsSegmentedBase::pillRect(int index) const
{
    int x = 0;
    for (int i = 0; i < index; ++i)
        x += pillWidth(i) + kGap;
    const QRect logical(x, 0, pillWidth(index), kHeight);
    return rtl::visual(layoutDirection(), rect(), logical);
}

int SettingsSegmentedBase::indexAt(const QPoint& pos) const
{
    for (int i = 0; i < count(); ++i) {
        if (pillRect(i).contains(pos))
            return i;
    }
    // A point in the gap between two pills gives -1, which clears the hover and which tap()
    // ignores.
    return -1;
}

void SettingsSegmentedBase::tap(int index)
{
    if (index < 0 || index >= count())
        return;
    // The callback behind choose() may lead to this widget being deleted, so it is touched
    // afterwards only if the pointer is still set.
    QPointer<SettingsSegmentedBase> self(this);
    choose(index);
    if (self)
        update();
}

void SettingsSegmentedBase::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    for (int i = 0; i < count(); ++i) {
        const QRectF r = QRectF(pillRect(i)).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool selected = i == selected_;
        if (selected)
            paintBox(p, r, kRadius, QColor::fromRgba(brand::primary));
        else
            paintBox(p, r, kRadius, i == hovered_ ? pal.btnHover() : pal.btnGhostBg(), pal.btnGhostBorder());
        paintRow(p, this, QRectF(pillRect(i)), {RowPiece::text(labels_[i], pillText(this, selected, pal))});
    }
}

void SettingsSegmentedBase::mouseMoveEvent(QMouseEvent* e)
{
    const int h = indexAt(e->position().toPoint());
    if (h != hovered_) {
        hovered_ = h;
        update();
    }
}

void SettingsSegmentedBase::leaveEvent(QEvent* e)
{
    hovered_ = -1;
    update();
    QWidget::leaveEvent(e);
}

void SettingsSegmentedBase::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        tap(indexAt(e->position().toPoint()));
}

void SettingsSegmentedBase::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Font and locale can alter the pill widths and direction their places, so the size is asked
    // for again along with the repaint.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::FontChange
        || e->type() == QEvent::LayoutDirectionChange || e->type() == QEvent::PaletteChange) {
        updateGeometry();
        update();
    }
}

// ---- LanguageSegmented

LanguageSegmented::LanguageSegmented(LocaleCubit& locale, QWidget* parent)
    : SettingsSegmented<QString>(locale.state(),
                                 {{QStringLiteral("en"), QStringLiteral("English")},
                                  {QStringLiteral("ar"), QStringLiteral("العربية")}},
                                 [&locale](QString code) { locale.setLocale(QLocale(code)); }, parent)
{
    setObjectName(QStringLiteral("languageSegmented"));
    sub_ = locale.stateStream().listen([this](const QString& code) { setValue(code); });
}

// ---- ThemeSegmented

namespace {
// The bool of each pair is the dark flag, the same value that isDark() reports and setDark()
// takes.
QList<std::pair<bool, QString>> themeOptions(const QLocale& locale)
{
    const auto& l10n = AppLocalizations::of(locale);
    return {{false, l10n.settingsThemeLight()}, {true, l10n.settingsThemeDark()}};
}
} // namespace

ThemeSegmented::ThemeSegmented(ThemeCubit& theme, QWidget* parent)
    : SettingsSegmented<bool>(theme.isDark(), themeOptions(QLocale()), [&theme](bool dark) { theme.setDark(dark); },
                              parent),
      theme_(&theme)
{
    setObjectName(QStringLiteral("themeSegmented"));
    // The base was built with labels for the default locale, as the widget's own locale() is not
    // available before construction; this replaces them.
    relabel();
    sub_ = theme.stateStream().listen([this](bool dark) { setValue(dark); });
}

void ThemeSegmented::relabel() { setLabels(themeOptions(locale()), theme_->isDark()); }

void ThemeSegmented::changeEvent(QEvent* e)
{
    SettingsSegmented<bool>::changeEvent(e);
    if (e->type() == QEvent::LocaleChange)
        relabel();
}

// ---- PaperSizeSegmented

PaperSizeSegmented::PaperSizeSegmented(std::shared_ptr<PaperSizeService> service, QWidget* parent)
    : SettingsSegmented<PaperSize>(service->notifier().value().value_or(PaperSize::a5),
                                   {{PaperSize::a5, QStringLiteral("A5")}, {PaperSize::a4, QStringLiteral("A4")}},
                                   [s = service](PaperSize size) { (void)s->save(size); }, parent),
      service_(std::move(service))
{
    setObjectName(QStringLiteral("paperSizeSegmented"));
    // The parameter was moved into service_ by now, so the member must be used. An empty value
    // falls back to A5, as in the constructor's starting value.
    sub_ = service_->notifier().valueStream().listen(
        [this](const std::optional<PaperSize>& size) { setValue(size.value_or(PaperSize::a5)); });
}

void PaperSizeSegmented::showEvent(QShowEvent* e)
{
    SettingsSegmented<PaperSize>::showEvent(e);
    if (read_)
        return;
    // Set before the read, so showing the widget again does not start another. The call's result
    // is dropped; a size reaches the pills only through the subscription above.
    read_ = true;
    (void)service_->read();
}

} // namespace orv
