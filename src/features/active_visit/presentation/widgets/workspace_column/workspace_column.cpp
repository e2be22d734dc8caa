#include "features/active_visit/presentation/widgets/workspace_column/workspace_column.h"

#include "features/active_visit/presentation/widgets/history_banner.h"
#include "features/active_visit/presentation/widgets/workspace_column/history_states.h"
#include "features/active_visit/presentation/widgets/workspace_column/tab_bar.h"
#include "features/visit_notes/presentation/entry/visit_notes_bloc.h"
#include "features/visit_notes/presentation/entry/visit_notes_scope.h"

#include "core/services/widgets/physician_required_banner.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace orv {

namespace {

// The order here is the order of the tab bar, since permittedVisitTabs walks this array.
constexpr VisitTab kAllTabs[] = {VisitTab::clinical, VisitTab::note,     VisitTab::prescription,
                                 VisitTab::lab,      VisitTab::referral, VisitTab::report};

// No value means that no right is needed, which is how Clinical gets through permittedVisitTabs
// for everyone.
std::optional<QString> readPermission(VisitTab tab)
{
    switch (tab) {
    case VisitTab::clinical: return std::nullopt;
    case VisitTab::note: return QStringLiteral("visit.read_notes");
    case VisitTab::prescription: return QStringLiteral("prescription.read");
    case VisitTab::lab: return QStringLiteral("lab.referral_read");
    case VisitTab::referral: return QStringLiteral("referral.read");
    case VisitTab::report: return QStringLiteral("report.read");
    }
    return std::nullopt;
}

// The credential-bound right of a send-only tab.
std::optional<QString> sendPermission(VisitTab tab)
{
    switch (tab) {
    case VisitTab::lab: return QStringLiteral("lab.referral_send");
    case VisitTab::referral: return QStringLiteral("referral.send");
    case VisitTab::report: return QStringLiteral("report.sign");
    default: return std::nullopt;
    }
}

bool liveReadOnly(VisitTab tab, const ClinicCapabilities& c)
{
    switch (tab) {
    case VisitTab::clinical: return false; // decided inside the Clinical tab
    case VisitTab::note: return !c.has(QStringLiteral("visit.write_notes"));
    case VisitTab::prescription: return !c.has(QStringLiteral("prescription.write"));
    case VisitTab::lab: return !c.canSendLabReferral();
    case VisitTab::referral: return !c.canSendReferral();
    case VisitTab::report: return !c.canSignReport();
    }
    // A value without a case ends up read-only, the restrictive side.
    return true;
}

// Widgets laid over one another, each filling the area.
QWidget* layers(QWidget* parent, const QString& name)
{
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    return w;
}

// Every layer goes into cell 0,0, so they overlap instead of sharing the space. The area must come
// from layers(), because the cast takes its layout to be a grid unchecked.
void addLayer(QWidget* area, QWidget* layer)
{
    static_cast<QGridLayout*>(area->layout())->addWidget(layer, 0, 0);
}

} // namespace

QList<VisitTab> permittedVisitTabs(const ClinicCapabilities& capabilities)
{
    QList<VisitTab> out;
    // With only "lab.referral_read" granted this gives Clinical and Lab, in that order.
    for (VisitTab tab : kAllTabs) {
        const auto permission = readPermission(tab);
        if (!permission || capabilities.has(*permission))
            out << tab;
    }
    return out;
}

WorkspaceColumn::WorkspaceColumn(const ActiveVisitLoaded& page, const VisitTabHosts* hosts,
                                 PrescriptionBloc* prescriptions, std::function<void(VisitTab)> onTab, bool dark,
                                 QWidget* parent)
    : QWidget(parent), hosts_(hosts), prescriptions_(prescriptions), onTab_(std::move(onTab)), dark_(dark),
      standIn_(visitTabStandIn()), page_(page)
{
    setObjectName(QStringLiteral("WorkspaceColumn"));
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("workspaceContent"));
    innerColumn_ = new QVBoxLayout(inner);
    innerColumn_->setContentsMargins(0, 0, 0, 0);
    innerColumn_->setSpacing(0);
    // A tap only reports the tab. shown_ changes when the owner answers with a new page through
    // setPage.
    tabBar_ = new WorkspaceTabBar(dark_, [this](VisitTab tab) { if (onTab_) onTab_(tab); }, inner);
    innerColumn_->addWidget(tabBar_);
    bodyArea_ = layers(inner, QStringLiteral("workspaceBody"));
    innerColumn_->addWidget(bodyArea_, 1);
    liveLayer_ = layers(bodyArea_, QStringLiteral("liveContent"));
    addLayer(bodyArea_, liveLayer_);
    historyLayer_ = layers(bodyArea_, QStringLiteral("historyContent"));
    addLayer(bodyArea_, historyLayer_);
    historyLayer_->hide();
    lockedNotice_ = WorkspaceNotice::locked(dark_, bodyArea_);
    addLayer(bodyArea_, lockedNotice_);
    lockedNotice_->hide();

    // Referral outermost, then lab, then report, the content inside all three.
    const VisitScopeArgs scope{page.patient.id, page.patient.age, page.patient.gender};
    // The scopes are built once, from the patient of the first page, and setPage does not renew
    // them: another patient needs a new column.
    QWidget* scoped = inner;
    // Each pass wraps the result of the one before, so the last entry ends up outermost. A host
    // without a scope is skipped.
    for (VisitTab tab : {VisitTab::report, VisitTab::lab, VisitTab::referral}) {
        const VisitTabHost* host = hosts_ ? hosts_->host(tab) : nullptr;
        if (host && host->scope)
            scoped = host->scope(scope, scoped);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scoped);
    setPage(page);
}

