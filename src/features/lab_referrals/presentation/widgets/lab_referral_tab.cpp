/*
 * Shows one patient's lab referrals as cards grouped by visit, along with the composer for new
 * ones. A scope creates the bloc and the search cubit on first use, and the tab follows the bloc.
 * A state change reaches onState, which rebuilds the page and then announces a finished action.
 * The rebuild chooses the visible sections and passes the filtered referrals to buildList, which
 * either updates the cards in place or lays out new groups around them. The grouping and its
 * labels are free functions that need no widget.
 */
#include "features/lab_referrals/presentation/widgets/lab_referral_tab.h"

#include "features/lab_referrals/presentation/state/lab_referral_bloc.h"
#include "features/lab_referrals/presentation/state/lab_test_search_cubit.h"
#include "features/lab_referrals/presentation/widgets/lab_composer.h"
#include "features/lab_referrals/presentation/widgets/lab_referral_card.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_card_parts.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/visit_draft_registry.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>

namespace orv {

namespace {

// Reads the widget's own locale, so a language change on the widget shows up at the next lookup.
const AppLocalizations& labReferralTabTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }
QColor labReferralTabGreen() { return QColor::fromRgba(brand::primary); }

// "New lab referral": green, a soft green shadow, 96 % while held.
class NewReferralButton final : public Qv2Hover {
public:
    // The animated value starts at 1, and its callback repaints the button on each step, so
    // paintEvent can simply read the current scale.
    NewReferralButton(std::function<void()> onTap, QWidget* parent) : Qv2Hover(parent)
    {
        setOnTap(std::move(onTap));
        scale_ = new AnimatedValue(this, 1, 110, QEasingCurve::OutCubic, [this](double) { update(); });
        auto* shadow = new QGraphicsDropShadowEffect(this);
        QColor c = labReferralTabGreen();
        c.setAlphaF(0.35f);
        shadow->setColor(c);
        shadow->setBlurRadius(14);
        shadow->setOffset(0, 4);
        setGraphicsEffect(shadow);
        setFixedHeight(46);
    }
    // Returns where the animation is heading, not the value on screen: right after a press it is
    // already 0.96 while the painted scale is still on its way there.
    double scale() const { return scale_->target(); }

protected:
    void hoverStateChange() override
    {
        // Hovering without pressing leaves the target at 1.0 and changes only the fill colour, so
        // the explicit update() below is what makes that change visible.
        scale_->animateTo(pressed() ? 0.96 : 1.0);
        update();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        const QPointF c = r.center();
        // Moving the origin to the centre before scaling keeps the button centred as it shrinks.
        // At 0.96 the 46 px height is drawn as 44.16 px, leaving 0.92 px free at the top and at
        // the bottom.
        p.translate(c);
        p.scale(scale_->value(), scale_->value());
        p.translate(-c);
        paintBox(p, r, 12, hovered() ? QColor::fromRgba(brand::primaryDark) : labReferralTabGreen());
        paintRow(p, this, r,
                 {RowPiece::icon(icons::plus(), 17, Qt::white), RowPiece::gap(8),
                  RowPiece::text(labReferralTabTexts(this).labNewReferral(),
                                 qv2Text(this, {.size = 14, .weight = weight::extraBold, .color = QColor(Qt::white)}))});
    }

private:
    AnimatedValue* scale_;
};

} // namespace

// ---- LabReferralScope

LabReferralScope::LabReferralScope(qint64 patientId, std::optional<int> patientAge,
                                   std::optional<QString> patientGender, Factories factories, Services services,
                                   QObject* parent)
    : QObject(parent), patientId_(patientId), patientAge_(patientAge), patientGender_(std::move(patientGender)),
      factories_(std::move(factories)), services_(std::move(services))
{
    // Patient 42 gives the name "lab-scope-42", the same string that keyFor(42) returns, so the
    // scope can be looked up by object name.
    setObjectName(key());
}

// Tests the members directly instead of calling bloc() or search(), which would create a missing
// holder, and even start a load, only to close it.
LabReferralScope::~LabReferralScope()
{
    if (bloc_)
        bloc_->close();
    if (search_)
        search_->close();
}

