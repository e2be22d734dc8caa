/*
 * Shows a searchable country list over a window and hands the choice back to a waiting coroutine.
 * showCountryPickerSheet opens the overlay in a modal, focuses the search field and suspends; the
 * sheet refilters at each change of the search text and reports a tapped row or the close button
 * by signal. Taps, Escape and a newer picker all end in the overlay's finish, and done_ lets just
 * the first answer through. Rows are plain list items: the delegate paints them from item roles,
 * and a row's number is also its index in results_.
 */
#include "core/phone/country_picker_sheet.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "core/l10n/app_localizations.h"
#include "core/phone/country_flag.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/theme/rtl.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/responsive_modal.h"

#include <QCoroFuture>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace orv {

namespace {

enum Role { RegionRole = Qt::UserRole, DialRole, SelectedRole };

constexpr int kRowHeight = 52;

class CountryRowDelegate : public QStyledItemDelegate {
public:
    // The view is also the parent, so it owns the delegate and outlives its use of view_.
    explicit CountryRowDelegate(QWidget* view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), kRowHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const Qv2Palette pal = Qv2Palette::of(view_);
        const bool selected = index.data(SelectedRole).toBool();
        const bool hovered = option.state & QStyle::State_MouseOver;
        const QRect row = option.rect;
        const Qt::LayoutDirection dir = view_->layoutDirection();
        // Boxes below are written as if the row began at 0,0 and ran left to right; this shifts
        // them to the row's place and passes them through rtl::visual for the view's direction.
        auto place = [&](QRectF logical) {
            return rtl::visual(dir, QRectF(row), logical.translated(row.topLeft()));
        };
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (selected || hovered) {
            p->setPen(Qt::NoPen);
            p->setBrush(selected ? pal.pickerRowSelBg() : pal.hover());
            p->drawRoundedRect(QRectF(row).adjusted(6, 2, -6, -2), 10, 10);
        }
        const double h = row.height();
        paintCountryFlag(*p, index.data(RegionRole).toString(), place({18, (h - 22) / 2, 30, 22}), 4);

        const QString dial = index.data(DialRole).toString();
        const QFont dialFont = qv2Text(view_, {.size = 14, .weight = weight::semibold}).font(view_->font());
        const double dialW = QFontMetricsF(dialFont).horizontalAdvance(dial) + 2;
        const double checkW = selected ? 28 : 0;
        // The right edge of the dial code. In a selected row 400 wide it is 400 - 18 - 28 = 354,
        // which leaves 8 before the check mark at 362; unselected it is 382. With a dial width of
        // 40 the selected row's name then gets 354 - 40 - 12 - 60 = 242.
        const double end = row.width() - 18 - checkW;

        const QFont nameFont = qv2Text(view_, {.size = 14.5, .weight = selected ? weight::bold : weight::medium})
                                   .font(view_->font());
        p->setFont(nameFont);
        p->setPen(pal.text());
        const QRectF nameBox = place({60, 0, end - dialW - 12 - 60, h});
        // Measured in the font it is drawn with, as the selected row's bold text runs wider than
        // the medium one.
        const QString name = QFontMetricsF(nameFont).elidedText(index.data(Qt::DisplayRole).toString(),
                                                                Qt::ElideRight, nameBox.width());
        p->drawText(nameBox, Qt::AlignVCenter | rtl::visualAlignment(dir, Qt::AlignLeading), name);

        // "+964" keeps its reading order in both languages.
        p->setFont(dialFont);
        p->setPen(pal.muted());
        const Qt::LayoutDirection rowDirection = p->layoutDirection();
        // In a right-to-left paragraph the leading "+" would land to the right of the digits, so
        // the direction is forced for this one call and then put back.
        p->setLayoutDirection(Qt::LeftToRight);
        p->drawText(place({end - dialW, 0, dialW, h}), Qt::AlignVCenter | Qt::AlignHCenter, dial);
        p->setLayoutDirection(rowDirection);

        if (selected)
            paintIcon(*p, icons::check(), place({row.width() - 18 - 20.0, (h - 20) / 2, 20, 20}),
                      QColor::fromRgba(brand::primary));
        p->restore();
    }

private:
    QWidget* view_;
};

// The overlay open now, if there is one. QPointer turns null when the overlay is destroyed, so no
// code has to clear it.
QPointer<CountryPickerOverlay>& currentOverlay()
{
    static QPointer<CountryPickerOverlay> overlay;
    return overlay;
}

} // namespace

