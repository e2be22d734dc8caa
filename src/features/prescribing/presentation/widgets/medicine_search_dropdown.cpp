/*
 * Shows the state of a medicine search in a card under a given box: a hint, a spinner, a no-match
 * or error message, or a scrolling list of tiles, with a footer that offers the typed text as it
 * stands. show() takes the state and query, rebuilds the body only when what it depends on has
 * changed, and refreshes the footer on each call. place() sizes the card from the body and footer
 * of that moment, so it has to follow show() when these change. Clicks on tiles and footer go out
 * through the actions given to the constructor.
 */
#include "features/prescribing/presentation/widgets/medicine_search_dropdown.h"

#include "features/prescribing/presentation/widgets/prescribing_bits.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QEasingCurve>
#include <QTextLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace orv {

namespace {

// Margin around the card on which the shadow is painted. place() grows the widget by it on each
// side and sets the card in by the same amount, so the two uses must stay equal.
constexpr int kMedicineSearchDropdownShadow = 12;
constexpr int kInset = 16;

QColor medicineSearchDropdownAccent() { return QColor::fromRgba(brand::primary); }

// The dropdown's texts: at the start edge, presses going through to the row.
constexpr LabelShape kWrappedText{.wrap = true, .startEdge = true, .passClicks = true};
constexpr LabelShape kLineText{.startEdge = true, .passClicks = true};

// A hover tint that fades in and out over 100 ms.
class TintedRow : public Qv2Hover {
public:
    // Without focus, a click on a row leaves the keyboard focus where it was.
    TintedRow(bool dark, QWidget* parent) : Qv2Hover(parent), dark_(dark) { setFocusPolicy(Qt::NoFocus); }

protected:
    void hoverStateChange() override
    {
        // Made on the first hover: a list of fifty rows should not carry fifty animations.
        if (!tint_)
            tint_ = new AnimatedValue(this, 0, 100, QEasingCurve::OutCubic, [this](double) { update(); });
        tint_->animateTo(hovered() ? 1 : 0);
    }
    // Before the first hover, and once a fade-out has reached 0, there is nothing to paint. In
    // between, the animated value from 0 to 1 is passed on as the opacity.
    void paintTint(QPainter& p)
    {
        if (!tint_ || tint_->value() <= 0)
            return;
        p.fillRect(rect(), withOpacity(Qv2Palette(dark_).navActiveBg(), tint_->value()));
    }

    // Open to subclasses because the footer takes a new value with each setQuery(). Tiles keep the
    // one they were built with and are replaced when the theme changes.
    bool dark_;

private:
    AnimatedValue* tint_ = nullptr;
};

// A chip of the tile, measured and painted as one row.
struct TileChip {
    QString text;
    Qv2Pill pill;
};

// One catalogue drug, painted in one widget (a list of fifty builds fast);
// a click anywhere on it chooses it. Texts are laid out as plain text.
class MedicineTile final : public TintedRow {
public:
    static constexpr int kPadH = 14;
    static constexpr int kPadV = 10;
    static constexpr int kGap = 4;

