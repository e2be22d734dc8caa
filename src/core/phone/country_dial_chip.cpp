/*
 * Draws the dial-code prefix and fits it to a phone input. sizeHint() and paintEvent() lay out the
 * same row separately, so a changed gap must be changed in both. placeDialChip() turns the
 * resulting width into the input's left text margin.
 */
#include "core/phone/country_dial_chip.h"

#include "core/phone/phone_input_filter.h"

#include <QLineEdit>

#include <algorithm>

#include "core/phone/country_flag.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"

#include <QFontMetricsF>
#include <QPainter>

namespace orv {

namespace {

constexpr double kFlagW = 22, kFlagH = 16, kGap = 8, kArrow = 16, kPad = 10, kSeparatorH = 22;

// Used for both measuring and painting, so the reserved width matches the drawn text.
QFont dialFont(const QWidget* w) { return qv2Text(w, {.size = 14, .weight = weight::semibold}).font(w->font()); }

} // namespace

CountryDialChip::CountryDialChip(PhoneCountry country, std::function<void()> onTap, QWidget* parent)
    : Qv2Hover(parent), country_(std::move(country))
{
    setOnTap(std::move(onTap));
    // The dial code reads left to right in both languages.
    setLayoutDirection(Qt::LeftToRight);
}

void CountryDialChip::setCountry(PhoneCountry country)
{
    country_ = std::move(country);
    // Another dial code may be wider or narrower, so the layout has to ask for the size again.
    updateGeometry();
    update();
}

QSize CountryDialChip::sizeHint() const
{
    const double text = QFontMetricsF(dialFont(this)).horizontalAdvance(country_.displayDial());
    // With a text 40 wide: 10 + 22 + 8 + 40 + 4 + 16 + 10 + 1 = 111, the last 1 being the
    // separator.
    return {int(std::ceil(kPad + kFlagW + kGap + text + 4 + kArrow + kPad + 1)), 44};
}

void CountryDialChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    const QRectF r = rect();
    if (hovered() || pressed()) {
        p.setPen(Qt::NoPen);
        p.setBrush(pressed() ? pal.btnHover() : pal.hover());
        // The larger right inset keeps the highlight off the separator's column.
        p.drawRoundedRect(r.adjusted(2, 2, -3, -2), 10, 10);
    }
    double x = kPad;
    // Centred vertically: at a height of 46 the flag starts at y = 15.
    paintCountryFlag(p, country_.regionCode, QRectF(x, (r.height() - kFlagH) / 2, kFlagW, kFlagH), 3);
    x += kFlagW + kGap;

    const QFont f = dialFont(this);
    p.setFont(f);
    p.setPen(pal.text());
    const double tw = QFontMetricsF(f).horizontalAdvance(country_.displayDial());
    // "+964" keeps its reading order in an Arabic window too.
    p.setLayoutDirection(Qt::LeftToRight);
    // One unit wider than measured, as room for rounding.
    p.drawText(QRectF(x, 0, tw + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, country_.displayDial());
    x += tw + 4;

    paintIcon(p, icons::chevronDown(), QRectF(x, (r.height() - kArrow) / 2, kArrow, kArrow), pal.muted());

    p.fillRect(QRectF(r.width() - 1, (r.height() - kSeparatorH) / 2, 1, kSeparatorH), pal.btnGhostBorder());
}

LimitedPhoneInputFilter* preparePhoneInput(QLineEdit* input, const PhoneCountry& country,
                                           LimitedPhoneInputFilter::Spaces spaces)
{
    input->setLayoutDirection(Qt::LeftToRight);
    // AlignAbsolute stops Qt from mirroring the left alignment should the input's direction ever
    // turn right to left.
    input->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    input->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    auto* filter = new LimitedPhoneInputFilter(country, spaces, input);
    input->setValidator(filter);
    return filter;
}

void placeDialChip(QLineEdit* input, CountryDialChip* chip, const PhoneCountry& country)
{
    // The country goes first, because the size is measured from its dial code. Call this again for
    // each new country: the margin is computed only here, 115 for a chip 111 wide.
    chip->setCountry(country);
    chip->adjustSize();
    const QSize chipSize = chip->sizeHint();
    chip->setGeometry(6, 0, chipSize.width(), std::max(chipSize.height(), 46));
    input->setTextMargins(chipSize.width() + 4, 0, 0, 0);
    input->setMinimumHeight(46);
}

} // namespace orv
