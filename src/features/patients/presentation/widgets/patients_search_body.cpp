/*
 * Shows one of five views for the current search state and swaps them as the state changes.
 * follow() runs on each state change, compares the search kind, sort, query and rows with what was
 * drawn last, and calls redraw() only if one differs. redraw() either updates the results in place
 * or clears the content and builds a new view, then records what it drew. Setting drawnKind_ to -1
 * before redraw() forces a full rebuild, which theme and language changes need.
 */
#include "features/patients/presentation/widgets/patients_search_body.h"

#include "features/patients/presentation/state/patients_bloc.h"
#include "features/patients/presentation/widgets/patients_sort_menu.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

const AppLocalizations& patientsSearchBodyTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }

// A painted icon of a fixed size.
QWidget* iconBox(const QString& name, int side, std::function<QColor()> colour, QWidget* parent)
{
    // The colour is asked for at each paint, while the name is copied into the painter.
    auto* box = new Qv2HoverBox([name, colour](QPainter& p, const QRect& r, bool, bool) {
        p.setRenderHint(QPainter::Antialiasing);
        paintIcon(p, name, QRectF(r), colour());
    }, parent);
    box->setFixedSize(side, side);
    // The icon is decoration: presses pass to whatever lies behind it.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    return box;
}

} // namespace

PatientsSearchBody::PatientsSearchBody(PatientsBloc& bloc, bool dark, QMargins insets,
                                       PatientCardList::RowBuilder rowBuilder, QWidget* parent)
    : QWidget(parent), bloc_(&bloc), dark_(dark), insets_(insets), rowBuilder_(std::move(rowBuilder))
{
    setObjectName(QStringLiteral("PatientsSearchBody"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    connect(&bloc, &StateHolderBase::stateChanged, this, &PatientsSearchBody::follow);
    // Draws the first view. drawnKind_ is still -1, which matches no search kind, so follow()
    // cannot return early here.
    follow();
}

void PatientsSearchBody::setDark(bool dark)
{
    if (dark == dark_)
        return;
    dark_ = dark;
    // The views capture their colours when built, so updating the rows in place would leave old
    // ones behind. -1 shuts off that path in redraw().
    drawnKind_ = -1;
    redraw();
}

void PatientsSearchBody::rebuildRows()
{
    // There is a list only while results show. In the other views this does nothing, and the next
    // results are built fresh anyway.
    if (list_)
        list_->rebuild();
}

void PatientsSearchBody::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange && bloc_) {
        // The texts are set at build time, so the view has to be built again in the new language.
        drawnKind_ = -1;
        redraw();
    }
}

void PatientsSearchBody::follow()
{
    const PatientsLoaded* loaded = bloc_ ? bloc_->state().loaded() : nullptr;
    const PatientsSearchState search = loaded ? loaded->search : PatientsSearchState{PatientsSearchIdle{}};
    const int kind = int(search.index());
    const int sort = int(loaded ? loaded->sort : PatientsSort::defaultOrder);
    QString query;
    QList<PatientProfile> rows;
    if (const auto* r = std::get_if<PatientsSearchResults>(&search)) {
        query = r->query;
        rows = r->results;
    } else if (const auto* f = std::get_if<PatientsSearchFailure>(&search)) {
        query = f->query;
    }
    // The rows are compared by value, so a state change that leaves the search and sort alone does
    // not disturb the cards. The sort counts as well, because the menu in the results header has
    // to show it.
    if (kind == drawnKind_ && sort == drawnSort_ && query == drawnQuery_ && rows == drawnRows_)
        return;
    redraw();
}

// Must run before a new view is built. Resetting the pointers is what makes the part getters
// return null for views that are not showing, and what stops redraw() from reusing a list that is
// on its way out.
void PatientsSearchBody::clear()
{
    if (content_) {
        // A hidden widget takes no room in the layout, so the old content does not share the space
        // with the new until it is deleted.
        content_->hide();
        // Not deleted at once, because a redraw can start from a control inside this content, such
        // as Retry or the sort menu, whose handler may still be running.
        content_->deleteLater();
    }
    content_ = nullptr;
    scroll_ = nullptr;
    list_ = nullptr;
    count_ = nullptr;
    sort_ = nullptr;
    message_ = nullptr;
    query_ = nullptr;
    retry_ = nullptr;
}

// Takes over the content by putting it in a holder that becomes content_. Call clear() first, or
// the previous content_ would be lost from view of the next clear().
void PatientsSearchBody::showCentered(QWidget* content)
{
    auto* holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(insets_);
    // The spare height is split 1 to 2, so the content sits above the middle: 300 spare pixels
    // become 100 above and 200 below.
    column->addStretch(1);
    column->addWidget(content, 0, Qt::AlignHCenter);
    column->addStretch(2);
    content_ = holder;
    layout()->addWidget(holder);
}