// A host without a body function is replaced as a whole, so its update function is not used
// either. The reference points into hosts_ or at standIn_ and must not outlive them.
const VisitTabHost& WorkspaceColumn::hostOf(VisitTab tab) const
{
    const VisitTabHost* host = hosts_ ? hosts_->host(tab) : nullptr;
    return host && host->body ? *host : standIn_;
}

// Reads page_ at the time of the call, so setPage has to store the new page before it mounts or
// updates anything.
VisitTabBodyArgs WorkspaceColumn::liveArgs(VisitTab tab) const
{
    VisitTabBodyArgs a;
    a.tab = tab;
    a.patientId = page_.patient.id;
    a.patientName = page_.patient.fullName;
    a.patientAge = page_.patient.age;
    a.patientGender = page_.patient.gender;
    a.currentVisitId = page_.currentVisitId;
    a.visits = tab == VisitTab::referral ? liveReferralVisits() : page_.visitHistory();
    a.readOnly = liveReadOnly(tab, page_.capabilities);
    a.drugs = page_.currentVisitDrugs();
    a.prescriptions = prescriptions_;
    return a;
}

// Starts from the live arguments and overrides what differs for a past visit. It is read-only
// whatever the rights say, and Referral gets an empty visit list in place of the one
// liveReferralVisits patches.
VisitTabBodyArgs WorkspaceColumn::historyArgs(VisitTab tab) const
{
    VisitTabBodyArgs a = liveArgs(tab);
    a.visits = tab == VisitTab::referral ? QList<Visit>{} : page_.visitHistory();
    a.pastVisitId = page_.selectedVisitId;
    a.readOnly = true;
    a.drugs = page_.historyDrugs();
    return a;
}

// The current visit as the page holds it now: its live files, and the note
// of the notes holder once that has loaded.
QList<Visit> WorkspaceColumn::liveReferralVisits() const
{
    QList<Visit> visits = page_.visitHistory();
    if (!page_.currentVisitId)
        return visits;
    const VisitNotesBloc* notes = VisitNotesScope::of(this);
    for (Visit& v : visits) {
        if (v.id != *page_.currentVisitId)
            continue;
        // A loaded note becomes the whole list, and a successful load without a note sets an empty
        // one. With any other status changes.notes stays unset, which is not the same as empty.
        Visit::Changes changes;
        changes.attachments = page_.attachments;
        if (notes) {
            const VisitNotesState& s = notes->state();
            if (s.note)
                changes.notes = QList<VisitNote>{*s.note};
            else if (s.loadStatus == VisitNoteLoadStatus::success)
                changes.notes = QList<VisitNote>{};
        }
        v = v.copyWith(changes);
    }
    return visits;
}

void WorkspaceColumn::setPage(const ActiveVisitLoaded& page)
{
    page_ = page;
    tabs_ = permittedVisitTabs(page.capabilities);
    // A tab the user may not read falls back to Clinical, which is always among the permitted
    // ones.
    shown_ = tabs_.contains(page.activeTab) ? page.activeTab : VisitTab::clinical;
    // With no visit selected, Lab is locked; with a past visit selected, Lab shows history.
    // Clinical is neither in both cases, so its live body stays in front.
    locked_ = !page.selectedVisitId && shown_ != VisitTab::clinical;
    history_ = page.viewingPastVisit() && shown_ != VisitTab::clinical;
    tabBar_->setTabs(tabs_, shown_);
    innerColumn_->setContentsMargins(0, 0, 0, page.canReadHistory() ? 72 : 0);

    const std::optional<QString> date = page.historyDate(locale());
    if (history_ && date) {
        if (banner_) {
            banner_->setDate(*date);
        } else {
            banner_ = new HistoryBanner(*date, dark_, innerColumn_->parentWidget());
            // Index 1 is between the tab bar at 0 and the body area, which moves down to 2.
            innerColumn_->insertWidget(1, banner_);
        }
    } else if (banner_) {
        delete banner_;
        banner_ = nullptr;
    }

    // While locked the live bodies stay mounted under the notice, unsaved work and all.
    if (!locked_)
        visited_.insert(shown_);
    // visited_ starts out with Prescription, so that body is mounted with the first page that
    // permits it, even behind another tab. Other tabs wait until they are first shown unlocked. A
    // mounted tab that is no longer permitted stays in live_, hidden.
    for (VisitTab tab : tabs_) {
        if (visited_.count(tab) && !live_.count(tab))
            mountLive(tab);
    }
    for (auto& [tab, live] : live_)
        live.layer->setVisible(tab == shown_);
    // Hidden bodies are updated too, so switching to one later shows current data without a
    // rebuild.
    updateLive();
    liveLayer_->setVisible(!locked_ && !history_);
    lockedNotice_->setVisible(locked_);
    refreshHistory();
}