// The walk starts at the widget itself and climbs through its parents. It yields null when no host
// is found or when the widget is null, so callers must be ready for that.
LabReferralScope* LabReferralScope::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const auto* host = qobject_cast<const LabReferralScopeHost*>(w))
            return host->scope();
    return nullptr;
}

// Takes ownership of the scope by becoming its parent, so the scope, and the holders it closes,
// end with this host. The scope must not be null; the child may be, which leaves the host empty.
LabReferralScopeHost::LabReferralScopeHost(LabReferralScope* scope, QWidget* child, QWidget* parent)
    : QWidget(parent), scope_(scope)
{
    setObjectName(scope->key());
    scope->setParent(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (child)
        column->addWidget(child);
}

// The new bloc is stored before the start event is added, so later calls return the same bloc and
// the load is not started again. The factory must return a bloc, as it is used at once. The
// reference is good only while the scope lives.
LabReferralBloc& LabReferralScope::bloc()
{
    if (!bloc_) {
        bloc_ = factories_.bloc();
        bloc_->add(LabReferralStarted{patientId_, patientAge_, patientGender_});
    }
    return *bloc_;
}

// Unlike the bloc, the cubit gets no starting event here; it is created and handed out as the
// factory made it.
LabTestSearchCubit& LabReferralScope::search()
{
    if (!search_)
        search_ = factories_.search();
    return *search_;
}

// ---- grouping

QList<LabVisitGroup> buildLabVisitGroups(const QList<LabReferral>& referrals, const QList<Visit>& visits,
                                         std::optional<qint64> currentVisitId)
{
    // Lookup by visit id; if two visits share an id, the later one in the list wins.
    QHash<qint64, Visit> known;
    for (const Visit& v : visits)
        known.insert(v.id, v);
    // Buckets by visit id (none is one of its own), in order of first appearance.
    QList<std::optional<qint64>> order;
    // The hash has no dependable order, which is why the ids are also kept in a list. Referrals
    // with visits 7, none, 9, 7 give the order 7, none, 9, with two referrals in the bucket for 7.
    QHash<qint64, QList<LabReferral>> byVisit;
    QList<LabReferral> noVisit;
    for (const LabReferral& r : referrals) {
        if (!r.visitId) {
            if (!order.contains(std::nullopt))
                order.append(std::nullopt);
            noVisit.append(r);
            continue;
        }
        if (!byVisit.contains(*r.visitId))
            order.append(r.visitId);
        byVisit[*r.visitId].append(r);
    }
    QList<LabVisitGroup> groups;
    // The current visit gets a group only if it has referrals. Its details may be missing from the
    // known visits; the group is still marked current and just carries no visit. Using take()
    // empties the bucket, so the loop below passes over this id although it is still in the order
    // list.
    if (currentVisitId && byVisit.contains(*currentVisitId)) {
        LabVisitGroup current;
        if (known.contains(*currentVisitId))
            current.visit = known.value(*currentVisitId);
        current.isCurrent = true;
        current.referrals = byVisit.take(*currentVisitId);
        groups.append(current);
    }
    QList<LabVisitGroup> dated;
    // Starts with the referrals that have no visit; those whose visit is unknown join them in the
    // loop. With current visit 7, known visits 7 and 9, and referrals for 9, none, 7 and 5, the
    // groups are 7, then 9, then one holding the "none" and 5 referrals.
    QList<LabReferral> rest = noVisit;
    for (const std::optional<qint64>& id : order) {
        // Skips the entry for "no visit", whose referrals are already in rest, and the current
        // visit, whose bucket was taken out above.
        if (!id || !byVisit.contains(*id))
            continue;
        if (known.contains(*id))
            dated.append(LabVisitGroup{known.value(*id), false, byVisit.value(*id)});
        else
            rest.append(byVisit.value(*id));
    }
    // The visit can be dereferenced because only groups with a known visit enter this list. The
    // stable sort leaves visits created at the same moment in order of first appearance.
    std::stable_sort(dated.begin(), dated.end(), [](const LabVisitGroup& a, const LabVisitGroup& b) {
        return a.visit->createdAt > b.visit->createdAt;
    });
    groups.append(dated);
    if (!rest.isEmpty()) {
        // Sorted only after both kinds have been collected, so referrals without a visit and those
        // of unknown visits mix by date.
        std::stable_sort(rest.begin(), rest.end(),
                         [](const LabReferral& a, const LabReferral& b) { return a.createdAt > b.createdAt; });
        groups.append(LabVisitGroup{std::nullopt, false, rest});
    }
    return groups;
}

QString labVisitGroupLabel(const LabVisitGroup& group, const QLocale& locale)
{
    const AppLocalizations& l10n = AppLocalizations::of(locale);
    // Tested before the visit itself, because a current group may have no visit details and must
    // still not be labelled as "other".
    if (group.isCurrent)
        return l10n.labGroupThisVisit();
    if (!group.visit)
        return l10n.labGroupOther();
    // A visit of 5 March titled "Checkup" reads "5 Mar • Checkup" in English. A missing or blank
    // title leaves only the date, without the bullet.
    QString label = DateTimeLocalization::toLocalized(group.visit->createdAt, locale, u"d MMM");
    const QString title = group.visit->title.value_or(QString()).trimmed();
    if (!title.isEmpty())
        label += QStringLiteral(" • ") + title;
    return label;
}

// ---- LabReferralTab

LabReferralTab::LabReferralTab(LabReferralScope& scope, qint64 patientId, std::optional<qint64> currentVisitId,
                               QList<Visit> visits, std::optional<qint64> historyVisitId, bool readOnly,
                               QWidget* parent)
    : ReferralTabFrame({patientId, currentVisitId, historyVisitId, readOnly}, parent), scope_(&scope),
      bloc_(&scope.bloc()), visits_(std::move(visits))
{
    // By now the initialiser list has called scope.bloc(), so building the first tab of a scope is
    // what creates the bloc and starts its load.
    setObjectName(QStringLiteral("LabReferralTab"));
    follow(bloc_.data(), VisitDraftSlot::lab);
}

LabReferralTab::~LabReferralTab() = default;

QList<LabReferral> LabReferralTab::shownReferrals(const LabReferralState& s) const
{
    // Without a viewed visit the whole list is shown. In history mode a referral that has no visit
    // never equals the viewed id, so it is left out.
    if (!place_.viewedVisitId)
        return s.referrals;
    QList<LabReferral> out;
    for (const LabReferral& r : s.referrals)
        if (r.visitId == place_.viewedVisitId)
            out.append(r);
    return out;
}

void LabReferralTab::setVisits(QList<Visit> visits)
{
    // Visit titles and dates feed the grouping and the headers, so the page is rebuilt at once. If
    // neither labels nor order change, buildList only updates the existing cards.
    visits_ = std::move(visits);
    rebuild();
}

void LabReferralTab::onState()
{
    // The pointer empties itself when the bloc is destroyed, and a late call then has nothing to
    // read.
    if (!bloc_)
        return;
    const LabReferralState s = bloc_->state();
    // The outcome is checked before the rebuild but announced after it, so the message appears
    // over a page that already shows the result.
    const bool outcome = outcomeArrived(s.actionStatus);
    rebuild();
    if (outcome)
        feedback(s);
}

void LabReferralTab::feedback(const LabReferralState& s)
{
    // A read-only tab starts no action; the writable one speaks for the
    // bloc, so a hidden second view does not say it twice.
    if (place_.readOnly)
        return;
    const AppLocalizations& l10n = labReferralTabTexts(this);
    if (s.actionStatus == LabReferralActionStatus::error) {
        // Failures of these three operations stay silent here, while their successes are announced
        // below like the others.
        const bool inDialog = s.lastOp == LabReferralOp::createLab || s.lastOp == LabReferralOp::addTest ||
                              s.lastOp == LabReferralOp::deleteTest;
        if (s.actionError && !inDialog)
            AppSnackbar::error(this, FailureResolver::toMessage(*s.actionError, l10n));
    } else if (s.lastOp) {
        switch (*s.lastOp) {
        case LabReferralOp::create:
            // The created referral is optional; without it the message is built with an empty lab
            // name.
            AppSnackbar::success(this, l10n.labSentTo(s.lastCreated ? s.lastCreated->labName : QString()));
            break;
        case LabReferralOp::createLab: AppSnackbar::success(this, l10n.labLabAdded()); break;
        case LabReferralOp::addTest: AppSnackbar::success(this, l10n.labTestAdded()); break;
        case LabReferralOp::deleteTest: AppSnackbar::success(this, l10n.labTestRemoved()); break;
        case LabReferralOp::revoke: AppSnackbar::success(this, l10n.labReferralCancelled()); break;
        case LabReferralOp::refresh: AppSnackbar::info(this, l10n.labReferralUpdated()); break;
        }
    }
    // Reached after successes and errors alike, even when no message was shown. A read-only tab
    // has returned earlier, so it never resets the outcome before the writable one has seen it.
    resetOutcomeLater(bloc_);
}

void LabReferralTab::rebuild()
{
    if (!bloc_)
        return;
    const LabReferralState s = bloc_->state();
    // Emptiness is judged here on the patient's whole list, but further down on the filtered one.
    // In history mode a patient with three referrals, none of them from the viewed visit, passes
    // false here and still has nothing to show.
    const bool content = showSection(s.listStatus, s.referrals.isEmpty());
    const QList<LabReferral> shown = shownReferrals(s);
    const bool wantComposer = wantsComposer(content, shown.isEmpty());
    // The search cubit is requested inside the lambda, so it is first created when a composer is
    // built, not when the tab is.
    placeComposer(composer_, wantComposer, [this] {
        return new LabComposer(*bloc_, scope_->search(), place_.patientId, place_.currentVisitId,
                               [this] { closeComposer(); }, page_);
    });
    composerGap_->setVisible(wantComposer);
    // The button gives way to an open composer and is also hidden while nothing is listed. A
    // writable tab with two referrals and no composer shows button and list; a read-only tab with
    // none shows the empty text instead.
    const bool button = content && !place_.readOnly && !wantComposer && !shown.isEmpty();
    newReferral_->setVisible(button);
    newReferralGap_->setVisible(button);
    empty_->setVisible(content && place_.readOnly && shown.isEmpty());
    listBox_->setVisible(content && !shown.isEmpty());
    if (content && !shown.isEmpty())
        buildList(s, shown);
    // Must follow placeComposer, because it looks at whether a composer exists after this rebuild.
    reportKept(s);
}

void LabReferralTab::reportKept(const LabReferralState& s)
{
    // Ticked tests outlive the composer in the holder and come back with it:
    // they are unsent work until sent or unticked.
    if (kept_ && !composer_)
        kept_->reportDraft(s.hasDraft());
}

// Sections are added in the order they appear down the page. Their visibility is decided later, in
// rebuild.
void LabReferralTab::buildPage()
{
    const AppLocalizations& l10n = labReferralTabTexts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    startPage(QStringLiteral("labTabPage"));

    errorBox_ = new QWidget(page_);
    auto* error = new QVBoxLayout(errorBox_);
    error->setContentsMargins(32, 32, 32, 32);
    error->setSpacing(14);
    const Qv2Pill red = pal.pillRed();
    QLabel* message = styledLabel(l10n.labListFailed(), qv2Text(this, {.size = 13, .weight = weight::semibold, .color = red.fg}), errorBox_);
    // The HexArgb form keeps the colour's alpha, which the default name() would drop.
    message->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:8px;padding:10px 14px;}").arg(red.bg.name(QColor::HexArgb)));
    message->setAlignment(Qt::AlignCenter);
    error->addWidget(message, 0, Qt::AlignHCenter);
    retry_ = new Qv2RowButton(l10n.labListRetry(), Qv2PrimaryKind::green, std::nullopt, askList_, errorBox_);
    error->addWidget(retry_, 0, Qt::AlignHCenter);
    pageColumn_->addWidget(errorBox_);

    addComposerGap();
    newReferral_ = new NewReferralButton([this] { openComposer(); }, page_);
    pageColumn_->addWidget(newReferral_);
    // A widget rather than layout spacing, so that rebuild can hide the gap together with the
    // button.
    newReferralGap_ = new QWidget(page_);
    newReferralGap_->setFixedHeight(20);
    pageColumn_->addWidget(newReferralGap_);

    addListBox();

    addEmptyState(QStringLiteral("flask-conical"), {QMargins(0, 36, 0, 36), 32, 12}, l10n.labEmptyTitle(),
                  l10n.labEmptyText());
    finishPage();
}