    // The words come from the parent's locale and the chip colours from `dark`, both read once
    // here. A change of language or theme therefore needs new tiles, which
    // MedicineSearchDropdown::show() brings about by rebuilding the list.
    MedicineTile(const Medicine& medicine, bool dark, bool divider, std::function<void()> onTap, QWidget* parent)
        : TintedRow(dark, parent), divider_(divider)
    {
        setObjectName(QStringLiteral("medicineTile"));
        setOnTap(std::move(onTap));
        const Qv2Palette pal(dark);
        const auto& l = AppLocalizations::of(parent->locale());
        name_ = medicine.name;
        const bool product = medicine.type == MedicineType::product;
        type_ = {product ? l.medicineTypeProduct() : l.medicineTypeIngredient(),
                 product ? pal.pillBlue() : pal.neutralChip()};
        // With no scientific name, or an empty one, contains_ stays empty, and that is what the
        // measuring and painting code tests to leave the line out.
        if (medicine.scientificName && !medicine.scientificName->isEmpty()) {
            caption_ = l.medicineContains() + QStringLiteral(": ");
            contains_ = *medicine.scientificName;
        }
        // With a category "B" the chip reads the localized word followed by " · B"; without one it
        // is the word alone.
        if (medicine.isControlled) {
            QString text = l.medicineControlled();
            if (medicine.controlledCategory && !medicine.controlledCategory->isEmpty())
                text += QStringLiteral(" · ") + *medicine.controlledCategory;
            controlled_ = TileChip{text, pal.pillRed()};
        }
        // The tile has no child labels, so assistive tools get the painted texts from here, one to
        // a line.
        QStringList parts{type_.text};
        if (!contains_.isEmpty())
            parts << caption_ + contains_;
        if (controlled_)
            parts << controlled_->text;
        setAccessibleName(name_);
        setAccessibleDescription(parts.join(u'\n'));
        // Fixed in height, so spare room in the list goes to the stretch after the last tile.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Layouts ask at a few widths in turn (the hint's, the list's with
        // and without its bar): each is measured once.
        for (const auto& [w, h] : heights_)
            if (w == width)
                return h;
        // Without a painter arrange() only measures. Rounding up, 57.2 to 58 for instance, keeps
        // the last fraction of a pixel inside the tile.
        const int h = int(std::ceil(arrange(width, nullptr)));
        // The oldest pair sits at the front and makes way for the fifth width asked about.
        if (heights_.size() == kHeightsKept)
            heights_.erase(heights_.begin());
        heights_.push_back({width, h});
        return h;
    }
    QSize sizeHint() const override
    {
        const int w = width() > 0 ? width() : MedicineSearchDropdown::kFallbackWidth;
        return {w, heightForWidth(w)};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The tint goes under the texts. The divider comes last, on the bottom pixel row, which
        // lies inside the bottom padding and so clear of them.
        paintTint(p);
        arrange(width(), &p);
        if (divider_)
            p.fillRect(QRect(0, height() - 1, width(), 1), Qv2Palette(dark_).divider());
    }
    void changeEvent(QEvent* e) override
    {
        TintedRow::changeEvent(e);
        // The texts were shaped in the tile's font and direction.
        if (e->type() == QEvent::FontChange || e->type() == QEvent::LayoutDirectionChange
            || e->type() == QEvent::LocaleChange) {
            // Heights depend on the shaped texts, so both caches go together; updateGeometry()
            // then makes the parent layout ask for the height again.
            measures_.reset();
            heights_.clear();
            updateGeometry();
        }
    }

private:
    static constexpr std::size_t kHeightsKept = 4;

    // A paragraph shaped once; its lines are broken again only for another width.
    struct Paragraph {
        QTextLayout layout;
        // No real width is negative, so the first breakLines() finds no match and breaks the
        // lines.
        double width = -1;
        double height = 0;
    };
    // What does not depend on the width, made on first use.
    struct Measures {
        Paragraph name;
        Paragraph contains;
        QSizeF type;
        // Set only for a tile that has a controlled chip, and read only under the same test.
        QSizeF controlled;
    };