CountryPickerSheet::CountryPickerSheet(PhoneCountry current, QWidget* parent)
    : QWidget(parent), current_(std::move(current))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 12);
    layout->setSpacing(10);

    auto* handle = new QWidget(this);
    handle->setFixedSize(40, 4);
    handle->setObjectName(QStringLiteral("countryPickerHandle"));
    layout->addWidget(handle, 0, Qt::AlignHCenter);

    auto* header = new QHBoxLayout();
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    header->addWidget(title_, 1);
    auto* close = new Qv2HoverBox(
        [this](QPainter& p, const QRect& r, bool hovered, bool) {
            const Qv2Palette pal = Qv2Palette::of(this);
            if (hovered) {
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(pal.hover());
                p.drawEllipse(QRectF(r));
            }
            paintIcon(p, icons::close(), QRectF(r).adjusted(8, 8, -8, -8), pal.muted());
        },
        this);
    close->setObjectName(QStringLiteral("countryPickerClose"));
    labelIcon(close, [close] { return AppLocalizations::of(close->locale()).modalCloseTooltip(); });
    close->setFixedSize(36, 36);
    close->setOnTap([this] { Q_EMIT closeRequested(); });
    header->addWidget(close);
    layout->addLayout(header);

    search_ = new QLineEdit(this);
    search_->setClearButtonEnabled(true);
    search_->addAction(QIcon(QStringLiteral(":/icons/lucide/search.svg")), QLineEdit::LeadingPosition);
    layout->addWidget(search_);

    list_ = new QListWidget(this);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    list_->setUniformItemSizes(true);
    // Rows take the list's width; a long name elides rather than scrolling sideways.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view tracks no selection of its own: the marked row is the one whose SelectedRole was
    // set from current_.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setItemDelegate(new CountryRowDelegate(list_));
    list_->viewport()->setAutoFillBackground(false);
    nameByText(list_, [this] { return AppLocalizations::of(locale()).countryPickerTitle(); });
    layout->addWidget(list_, 1);

    empty_ = new QLabel(this);
    empty_->setTextFormat(Qt::PlainText);
    empty_->setAlignment(Qt::AlignCenter);
    layout->addWidget(empty_, 1);

    connect(search_, &QLineEdit::textChanged, this, &CountryPickerSheet::applyQuery);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = list_->row(item);
        // Rows and results_ run in step, so the row number picks the country; row() gives -1 for
        // an item that is not in the list.
        if (row >= 0 && row < int(results_.size()))
            Q_EMIT chosen(results_[std::size_t(row)]);
    });

    // Both calls need every widget above to exist. The first fill is made by hand, since the
    // search field has not changed and so has sent no signal.
    refreshTexts();
    applyQuery(QString());
}

// Replaces results_ and then adds the rows in the same order, which the click handler depends on.
// clear() deletes the old items, and each new one joins the list through its parent argument.
void CountryPickerSheet::applyQuery(const QString& query)
{
    results_ = filterPhoneCountries(query);
    list_->clear();
    for (const PhoneCountry& c : results_) {
        auto* item = new QListWidgetItem(c.name, list_);
        item->setData(RegionRole, c.regionCode);
        item->setData(DialRole, c.displayDial());
        // Equality looks at the region code alone, so the current country is marked even if its
        // name or calling code was written differently.
        item->setData(SelectedRole, c == current_);
    }
    list_->setVisible(!results_.empty());
    empty_->setVisible(results_.empty());
}

// Runs once from the constructor and again on a locale, palette or font change. The colours are
// baked into style sheet strings, so they would keep the old theme if they were not written again.
void CountryPickerSheet::refreshTexts()
{
    const auto& l10n = AppLocalizations::of(locale());
    const Qv2Palette pal = Qv2Palette::of(this);
    title_->setText(l10n.countryPickerTitle());
    title_->setFont(qv2Text(this, {.size = 17, .weight = weight::extraBold}).font(font()));
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(pal.heading().name(QColor::HexArgb)));
    search_->setPlaceholderText(l10n.countryPickerSearchHint());
    empty_->setText(l10n.countryPickerNoResults());
    empty_->setStyleSheet(QStringLiteral("color: %1;").arg(pal.muted().name(QColor::HexArgb)));
    if (auto* handle = findChild<QWidget*>(QStringLiteral("countryPickerHandle")))
        handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;")
                                  .arg(pal.btnGhostBorder().name(QColor::HexArgb)));
}