void LabReferralTab::buildList(const LabReferralState& s, const QList<LabReferral>& shown)
{
    const AppLocalizations& l10n = labReferralTabTexts(this);
    // History mode shows a single visit, so everything goes into one group without a header or any
    // sorting.
    const bool headers = !place_.viewedVisitId;
    const QList<LabVisitGroup> groups = headers ? buildLabVisitGroups(shown, visits_, place_.currentVisitId)
                                                : QList<LabVisitGroup>{LabVisitGroup{std::nullopt, false, shown}};
    // The same groups and places: the cards follow in place, nothing moves.
    QStringList shape{QString::number(shown.size())};
    // The shape lists the total, then each label followed by its referral ids. Referrals 12 and 15
    // under "This visit" and 9 under "5 Mar" give 3, This visit, 12, 15, 5 Mar, 9. A renamed visit
    // or a moved referral therefore changes it, while a new status on a card does not.
    for (const LabVisitGroup& g : groups) {
        shape << labVisitGroupLabel(g, locale());
        for (const LabReferral& r : g.referrals)
            shape << QString::number(r.id);
    }
    if (keepListShape(shape, s.listStatus == LabLoadStatus::loading)) {
        cards_.update(shown, s.busyReferralId, place_.readOnly);
        return;
    }
    // Cards are children of the old group widgets, so they are lifted out before those are cleared
    // and can then be placed in the new groups.
    cards_.lift();
    clearList();
    // Both lists hold plain pointers into the old layout, so they must be emptied with it;
    // groupHeaders and groupOpacities would otherwise read widgets that are gone.
    headers_.clear();
    groups_.clear();
    addListHeading(l10n.labListHeading(), shown.size());

    // Services leaves the clock null by default, so whoever builds the scope must set it before a
    // list is shown.
    const Clock& clock = *scope_->services().clock;
    for (int i = 0; i < groups.size(); ++i) {
        if (headers && i > 0)
            listColumn_->addSpacing(40);
        QWidget* group = buildGroup(s, groups[i], headers, clock);
        listColumn_->addWidget(group);
        groups_.append(group);
        // Only positions that did not exist before enter, 70 ms apart.
        if (i >= enteredGroups_ && Motion::enabled()) {
            auto* fade = new QGraphicsOpacityEffect(group);
            fade->setOpacity(0);
            group->setGraphicsEffect(fade);
            // A delayed entrance may fire after another rebuild has replaced the group. The effect
            // belongs to the group, so checking the group covers both.
            QPointer<QWidget> held(group);
            auto run = [held, fade] {
                if (!held)
                    return;
                auto* anim = new AnimatedValue(held, 0, 240, QEasingCurve::OutCubic, [fade](double v) { fade->setOpacity(v); });
                anim->animateTo(1, [held] {
                    // Removing the effect lets the group paint directly again; groupOpacities
                    // reports 1.0 from then on.
                    if (held)
                        held->setGraphicsEffect(nullptr);
                });
            };
            // The delay counts from the top of the list, not from the first new group. If two
            // positions have already entered and four groups are shown, the third starts after 140
            // ms and the fourth after 210 ms.
            if (i == 0)
                run();
            else
                TransientOverlay::timerSource().start(std::chrono::milliseconds(70 * i), run);
        }
    }
    // Keeps the highest count reached, so a list that goes from four groups to two and back to
    // four does not replay any entrance. It also advances while motion is off.
    enteredGroups_ = std::max(enteredGroups_, int(groups.size()));
    // Runs last, once buildGroup has recorded each placed id, so what goes are the cards whose
    // referrals have left the list.
    cards_.dropUnplaced(placed_);
}