    TextStyle chipStyle(const Qv2Pill& pill) const
    {
        return qv2Text(this, {.size = 10.5, .weight = weight::semibold, .color = pill.fg});
    }
    // Adds 7 at each side and 2 above and below, the same inset paintChip() takes off again: a
    // text of 40 by 13 gives a chip of 54 by 17. Change both together.
    QSizeF chipSize(const TileChip& chip) const
    {
        const QSizeF s = measureRow(this, {RowPiece::text(chip.text, chipStyle(chip.pill))});
        return {s.width() + 14, s.height() + 4};
    }
    void paintChip(QPainter& p, const TileChip& chip, const QRectF& box) const
    {
        paintBox(p, box, 4, chip.pill.bg);
        paintRow(p, this, box.adjusted(7, 2, -7, -2), {RowPiece::text(chip.text, chipStyle(chip.pill))});
    }
    // Made by the first height request or paint and kept until changeEvent() drops it. The text
    // colours are stored in the layouts' formats here, so changing dark_ alone would not recolour
    // a tile already measured.
    Measures& measures() const
    {
        if (measures_)
            return *measures_;
        const Qv2Palette pal(dark_);
        measures_ = std::make_unique<Measures>();
        const QFont nameFont = qv2Text(this, {.size = 13.5, .weight = weight::bold}).font(font());
        prepare(measures_->name.layout, {{name_, nameFont, pal.text()}});
        if (!contains_.isEmpty()) {
            const QFont caption = qv2Text(this, {.size = 12, .weight = weight::semibold}).font(font());
            const QFont body = qv2Text(this, {.size = 12}).font(font());
            prepare(measures_->contains.layout, {{caption_, caption, pal.muted()}, {contains_, body, pal.text()}});
        }
        measures_->type = chipSize(type_);
        if (controlled_)
            measures_->controlled = chipSize(*controlled_);
        return *measures_;
    }
    // Lays out (and with a painter, paints) the tile; returns its height.
    double arrange(int width, QPainter* p) const
    {
        Measures& m = measures();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // A width of 300 leaves 272 between the paddings. The floor of 40 keeps the later widths
        // positive in a very narrow tile.
        const double inner = qMax(40, width - 2 * kPadH);
        // Turns an offset from the start edge into a left x for a box `w` wide. At width 300, a
        // chip 50 wide at offset 222 lands at 14 + 222 = 236 left to right, and at 300 - 14 - 222
        // - 50 = 14 right to left.
        auto start = [&](double x, double w) { return rtl ? width - kPadH - x - w : kPadH + x; };
        double y = kPadV;

        const QSizeF type = m.type;
        // The name wraps in what the type chip leaves, less a gap of 8: 272 - 50 - 8 = 214.
        const double nameWidth = qMax(20.0, inner - type.width() - 8);
        // Called when painting too, since the layout may still hold lines broken for another width
        // that was only asked about.
        const double nameHeight = breakLines(m.name, nameWidth);
        if (p) {
            m.name.layout.draw(p, QPointF(start(0, nameWidth), y));
            paintChip(*p, type_, QRectF(start(inner - type.width(), type.width()), y, type.width(), type.height()));
        }
        // The taller of name and chip decides where the next line starts, so a name of several
        // lines pushes the rest down.
        y += qMax(nameHeight, type.height());

        if (!contains_.isEmpty()) {
            y += kGap;
            const double h = breakLines(m.contains, inner);
            if (p)
                m.contains.layout.draw(p, QPointF(start(0, inner), y));
            y += h;
        }
        if (controlled_) {
            y += kGap;
            const QSizeF s = m.controlled;
            // A chip longer than the row is narrowed to it, so its box does not run past the
            // padding.
            const double w = qMin(s.width(), inner);
            if (p)
                paintChip(*p, *controlled_, QRectF(start(0, w), y, w, s.height()));
            y += s.height();
        }
        // Measuring and painting share these steps, so the height given to the layout matches what
        // is drawn.
        return y + kPadV;
    }