void CountryPickerSheet::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange || e->type() == QEvent::FontChange)
        refreshTexts();
}

void CountryPickerSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qv2Palette::of(this).sheet());
    // The shape reaches 24 below the widget while the radius is 20, so both lower arcs are clipped
    // away whole.
    const QRectF r = rect();
    // Rounded on top only: the lower corners run off the window's edge.
    p.drawRoundedRect(r.adjusted(0, 0, 0, 24), 20, 20);
}

CountryPickerOverlay::CountryPickerOverlay(QWidget* host, PhoneCountry current) : QWidget(host)
{
    // An earlier picker answers its caller with no choice before this one is registered. With the
    // two steps swapped, the pointer would already name this overlay and it would finish itself.
    if (auto* old = currentOverlay().data())
        old->finish(std::nullopt);
    currentOverlay() = this;
    setAttribute(Qt::WA_DeleteOnClose, false);
    sheet_ = new CountryPickerSheet(std::move(current), this);
    // finish takes its argument by value, so the country is copied out of the sheet's results_
    // before the modal is dismissed.
    connect(sheet_, &CountryPickerSheet::chosen, this, [this](const PhoneCountry& c) { finish(c); });
    connect(sheet_, &CountryPickerSheet::closeRequested, this, [this] { finish(std::nullopt); });
}

CountryPickerOverlay::~CountryPickerOverlay()
{
    // A waiting caller always gets an answer.
    if (!done_) {
        done_ = true;
        // Connections last until QObject's own destructor, which runs after this one, so the
        // lambda in showCountryPickerSheet still receives the signal.
        Q_EMIT finished(std::nullopt);
    }
}

CountryPickerOverlay* CountryPickerOverlay::current() { return currentOverlay().data(); }

void CountryPickerOverlay::finish(std::optional<PhoneCountry> result)
{
    if (done_)
        return;
    // Set before the modal is dismissed, so another tap, Escape or the destructor later on sends
    // no second answer.
    done_ = true;
    // Outside a modal the overlay removes itself. deleteLater waits for the event loop, so the
    // object is still alive for the signal below.
    if (auto* modal = ResponsiveModal::of(this))
        modal->dismiss();
    else
        deleteLater();
    Q_EMIT finished(std::move(result));
}

void CountryPickerOverlay::resizeEvent(QResizeEvent*)
{
    // A 1000 x 700 host gives a sheet of 560 x 560 at (220, 140); a 360 x 900 one gives 360 x 640
    // at (0, 260), where the 640 cap wins over 80 % of the height.
    const int w = std::min(width(), 560);
    const int h = std::min(int(height() * 0.8), 640);
    sheet_->setGeometry((width() - w) / 2, height() - h, w, h);
}

void CountryPickerOverlay::mousePressEvent(QMouseEvent* e)
{
    // A press on the sheet's bare background arrives here too, because a plain QWidget ignores it
    // and Qt passes it to the parent. The geometry test keeps such a press from closing the
    // picker.
    if (!sheet_->geometry().contains(e->position().toPoint()))
        finish(std::nullopt);
}

void CountryPickerOverlay::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        finish(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(e);
}

QCoro::Task<std::optional<PhoneCountry>> showCountryPickerSheet(QWidget* context, PhoneCountry current)
{
    if (!context || !context->window())
        co_return std::nullopt;
    // Set by the lambda below, so openFilling has to run it before returning: the next statement
    // already uses the overlay.
    CountryPickerOverlay* overlay = nullptr;
    ResponsiveModal::openFilling(context->window(), [&](QWidget* host) -> QWidget* {
        overlay = new CountryPickerOverlay(host, current);
        return overlay;
    });
    overlay->sheet()->searchField()->setFocus();
    // The answer is kept apart from the overlay: it deletes itself as it
    // answers, and an answer queued to a deleted object is never delivered.
    auto answer = std::make_shared<QPromise<std::optional<PhoneCountry>>>();
    answer->start();
    // Without a receiver object the lambda runs directly inside the emit, and its copy of the
    // shared pointer keeps the promise alive as long as the connection.
    QObject::connect(overlay, &CountryPickerOverlay::finished, [answer](const std::optional<PhoneCountry>& result) {
        answer->addResult(result);
        answer->finish();
    });
    QFuture<std::optional<PhoneCountry>> future = answer->future();
    const std::optional<PhoneCountry> chosen = co_await future;
    co_return chosen;
}

} // namespace orv