void PatientsSearchBody::redraw()
{
    const PatientsLoaded* loaded = bloc_ ? bloc_->state().loaded() : nullptr;
    // A copy, so the pointers taken from it below stay valid whatever happens to the bloc's state
    // meanwhile. A list that is not loaded is treated as an idle search.
    const PatientsSearchState search = loaded ? loaded->search : PatientsSearchState{PatientsSearchIdle{}};
    const PatientsSort sort = loaded ? loaded->sort : PatientsSort::defaultOrder;
    const AppLocalizations& l10n = patientsSearchBodyTexts(this);
    const Qv2Palette pal(dark_);
    const bool dark = dark_;

    const auto* results = std::get_if<PatientsSearchResults>(&search);
    // Results with no rows are a view of their own, so having results is not enough here.
    const bool hasRows = results && !results->results.isEmpty();
    // Results keep their list and cards; only the rows and header change.
    if (hasRows && view_ == View::results && list_ && drawnKind_ >= 0) {
        // The scroll area is kept along with the list, so new rows or a new sort do not rebuild
        // the page around them.
        list_->setRows(results->results);
        count_->setText(StringLocalization::toLocalized(l10n.patientsResultsCount(int(results->results.size())), locale()));
        sort_->setCurrent(sort);
    } else {
        clear();
        if (hasRows) {
            view_ = View::results;
            scroll_ = new QScrollArea(this);
            scroll_->setObjectName(QStringLiteral("patientsSearchResults"));
            scroll_->setFrameShape(QFrame::NoFrame);
            // The inner widget takes the width of the viewport, so the cards wrap to it and only
            // vertical scrolling is left.
            scroll_->setWidgetResizable(true);
            scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll_->setAutoFillBackground(false);
            scroll_->viewport()->setAutoFillBackground(false);
            auto* inner = new QWidget(scroll_);
            inner->setAutoFillBackground(false);
            auto* column = new QVBoxLayout(inner);
            column->setContentsMargins(insets_);
            column->setSpacing(10);
            auto* header = new QHBoxLayout;
            count_ = styledLabel(StringLocalization::toLocalized(l10n.patientsResultsCount(int(results->results.size())),
                                                                  locale()),
                                 qv2Text(this, {.size = 13.5, .weight = weight::bold, .color = &Qv2Palette::muted}), inner);
            count_->setObjectName(QStringLiteral("patientsResultsCount"));
            // The count is wrapped as a left-to-right run, which Qt would align to the left.
            keepTextAtStartEdge(count_);
            header->addWidget(count_, 1);
            // The callback holds a guarded pointer, so choosing a sort after the bloc is gone does
            // nothing.
            QPointer<PatientsBloc> bloc = bloc_;
            sort_ = new PatientsSortMenu(dark_, 44, sort, [bloc](PatientsSort s) {
                if (bloc)
                    bloc->add(PatientsSortChanged{s});
            }, inner);
            header->addWidget(sort_);
            column->addLayout(header);
            list_ = new PatientCardList(rowBuilder_, 10, inner);
            list_->setRows(results->results);
            column->addWidget(list_);
            // Takes up the spare height, so a few cards stay at the top and are not spread out.
            column->addStretch(1);
            scroll_->setWidget(inner);
            // QScrollArea::setWidget() turns this property on, so it has to be switched off again
            // after the call or the page background would be covered.
            inner->setAutoFillBackground(false);
            content_ = scroll_;
            layout()->addWidget(scroll_);
        } else if (std::holds_alternative<PatientsSearchLoading>(search)) {
            view_ = View::spinner;
            auto* spinner = new Qv2Spinner(22, 2.2, this);
            spinner->setObjectName(QStringLiteral("patientsSearchSpinner"));
            spinner->setColor(QColor::fromRgba(brand::primary));
            spinner->setFixedSize(22, 22);
            // The remaining views have no scroll area; each is one small block placed by
            // showCentered().
            showCentered(spinner);
        } else if (results) {
            view_ = View::empty;
            auto* box = new QWidget(this);
            auto* column = new QVBoxLayout(box);
            column->setSpacing(12);
            column->addWidget(iconBox(QStringLiteral("search-x"), 44, [dark] { return Qv2Palette(dark).muted(); }, box), 0,
                              Qt::AlignHCenter);
            auto* line = new QHBoxLayout;
            line->setSpacing(0);
            // The message and the query are separate labels because they differ in weight and
            // colour. The row has no spacing, so the trailing space is what parts them.
            message_ = styledLabel(l10n.patientsNoResults() + u' ',
                                   qv2Text(this, {.size = 14.5, .weight = weight::semibold, .color = &Qv2Palette::text}), box);
            query_ = styledLabel(u'"' + results->query + u'"',
                                 qv2Text(this, {.size = 14.5, .weight = weight::extraBold, .color = &Qv2Palette::heading}), box);
            query_->setObjectName(QStringLiteral("patientsNoResultsQuery"));
            line->addWidget(message_);
            line->addWidget(query_);
            column->addLayout(line);
            showCentered(box);
        } else if (const auto* failure = std::get_if<PatientsSearchFailure>(&search)) {
            view_ = View::failure;
            auto* box = new QWidget(this);
            auto* column = new QVBoxLayout(box);
            column->setSpacing(12);
            column->addWidget(iconBox(icons::warning(), 40, [dark] { return Qv2Palette(dark).danger(); }, box), 0,
                              Qt::AlignHCenter);
            message_ = styledLabel(l10n.patientsSearchFailed(),
                                   qv2Text(this, {.size = 14.5, .weight = weight::semibold, .color = &Qv2Palette::text}), box);
            column->addWidget(message_, 0, Qt::AlignHCenter);
            const QString retryText = l10n.patientsRetry();
            // Captures box for measuring and fonts. The button is a child of box, so box is there
            // whenever this runs. The theme is captured by value, as a change of theme rebuilds
            // the view.
            auto* retry = new Qv2HoverBox([box, retryText, dark](QPainter& p, const QRect& r, bool hovered, bool) {
                const Qv2Palette c(dark);
                p.setRenderHint(QPainter::Antialiasing);
                if (hovered)
                    paintBox(p, QRectF(r), 10, c.hover());
                const QColor fg = QColor::fromRgba(brand::primaryDark);
                paintRow(p, box, QRectF(r),
                         {RowPiece::icon(icons::refresh(), 16, fg), RowPiece::gap(6),
                          RowPiece::text(retryText, qv2Text(box, {.size = 13.5, .weight = weight::bold, .color = fg}))});
            }, box);
            retry->setObjectName(QStringLiteral("patientsSearchRetry"));
            // Measures the same pieces the painter draws, so a change to one must be made in both.
            // The colour has no effect on the size, hence plain black.
            const QSizeF size = measureRow(box, {RowPiece::icon(icons::refresh(), 16, Qt::black), RowPiece::gap(6),
                                                 RowPiece::text(retryText, qv2Text(box, {.size = 13.5, .weight = weight::bold}))});
            // The width is cut to a whole number and padded: 90.6 becomes 90 + 24 = 114.
            retry->setFixedSize(int(size.width()) + 24, 38);
            // Copied out because failure points into the local search, which is gone when the
            // button is tapped.
            const QString failedQuery = failure->query;
            QPointer<PatientsBloc> bloc = bloc_;
            // Retry sends the failed query again as if it had just been typed.
            retry->setOnTap([bloc, failedQuery] {
                if (bloc)
                    bloc->add(PatientsSearchChanged{failedQuery});
            });
            retry_ = retry;
            column->addWidget(retry, 0, Qt::AlignHCenter);
            showCentered(box);
        } else {
            // What remains is the idle search, which also stands for a list that has not loaded.
            view_ = View::hint;
            auto* box = new QWidget(this);
            auto* column = new QVBoxLayout(box);
            column->setSpacing(14);
            column->addWidget(iconBox(QStringLiteral("search"), 56, [dark] { return Qv2Palette(dark).mutedLight(); }, box),
                              0, Qt::AlignHCenter);
            message_ = styledLabel(l10n.patientsSearchPrompt(),
                                   qv2Text(this, {.size = 15, .weight = weight::semibold, .color = &Qv2Palette::muted}), box);
            column->addWidget(message_, 0, Qt::AlignHCenter);
            showCentered(box);
        }
    }
    // Recorded after both paths and compared by follow(), so the two must cover the same values. A
    // kind of 0 or more also allows the next results to update in place.
    drawnKind_ = int(search.index());
    drawnSort_ = int(sort);
    // Emptied first, so that the hint and the spinner do not keep the query and rows of an earlier
    // view.
    drawnQuery_.clear();
    drawnRows_.clear();
    if (results) {
        drawnQuery_ = results->query;
        drawnRows_ = results->results;
    } else if (const auto* f = std::get_if<PatientsSearchFailure>(&search)) {
        drawnQuery_ = f->query;
    }
}

} // namespace orv