    struct Run {
        QString text;
        QFont font;
        QColor color;
    };
    // The runs as one paragraph in the widget's direction.
    void prepare(QTextLayout& layout, const std::vector<Run>& runs) const
    {
        QString text;
        QList<QTextLayout::FormatRange> formats;
        for (const auto& run : runs) {
            QTextCharFormat format;
            format.setFont(run.font);
            format.setForeground(run.color);
            // The range starts at the length before this run is appended: a caption of 10
            // characters and a text of 25 give ranges (0, 10) and (10, 25). Appending first would
            // shift each format past its run.
            formats.append({int(text.size()), int(run.text.size()), format});
            text += run.text;
        }
        layout.setText(text);
        // Needs at least one run; both calls in measures() pass one or two.
        layout.setFont(runs.front().font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Each text runs in its own script's direction, at the screen's start edge.
        option.setTextDirection(Qt::LayoutDirectionAuto);
        // AlignAbsolute makes left and right mean the sides of the screen, whichever way the text
        // itself runs. The direction is fixed here, which is why a direction change has to discard
        // the measures.
        option.setAlignment(Qt::AlignAbsolute | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        layout.setTextOption(option);
        layout.setFormats(formats);
    }
    // Wraps the paragraph at `width`; returns its height.
    static double breakLines(Paragraph& paragraph, double width)
    {
        // An exact comparison is enough, because equal tile widths go through the same arithmetic
        // and give the same value. A paint at the width just measured reuses its lines.
        if (paragraph.width == width)
            return paragraph.height;
        QTextLayout& layout = paragraph.layout;
        layout.beginLayout();
        double h = 0;
        // createLine() returns an invalid line once the text is used up. Each line is placed at
        // the height summed so far, which ends as the paragraph's height.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, h));
            h += line.height();
        }
        layout.endLayout();
        paragraph.width = width;
        paragraph.height = h;
        return h;
    }

    bool divider_;
    QString name_;
    TileChip type_;
    QString caption_;
    QString contains_;
    std::optional<TileChip> controlled_;
    // Mutable, like the heights below, because layouts ask for the height through const methods.
    mutable std::unique_ptr<Measures> measures_;
    mutable std::vector<std::pair<int, int>> heights_;
};

} // namespace

// "Use "…" as written" on one line, cut with an ellipsis when too long.
class MedicineSearchFooter final : public TintedRow {
public:
    MedicineSearchFooter(bool dark, QWidget* parent) : TintedRow(dark, parent)
    {
        setObjectName(QStringLiteral("medicineUseAsTyped"));
        // cardHeight() adds this height to the card when the footer is shown.
        setFixedHeight(40);
    }
    // Expects text already trimmed. The accessible name holds the whole query, even when the
    // painted line has to cut it.
    void setQuery(const QString& trimmed, bool dark)
    {
        query_ = trimmed;
        dark_ = dark;
        const auto& l = AppLocalizations::of(locale());
        setAccessibleName(l.medicineUse() + u' ' + quoted() + u' ' + l.medicineAsWritten());
        update();
    }
    QString text() const { return accessibleName(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintTint(p);
        const auto& l = AppLocalizations::of(locale());
        const TextStyle plain = qv2Text(this, {.size = 13, .weight = weight::medium, .color = medicineSearchDropdownAccent()});
        TextStyle bold = plain;
        bold.weight = weight::bold;
        // Only the query gives way when the line is too long.
        const QRectF line = QRectF(rect()).adjusted(14, 0, -14, 0);
        const RowPieces fixed{RowPiece::icon(QStringLiteral("pencil"), 15, medicineSearchDropdownAccent()), RowPiece::gap(8),
                              RowPiece::text(l.medicineUse() + u' ', plain),
                              RowPiece::text(u' ' + l.medicineAsWritten(), plain)};
        // What the icon, gap and two fixed texts leave, less one pixel: a line of 272 with 120 of
        // fixed pieces leaves 151 for the query.
        const double room = line.width() - measureRow(this, fixed).width() - 1;
        // The quotes are part of the cut text, so the closing one goes with the end of a long
        // query. With no room left the width is held at 0.
        const QString query = QFontMetricsF(bold.font(font())).elidedText(quoted(), Qt::ElideRight, qMax(0.0, room));
        RowPieces pieces = fixed;
        // Index 3 is after icon, gap and first text, and before the closing words; it must follow
        // any change to the order of `fixed`.
        pieces.insert(pieces.begin() + 3, RowPiece::text(query, bold));
        paintRow(p, this, line, pieces, false);
    }

private:
    QString quoted() const { return u'"' + query_ + u'"'; }
    QString query_;
};

MedicineSearchDropdown::MedicineSearchDropdown(QWidget* window, Actions actions)
    : QWidget(window), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("medicineSearchDropdown"));
    setFocusPolicy(Qt::NoFocus);
    card_ = new QWidget(this);
    card_->setFocusPolicy(Qt::NoFocus);
    cardLayout_ = new QVBoxLayout(card_);
    // One pixel on each side keeps the children off the border that paintEvent() draws under the
    // card. cardHeight() counts these pixels as its 2.
    cardLayout_->setContentsMargins(1, 1, 1, 1);
    cardLayout_->setSpacing(0);
    divider_ = new QWidget(card_);
    divider_->setFixedHeight(1);
    // Fills the line with the palette's Window colour, which show() sets for the theme.
    divider_->setAutoFillBackground(true);
    // The light theme given here is only a start; show() hands the footer the real one through
    // setQuery().
    footer_ = new MedicineSearchFooter(false, card_);
    footer_->setOnTap([this] {
        if (actions_.onUseAsTyped)
            actions_.onUseAsTyped();
    });
    cardLayout_->addWidget(divider_);
    cardLayout_->addWidget(footer_);
}