QWidget* LabReferralTab::buildGroup(const LabReferralState& s, const LabVisitGroup& g, bool headers, const Clock& clock)
{
    const Qv2Palette pal = Qv2Palette::of(this);
    auto* group = new QWidget(listBox_);
    auto* box = new QVBoxLayout(group);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    if (headers) {
        auto* header = new QWidget(group);
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(0, 0, 0, 8);
        row->setSpacing(8);
        if (g.isCurrent) {
            auto* dot = new Qv2HoverBox([](QPainter& p, const QRect& r, bool, bool) {
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(labReferralTabGreen());
                p.drawEllipse(QRectF(r));
            }, header);
            dot->setFixedSize(7, 7);
            row->addWidget(dot);
        }
        QLabel* label = styledLabel(labVisitGroupLabel(g, locale()),
                                    qv2Text(this, {.size = 13.5, .weight = g.isCurrent ? weight::extraBold : weight::bold, .color = &Qv2Palette::heading}),
                                    header);
        // Ignoring the text's preferred width lets a long visit title shrink instead of pushing
        // the count out of the row.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        keepTextAtStartEdge(label);
        row->addWidget(label, 1);
        headers_.append(label);
        row->addWidget(styledLabel(NumLocalization::toLocalized(qint64(g.referrals.size()), locale()),
                                   qv2Text(this, {.size = 12, .weight = weight::bold, .color = &Qv2Palette::muted}), header));
        QColor rule = g.isCurrent ? labReferralTabGreen() : pal.divider();
        if (g.isCurrent)
            rule.setAlphaF(0.45f);
        // The id selector confines the border to the header, so the labels inside it do not get
        // one too. It matches through the object name set on the next line, so the two must change
        // together.
        header->setStyleSheet(QStringLiteral("QWidget#groupHeader{border-bottom:1px solid %1;}").arg(rule.name(QColor::HexArgb)));
        header->setObjectName(QStringLiteral("groupHeader"));
        header->setAttribute(Qt::WA_StyledBackground);
        box->addWidget(header);
        box->addSpacing(12);
    }
    const bool readOnly = place_.readOnly;
    for (const LabReferral& r : g.referrals) {
        const bool busy = s.busyReferralId == r.id;
        LabReferralCard* card = cards_.place(r, busy, readOnly, group, [&] {
            // The actions outlive this call, so they hold copies: the id by value and the bloc
            // through a guarded pointer. The surrounding lambda captures by reference and may only
            // run during place().
            const qint64 id = r.id;
            QPointer<LabReferralBloc> bloc = bloc_;
            LabReferralCard::Actions actions{askHolder(bloc, LabReferralRefreshed{id}),
                                             askHolder(bloc, LabReferralRevokeRequested{id}),
                                             [bloc, id](qint64 fileId) { return referralFileLink(bloc, id, fileId); }};
            return new LabReferralCard(r, busy, readOnly, std::move(actions), scope_->services().viewer, clock, group);
        });
        // Records display order, which cards() returns and dropUnplaced compares against.
        placed_.append(r.id);
        box->addWidget(card);
        box->addSpacing(8);
    }
    return group;
}

QString LabReferralTab::listHeading() const { return heading_ ? heading_->text() : QString(); }

QStringList LabReferralTab::groupHeaders() const
{
    QStringList out;
    for (QLabel* l : headers_)
        out << l->text();
    return out;
}

QList<LabReferralCard*> LabReferralTab::cards() const { return cards_.inOrder(placed_); }

QList<double> LabReferralTab::groupOpacities() const
{
    QList<double> out;
    for (QWidget* g : groups_) {
        // A group without an effect has finished its entrance or never had one, and counts as
        // fully opaque.
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(g->graphicsEffect());
        out << (fade ? fade->opacity() : 1.0);
    }
    return out;
}

void LabReferralTab::changeEvent(QEvent* e)
{
    ReferralTabFrame::changeEvent(e);
    // Group labels depend on the locale and are part of the list's shape, so a language change
    // that alters them leads to a new layout rather than an update in place.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        rebuild();
}

} // namespace orv