void WorkspaceColumn::mountLive(VisitTab tab)
{
    const VisitTabBodyArgs args = liveArgs(tab);
    Live live;
    const auto permission = sendPermission(tab);
    const bool blocked = permission && page_.capabilities.blockedByCredential(*permission);
    if (blocked) {
        // The tab reads under the banner and cannot send or sign.
        live.layer = new QWidget(liveLayer_);
        auto* column = new QVBoxLayout(live.layer);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        live.banner = new PhysicianRequiredBanner(live.layer);
        column->addWidget(live.banner);
        live.body = hostOf(tab).body(args, live.layer);
        column->addWidget(live.body, 1);
    } else {
        live.body = hostOf(tab).body(args, liveLayer_);
        // Without a banner the body is its own layer, so setPage can show and hide live.layer in
        // either case. live.banner stays null, and physicianBanner reports that.
        live.layer = live.body;
    }
    live.layer->setProperty("visitTab", visitTabName(tab));
    addLayer(liveLayer_, live.layer);
    live_[tab] = live;
    if (tab == VisitTab::referral)
        followNotes();
}

void WorkspaceColumn::updateLive()
{
    for (auto& [tab, live] : live_) {
        const VisitTabHost& host = hostOf(tab);
        if (host.update)
            host.update(live.body, liveArgs(tab));
    }
}

// Ends in one of three ways: outside history mode the body is dropped, for the same tab and visit
// it is updated in place, and otherwise it is built anew.
void WorkspaceColumn::refreshHistory()
{
    if (!history_) {
        historyKey_.reset();
        delete historyBody_;
        historyBody_ = nullptr;
        historyLayer_->hide();
        return;
    }
    // The id is read unchecked on the ground that history_ is set only while viewingPastVisit()
    // holds. Going from Note to Lab within visit 7 changes the key from (note, 7) to (lab, 7) and
    // forces a rebuild.
    const std::pair<VisitTab, qint64> key{shown_, *page_.selectedVisitId};
    const VisitTabBodyArgs args = historyArgs(shown_);
    if (historyKey_ == key && historyBody_) {
        const VisitTabHost& host = hostOf(shown_);
        // Only bodies made by a host carry the "visitTab" property. The empty-history notice lacks
        // it and so is never handed to a host's update function.
        if (host.update && historyBody_->property("visitTab").isValid())
            host.update(historyBody_, args);
        historyLayer_->show();
        return;
    }
    delete historyBody_;
    historyKey_ = key;
    const std::optional<Visit> past = page_.selectedVisit();
    const bool noNote = shown_ == VisitTab::note && (!past || past->notes.isEmpty());
    const bool noPrescription = shown_ == VisitTab::prescription && args.drugs.isEmpty();
    if (noNote || noPrescription) {
        historyBody_ = WorkspaceNotice::emptyHistory(shown_, dark_, historyLayer_);
    } else {
        historyBody_ = hostOf(shown_).body(args, historyLayer_);
        historyBody_->setProperty("visitTab", visitTabName(shown_));
    }
    addLayer(historyLayer_, historyBody_);
    // Qt keeps a child hidden when it is added to a parent already on screen, so it needs an
    // explicit show.
    historyBody_->show();
    historyLayer_->show();
}

// Finds nothing while no notes scope is above the column, as can be the case during construction,
// so showEvent tries again. notesFollowed_ prevents a second connection to the same holder, and as
// a QPointer it clears itself when that holder is destroyed.
void WorkspaceColumn::followNotes()
{
    VisitNotesBloc* notes = VisitNotesScope::of(this);
    if (!notes || notesFollowed_ == notes)
        return;
    notesFollowed_ = notes;
    // A change of the note reaches the Referral body directly here, without waiting for the next
    // setPage. With this as the context object, the connection ends with the column.
    connect(notes, &StateHolderBase::stateChanged, this, [this] {
        const auto it = live_.find(VisitTab::referral);
        const VisitTabHost& host = hostOf(VisitTab::referral);
        if (it != live_.end() && host.update)
            host.update(it->second.body, liveArgs(VisitTab::referral));
    });
}

void WorkspaceColumn::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The page's draft registry and notes scope are above the column once it is placed.
    tabBar_->watchDrafts();
    if (live_.count(VisitTab::referral))
        followNotes();
}

QWidget* WorkspaceColumn::liveBody(VisitTab tab) const
{
    const auto it = live_.find(tab);
    return it == live_.end() ? nullptr : it->second.body;
}

PhysicianRequiredBanner* WorkspaceColumn::physicianBanner(VisitTab tab) const
{
    const auto it = live_.find(tab);
    return it == live_.end() ? nullptr : it->second.banner;
}

// Asks for the layer's own hidden flag rather than isVisible(), which would also be false while
// the column itself is not on screen.
bool WorkspaceColumn::liveShown() const { return !liveLayer_->isHidden(); }

} // namespace orv