void MedicineSearchDropdown::clearBody()
{
    if (body_) {
        // A tile of it may be running the click that replaced it: it goes
        // once that has returned.
        cardLayout_->removeWidget(body_);
        body_->hide();
        body_->setParent(nullptr);
        body_->deleteLater();
    }
    // While results are shown, body_ and list_ are the same widget, so both are cleared together;
    // cardHeight() would otherwise read a list about to be deleted.
    body_ = nullptr;
    list_ = nullptr;
}

void MedicineSearchDropdown::rebuildBody(const MedicineSearchState& state, const QString& trimmed)
{
    clearBody();
    const Qv2Palette pal(dark_);
    const auto& l = AppLocalizations::of(locale());
    auto row = [this](const QString& name) {
        auto* w = new QWidget(card_);
        w->setObjectName(name);
        w->setFocusPolicy(Qt::NoFocus);
        return w;
    };

    if (std::holds_alternative<MedicineSearchIdle>(state)) {
        // An empty field, or one with enough characters for a search, gets no body. body_ then
        // stays null and the card is no more than its footer.
        if (trimmed.size() < 1 || trimmed.size() >= MedicineSearchCubit::kMinimumLength)
            return;
        body_ = row(QStringLiteral("medicineSearchHint"));
        auto* line = new QHBoxLayout(body_);
        line->setContentsMargins(kInset, kInset, kInset, kInset);
        line->setSpacing(8);
        line->addWidget(new IconBox(icons::info(), 16, pal.muted(), body_), 0, Qt::AlignTop);
        line->addWidget(styledLabel(l.medicineSearchTypeMore(), qv2Text(this, {.size = 13, .color = &Qv2Palette::muted}), body_, kWrappedText), 1);
    } else if (std::holds_alternative<MedicineSearchLoading>(state)) {
        body_ = row(QStringLiteral("medicineSearchSearching"));
        auto* line = new QHBoxLayout(body_);
        line->setContentsMargins(kInset, kInset, kInset, kInset);
        line->setSpacing(10);
        line->addStretch(1);
        auto* spinner = new Qv2Spinner(16, 2, body_);
        spinner->setColor(medicineSearchDropdownAccent());
        line->addWidget(spinner);
        line->addWidget(styledLabel(l.medicineSearchSearching(), qv2Text(this, {.size = 13, .color = &Qv2Palette::muted}), body_, kLineText));
        line->addStretch(1);
    } else if (const auto* results = std::get_if<MedicineSearchResults>(&state); results && results->medicines.isEmpty()) {
        body_ = row(QStringLiteral("medicineSearchNoMatch"));
        auto* column = new QVBoxLayout(body_);
        column->setContentsMargins(kInset, kInset, kInset, kInset);
        column->setSpacing(6);
        column->addWidget(new IconBox(QStringLiteral("search-x"), 22, pal.muted(), body_), 0, Qt::AlignHCenter);
        auto* line = new QHBoxLayout;
        line->setSpacing(0);
        line->addStretch(1);
        line->addWidget(styledLabel(l.medicineSearchNoMatch() + u' ', qv2Text(this, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::text}), body_, kLineText),
                        0, Qt::AlignTop);
        // Quotes the query the results belong to, which is kept in the state, not the text now in
        // the field.
        auto* query = styledLabel(u'"' + results->query + u'"', qv2Text(this, {.size = 13, .weight = weight::bold, .color = &Qv2Palette::text}), body_, kWrappedText);
        query->setObjectName(QStringLiteral("medicineSearchedQuery"));
        line->addWidget(query, 0, Qt::AlignTop);
        line->addStretch(1);
        column->addLayout(line);
        auto* hint = styledLabel(l.medicineSearchContinueAsTyped(), qv2Text(this, {.size = 12, .color = &Qv2Palette::muted}), body_, kWrappedText);
        hint->setAlignment(Qt::AlignHCenter);
        column->addWidget(hint);
    } else if (results) {
        // Reached only with at least one medicine: `results` is still in scope from the condition
        // above, and the empty list was handled there.
        list_ = new QScrollArea(card_);
        list_->setObjectName(QStringLiteral("medicineSearchResults"));
        list_->setFrameShape(QFrame::NoFrame);
        list_->setWidgetResizable(true);
        // The bar is present whatever the list's length, so the tiles' width does not change with
        // it and cardHeight() can subtract the bar's width every time.
        list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list_->setFocusPolicy(Qt::NoFocus);
        list_->viewport()->setFocusPolicy(Qt::NoFocus);
        list_->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
        list_->viewport()->setAutoFillBackground(false);
        auto* content = new QWidget(list_);
        content->setAutoFillBackground(false);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        const auto& medicines = results->medicines;
        for (qsizetype i = 0; i < medicines.size(); ++i) {
            // Copied into the tile's callback, so a later click does not depend on the state that
            // is passed in here.
            const Medicine medicine = medicines.at(i);
            // All but the last tile get a divider: with three medicines, the first two.
            column->addWidget(new MedicineTile(
                medicine, dark_, i + 1 < medicines.size(),
                [this, medicine] {
                    if (actions_.onSelect)
                        actions_.onSelect(medicine);
                },
                content));
        }
        column->addStretch(1);
        // setWidget() switches on the widget's own background fill, so the flag has to be cleared
        // after this call; clearing it earlier is not enough.
        list_->setWidget(content);
        // The card shows through; the scroll area would fill the list with the window colour.
        content->setAutoFillBackground(false);
        body_ = list_;
    } else {
        body_ = row(QStringLiteral("medicineSearchError"));
        auto* line = new QHBoxLayout(body_);
        line->setContentsMargins(kInset, kInset, kInset, kInset);
        line->setSpacing(8);
        const QColor red = pal.pillRed().fg;
        line->addWidget(new IconBox(icons::circleAlert(), 16, red, body_), 0, Qt::AlignTop);
        line->addWidget(styledLabel(l.medicineSearchFailed(), qv2Text(this, {.size = 13, .color = red}), body_, kWrappedText), 1);
    }
    // Index 0 keeps the body above the divider and footer. As the only stretching item it takes
    // the height they leave, and a list in a card at its maximum height scrolls in that space.
    cardLayout_->insertWidget(0, body_, 1);
    // A child added to a parent already on screen stays hidden until it is shown.
    body_->show();
}

