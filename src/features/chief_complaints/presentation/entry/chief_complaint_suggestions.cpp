/*
 * Shows the state of the complaints cubit as a spinner, an error row or a set of chips. State,
 * locale and palette changes all lead to refresh, which discards the old body and builds a new
 * one, so no part of it is updated in place. A click on a chip leaves through onPick_. A click on
 * retry calls load on the cubit, whose new states come back through refresh.
 */
#include "features/chief_complaints/presentation/entry/chief_complaint_suggestions.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/discard_widget.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/text_button.h"
#include "core/widgets/wrap_layout.h"
#include "core/widgets/suggestion_chip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace orv {

namespace {

// A fixed 16 by 16 icon whose colour is set once; a palette change reaches it because refresh
// builds a new one.
class ErrorIcon : public QWidget {
public:
    ErrorIcon(QColor color, QWidget* parent) : QWidget(parent), color_(color) { setFixedSize(16, 16); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintIcon(p, icons::circleAlert(), rect(), color_);
    }

private:
    QColor color_;
};

} // namespace

ChiefComplaintSuggestions::ChiefComplaintSuggestions(ChiefComplaintsCubit& cubit,
                                                     std::function<void(const QString&)> onPick, QWidget* parent)
    : QWidget(parent), cubit_(&cubit), onPick_(std::move(onPick))
{
    setObjectName(QStringLiteral("ChiefComplaintSuggestions"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&cubit, &StateHolderBase::stateChanged, this, &ChiefComplaintSuggestions::refresh);
    // The signal reports only later changes, so the state the cubit already has is shown here.
    refresh();
}

// Reads the live chips, so the list is empty unless a loaded, non-empty result is on show.
QStringList ChiefComplaintSuggestions::shownNames() const
{
    QStringList names;
    for (const auto* chip : chips_)
        names << chip->text();
    return names;
}

QWidget* ChiefComplaintSuggestions::retryButton() const
{
    // The name must match the one refresh gives the button; with no such child the result is null.
    return findChild<QWidget*>(QStringLiteral("complaintSuggestionsRetry"));
}

void ChiefComplaintSuggestions::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Texts and colours are fixed when the body is built, so a change of either needs a rebuild.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

void ChiefComplaintSuggestions::refresh()
{
    // The cubit is not owned and may be destroyed first; the last body then stays as it is.
    if (!cubit_)
        return;
    discardWidget(body_);
    // Cleared along with chips_, whose pointers lead into the old body. The empty branch below
    // returns without a new body, so a stale pointer here would be discarded a second time.
    body_ = nullptr;
    chips_.clear();
    const auto p = Qv2Palette::of(this);
    const auto& l = AppLocalizations::of(locale());
    const auto& state = cubit_->state();
    auto* body = new QWidget(this);
    if (std::holds_alternative<ChiefComplaintsLoading>(state)) {
        auto* row = new QHBoxLayout(body);
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(8);
        auto* spinner = new Qv2Spinner(14, 2, body);
        spinner->setColor(p.muted());
        row->addWidget(spinner);
        row->addWidget(styledLabel(l.complaintSuggestionsLoading(), qv2Text(this, {.size = 12.5, .color = &Qv2Palette::muted}), body));
        row->addStretch(1);
    } else if (std::holds_alternative<ChiefComplaintsError>(state)) {
        auto* row = new QHBoxLayout(body);
        row->setContentsMargins(0, 2, 0, 2);
        row->setSpacing(8);
        row->addWidget(new ErrorIcon(p.pillRed().fg, body));
        row->addWidget(styledLabel(l.complaintSuggestionsError(), qv2Text(this, {.size = 12.5, .color = &Qv2Palette::muted}), body));
        auto* retry = new TextButton(l.complaintSuggestionsRetry(), QColor::fromRgba(brand::primary), 12.5, body);
        retry->setObjectName(QStringLiteral("complaintSuggestionsRetry"));
        connect(retry, &QAbstractButton::clicked, this, [this] {
            // Checked at click time, because the button can outlive the cubit.
            if (cubit_)
                cubit_->load();
        });
        row->addWidget(retry);
        row->addStretch(1);
    } else {
        const auto& complaints = std::get<ChiefComplaintsLoaded>(state).complaints;
        // With no match the new, still empty body is dropped and the whole widget hides, so that
        // it takes no room under the editor. body_ stays null and chips_ empty.
        if (complaints.isEmpty()) {
            discardWidget(body);
            setVisible(false);
            updateGeometry();
            return;
        }
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 2, 0, 2);
        column->setSpacing(8);
        column->addWidget(styledLabel(l.complaintSuggestionsCaption().toUpper(), qv2Text(this, {.size = 11, .weight = weight::bold, .color = &Qv2Palette::mutedLight,
                                                   .letterSpacing = 0.6}), body));
        auto* wrapHost = new QWidget(body);
        auto* wrap = new WrapLayout(8, wrapHost);
        const bool arabic = isArabicLocale(locale());
        const auto neutral = p.pillNeutral();
        for (const auto& complaint : complaints) {
            // The Arabic name needs both an Arabic locale and a non-empty value: with nameEn
            // "Cough" and an empty nameAr, the chip shows "Cough" in either language.
            const QString shown = arabic && !complaint.nameAr.isEmpty() ? complaint.nameAr : complaint.nameEn;
            auto* chip = new SuggestionChip(shown, neutral, p.btnGhostBorder(), false, wrapHost);
            // The name is captured by value, since the complaint belongs to a state that can be
            // replaced while the chip exists.
            connect(chip, &QAbstractButton::clicked, this, [this, shown] {
                if (onPick_)
                    onPick_(shown);
            });
            wrap->addWidget(chip);
            chips_.append(chip);
        }
        column->addWidget(wrapHost);
    }
    body_ = body;
    layout()->addWidget(body);
    // Undoes the hiding left by an earlier empty result.
    setVisible(true);
    updateGeometry();
}

} // namespace orv