// This overload hides QWidget::show(), so the plain one is called by its full name below. The
// card's geometry is left to place().
void MedicineSearchDropdown::show(const MedicineSearchState& state, const QString& query, bool dark)
{
    const QString trimmed = query.trimmed();
    // Compared before dark_ is overwritten; in the other order a theme change would go unseen.
    const bool restyle = dark != dark_;
    dark_ = dark;
    // Short idle queries and the rest differ only in the hint; everything
    // else is rebuilt only when the state changes, so the list keeps its
    // scroll position.
    const bool hint = std::holds_alternative<MedicineSearchIdle>(state) && !trimmed.isEmpty()
        && trimmed.size() < MedicineSearchCubit::kMinimumLength;
    // Another short character keeps the key and so the hint already shown. Emptying the field, or
    // reaching the minimum length, changes the key while the state may still be idle, and the hint
    // is removed.
    const QString hintKey = hint ? QStringLiteral("hint") : QString();
    // The test for an empty shown_ comes before its value is read, which matters on the first
    // call.
    if (restyle || !shown_ || *shown_ != state || hintKey != shownHintFor_ || locale().language() != shownLanguage_) {
        shown_ = state;
        shownHintFor_ = hintKey;
        shownLanguage_ = locale().language();
        rebuildBody(state, trimmed);
    }
    const Qv2Palette pal(dark_);
    QPalette dividerPalette = divider_->palette();
    dividerPalette.setColor(QPalette::Window, pal.divider());
    divider_->setPalette(dividerPalette);
    footer_->setVisible(!trimmed.isEmpty());
    // The divider only separates, so it needs both a body above and the footer below. It is set
    // after the rebuild, which may have changed body_.
    divider_->setVisible(!trimmed.isEmpty() && body_);
    footer_->setQuery(trimmed, dark_);
    QWidget::show();
    // Puts the card above its sibling widgets in the window, which could otherwise cover it.
    raise();
    update();
}

// With a list 400 high and the footer shown, this is 2 + 400 + 1 + 40 = 443, held to kMaxHeight.
int MedicineSearchDropdown::cardHeight(int width) const
{
    int h = 2;
    if (list_) {
        QWidget* content = list_->widget();
        // The width the tiles really get, without the border pixels and the bar. Their texts wrap
        // by width, so a wider guess could give too small a height.
        const int inner = width - 2 - list_->verticalScrollBar()->sizeHint().width();
        h += content->hasHeightForWidth() ? content->heightForWidth(inner) : content->sizeHint().height();
    } else if (body_) {
        h += body_->hasHeightForWidth() ? body_->heightForWidth(width - 2) : body_->sizeHint().height();
    }
    // isVisibleTo() tells whether the footer would show along with the card, so the answer also
    // holds while the dropdown itself is hidden.
    if (footer_->isVisibleTo(card_))
        h += 1 + footer_->height();
    return qMin(h, kMaxHeight);
}

void MedicineSearchDropdown::place(const QRect& box)
{
    box_ = box;
    const int width = box.width() > 0 ? box.width() : kFallbackWidth;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int x = rtl && box.width() > 0 ? box.right() + 1 - width : box.left();
    // QRect::bottom() is the last row inside the box: for a top of 100 and a height of 40 it is
    // 139, so the added 1 gives the first row below it.
    const QRect card(x, box.bottom() + 1 + kGap, width, cardHeight(width));
    setGeometry(card.adjusted(-kMedicineSearchDropdownShadow, -kMedicineSearchDropdownShadow, kMedicineSearchDropdownShadow, kMedicineSearchDropdownShadow));
    card_->setGeometry(kMedicineSearchDropdownShadow, kMedicineSearchDropdownShadow, card.width(), card.height());
}

// The card's place in the parent's coordinates, without the shadow margin that geometry() would
// include.
QRect MedicineSearchDropdown::cardGeometry() const { return card_->geometry().translated(pos()); }

void MedicineSearchDropdown::paintEvent(QPaintEvent*)
{
    const Qv2Palette pal(dark_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF box = QRectF(card_->geometry());
    const QColor shadow = pal.pickerShadow();
    const int steps = 6;
    // Six rounded boxes are laid over one another, the widest first, each with a sixth of the
    // shadow's opacity. They reach from 10 pixels down to about 1.7 beyond the card, so the
    // overlap is densest at its edge and thins outwards. The corner radius grows by the same
    // amount, which keeps the curves parallel.
    for (int i = steps; i >= 1; --i) {
        const double grow = 10.0 * i / steps;
        QColor c = shadow;
        c.setAlphaF(float(shadow.alphaF() / steps));
        p.setBrush(c);
        p.drawRoundedRect(box.translated(0, 3).adjusted(-grow, -grow, grow, grow), 8 + grow, 8 + grow);
    }
    // Painted last, to cover the shadow lying beneath the card itself.
    paintBox(p, box, 8, pal.card(), pal.searchBorder());
}

} // namespace orv
